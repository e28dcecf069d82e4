// database_view_bench: rebuilding the database view over a database of
// 10,000 photo entries (BLOB headers with caption, keywords and comment; the
// payloads are a few bytes, as the view never reads them). Times the rows
// (BuildViewRows), the rows with a search pattern, the header-click sort of
// two columns, and the database page's RefreshDatabaseView with a sort in
// force (QT_QPA_PLATFORM=offscreen). No peer program: nothing else on the
// machine builds this view.
//
//   QT_QPA_PLATFORM=offscreen database_view_bench [--entries N] [--runs N]
//
// Prints figures only; asserts nothing about time.
#include <unistd.h>

#ifndef VELMORA_VIEW_BENCH_NO_QT
#include <QApplication>
#endif
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BlobHeaderFields.h"
#include "DatabaseView.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#ifndef VELMORA_VIEW_BENCH_NO_QT
#include "TBabelfish2000.h"
#include "TDatabasePage.h"
#endif
#include "TGrep.h"
#include "ViewSort.h"

namespace {

using velmora::bench::Clock;
namespace fs = std::filesystem;

// Fills db with photo entries numbered 1..entries, all sharing one 64-byte zero payload, since the
// view never reads payloads; LazyWrite is on only while adding.
void MakeDatabase(velmora::TGeoDB& db, int entries) {
    db.SetLazyWrite(true);
    velmora::TMemoryStream bytes;
    bytes.Data.assign(64, 0);
    for (int i = 1; i <= entries; ++i) {
        velmora::TEntryFields f;
        f.Tag = velmora::btPhoto;
        f.LowLat = -40.0f + static_cast<float>(i % 800) * 0.1f;
        f.LowLong = 5.0f + static_cast<float>(i % 97) * 0.37f;
        f.StateFlags = static_cast<uint32_t>(i % 4);
        f.DateTime = 45000.0 + i * 0.01;
        velmora::TBlobHeader h;
        // Because 7919 is prime, i * 7919 % entries takes every value once when entries is no
        // multiple of 7919, so captions are distinct but out of entry order: with 10000 entries, i
        // = 1 gives 7919 and i = 2 gives 5838.
        velmora::SetCaption(h, "Caption of photo " + std::to_string(i * 7919 % entries));
        // Keywords end in i % 50, so each of "lake 0" to "lake 49" recurs every 50 entries.
        velmora::SetKeywords(h, "holiday;mountain;lake " + std::to_string(i % 50));
        // Only every third entry gets a comment; the others keep an empty one.
        velmora::SetComment(h, i % 3 == 0 ? "taken with the small camera" : "");
        db.AddBlobFromStream("IMG_" + std::to_string(100000 + i) + ".jpg", bytes, f, h);
    }
    db.SetLazyWrite(false);
}

template <class F>
double BestMs(int runs, F&& work) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, velmora::bench::Seconds(t0) * 1000.0);
    }
    return best;
}

}  // namespace

int main(int argc, char* argv[]) {
    int entries = 10000, runs = 5;
    // Options come as flag-value pairs: an unknown flag is skipped together with the word after
    // it, a flag with nothing after it is ignored, and a value that doesn't parse reads as 0 and
    // is raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--entries") == 0) entries = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
#ifndef VELMORA_VIEW_BENCH_NO_QT
    QApplication app(argc, argv);
#endif
    // The process id keeps simultaneous runs in separate folders.
    const fs::path dir = fs::temp_directory_path() / ("velmora_view_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        velmora::TGeoDB db;
        db.SetDBName((dir / "bench").string());
        const auto t0 = Clock::now();
        MakeDatabase(db, entries);
        std::printf("database of %d photo entries made in %.0f ms\n", entries,
                    velmora::bench::Seconds(t0) * 1000);

        velmora::TBlobHeader header;
        // Baseline for the row timings: reading every header with no rows built, inside one read
        // session held for the whole loop.
        const double headers = BestMs(runs, [&] {
            velmora::TGeoDB::TReadSession session(db);
            for (int n = 1; n <= db.NumEntries(); ++n) db.ReadBlobHeader(n, header);
        });
        velmora::TViewContext context;
        context.FlagDisplayMode = 1;
        context.FlagNames[0] = "Publish It";
        context.FlagNames[1] = "Photo Album";
        std::vector<velmora::TViewRow> rows;
        const double build = BestMs(runs, [&] { rows = velmora::BuildViewRows(db, 3, context); });
        velmora::TGrep grep;
        grep.SetIgnoreCase(true);
        grep.Compile("lake 4[0-9]");
        size_t found = 0;
        const double search =
            BestMs(runs, [&] { found = velmora::BuildViewRows(db, 3, context, grep).size(); });
        std::vector<size_t> order;
        // The key's first number picks the column, as the printed labels show: 2 is Name, 9
        // Caption, 4 Lat.Min.; true asks for descending order, and a third number names the column
        // that breaks ties.
        const double sortName = BestMs(runs, [&] { order = velmora::ViewSortOrder(rows, {2, true}); });
        const double sortCaption = BestMs(runs, [&] { order = velmora::ViewSortOrder(rows, {9, false}); });
        const double sortLat = BestMs(runs, [&] { order = velmora::ViewSortOrder(rows, {4, false, 2}); });
        std::printf("read every BLOB header alone:           %8.1f ms\n", headers);
        std::printf("rows (BuildViewRows, %zu rows):          %8.1f ms\n", rows.size(), build);
        std::printf("rows with search \"lake 4[0-9]\" (%zu):   %8.1f ms\n", found, search);
        std::printf("sort by Name, descending:               %8.1f ms\n", sortName);
        std::printf("sort by Caption:                        %8.1f ms\n", sortCaption);
        std::printf("sort by Lat.Min. then Name:             %8.1f ms\n", sortLat);
#ifndef VELMORA_VIEW_BENCH_NO_QT
        velmora::TBabelfish2000 bf("Velmora");
        // The page gets the context through a lambda that returns a copy of it on each call.
        velmora::TDatabasePage page(bf, db, [&] { return context; });
        page.resize(1200, 800);
        page.show();
        // Lets the shown page handle its pending events before the sort is set and the timing
        // starts.
        QApplication::processEvents();
        // Caption in ascending order is in force for every timed refresh below.
        page.SortByColumn(9, false);
        const double refresh = BestMs(runs, [&] {
            // processEvents inside the timed span also counts the work the refresh leaves to the
            // event loop.
            page.RefreshDatabaseView();
            QApplication::processEvents();
        });
        // With 10000 entries this looks up the row of entry 5000 and shows it.
        const double select = BestMs(runs, [&] { page.ShowRow(page.RowOfEntry(entries / 2), true); });

        std::printf("page RefreshDatabaseView, sorted:       %8.1f ms\n", refresh);
        std::printf("find and show the middle entry's row:   %8.1f ms\n", select);
        page.hide();
#endif
        std::printf("(best of %d runs each; target for the rebuild: under 200 ms)\n", runs);
    }
    fs::remove_all(dir);
    return 0;
}
