// photo_viewer_bench: turning a 12-megapixel photo (4032 x 3024) of a
// database by 90 degrees with its thumbnail made anew, losslessly and, for a
// size of partial JPEG blocks (4030 x 3022), encoded anew; then the photo
// viewer's first picture of a 24-megapixel photo (6000 x 4000) in a pane of
// 1000 x 700 and the longest pause of the interface thread meanwhile, timed
// by a 2 ms timer that keeps firing while the worker decodes. ImageMagick's
// "convert -rotate 90" on the same file is the peer when it is on PATH.
//
//   QT_QPA_PLATFORM=offscreen photo_viewer_bench [--runs N]
//
// Prints figures only (best of N runs); asserts nothing about time.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "BenchPhoto.h"
#include "BenchSupport.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "PhotoImport.h"
#include "PhotoRotate.h"
#include "TPhotoPane.h"
#include "TThumbnails.h"

namespace {

namespace fs = std::filesystem;
using velmora::TBitmap;
using velmora::bench::Clock;
using velmora::bench::Seconds;

std::vector<uint8_t> MakeJpeg(int w, int h) {
    return velmora::EncodeJpeg(velmora::bench::MakePhoto(w, h), 90);
}

// Encodes the bench photo at quality 90. Each timing loop in a call then reuses these same bytes,
// so runs differ only in the work measured.
void TimeRotation(const fs::path& dir, int width, int height, int runs) {
    // Stores one photo in a fresh database, times RotatePhotoEntry over the runs, then times
    // RotateJpeg90 and MakeThumbnail on their own to show the split, and finally times convert as
    // the peer.
    velmora::TGeoDB db("GeoDB1");
    // The database name carries the width, so the two calls from main (4032 and 4030) use separate
    // files under dir.
    db.SetDBName((dir / ("rotate" + std::to_string(width))).string());
    velmora::TMemoryStream bytes;
    bytes.Data = MakeJpeg(width, height);
    velmora::TEntryFields fields;
    fields.Tag = velmora::btPhoto;
    const int n = db.AddBlobFromStream("photo.jpg", bytes, fields, velmora::TBlobHeader{});
    const std::string work = (dir / "work").string() + "/";
    std::vector<velmora::TThumbRecord> thumbs;
    // Thumbnails are made once, before the timed loop, so every timed turn finds a thumbnail
    // record already present in thumbs.
    velmora::RefreshThumbnails(db, thumbs, work);
    double best = 1e300, cpu = 0;
    bool lossless = false;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const double cpuStart = velmora::bench::CpuSeconds(RUSAGE_SELF);
        // Only the Lossless flag of the last run reaches the printout.
        lossless = velmora::RotatePhotoEntry(db, n, true, thumbs, work).Lossless;
        // CPU is recorded only for a run faster than every earlier one, so the printed CPU belongs
        // to the run whose wall time is printed.
        if (Seconds(start) < best) cpu = velmora::bench::CpuSeconds(RUSAGE_SELF) - cpuStart;
        best = std::min(best, Seconds(start));
    }
    std::printf("turn %d x %d (%zu bytes) with thumbnail, %s: %8.1f ms wall, %8.1f ms CPU (both threads)\n", width,
                height, bytes.Data.size(), lossless ? "lossless  " : "re-encoded", best * 1000, cpu * 1000);
    // Where the time goes: the turn of the JPEG, the thumbnail from it.
    double turnBest = 1e300, thumbBest = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        // This loop works on the original bytes in memory, with no database, so subtracting both
        // parts from the full turn leaves the database's share.
        const velmora::TRotatedJpeg turned = velmora::RotateJpeg90(bytes.Data.data(), bytes.Data.size(), true);
        turnBest = std::min(turnBest, Seconds(start));
        start = Clock::now();
        velmora::MakeThumbnail(turned.Jpeg.data(), turned.Jpeg.size(), "photo.jpg");
        thumbBest = std::min(thumbBest, Seconds(start));
    }
    std::printf("  of which: turning the JPEG %8.1f ms, the thumbnail %8.1f ms, the database the rest\n",
                turnBest * 1000, thumbBest * 1000);
    db.SetDBName("");
    // The peer runs only when the width is a multiple of 16, so the 4030-wide call prints no peer
    // line; it also needs convert on PATH.
    if (width % 16 == 0 && velmora::bench::OnPath("convert")) {
        const fs::path file = dir / "peer.jpg";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.Data.data()), static_cast<std::streamsize>(bytes.Data.size()));
        const std::string command = "convert " + velmora::bench::Quoted(file.string()) + " -rotate 90 " +
                                    velmora::bench::Quoted((dir / "peer_out.jpg").string());
        double peer = 1e300;
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            // A failing command ends the peer runs; if the first one fails, peer stays 1e300 and
            // the peer line is left out.
            if (std::system(command.c_str()) != 0) break;
            peer = std::min(peer, Seconds(start));
        }
        if (peer < 1e300) std::printf("  peer: convert -rotate 90 (file to file, no thumbnail): %8.1f ms\n", peer * 1000);
    }
}

// Each run builds a new 1000 x 700 pane and waits in a local event loop until OnPictureReady or 10
// s pass, while a 2 ms ticker records the longest gap between its firings.
void TimeFirstPicture(int runs) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(MakeJpeg(6000, 4000));
    std::printf("viewer: 6000 x 4000 JPEG (%zu bytes) in a 1000 x 700 pane\n", bytes->size());
    double bestFirst = 1e300, worstPause = 0, cpuAtBest = 0;
    int pictureWidth = 0;
    for (int i = 0; i < runs; ++i) {
        velmora::TPhotoPane pane;
        pane.resize(1000, 700);
        pane.show();
        // Lets the events from show() finish before any clock starts, so they are not counted.
        QApplication::processEvents();
        QEventLoop loop;
        QElapsedTimer clock, sinceTick;
        double pause = 0;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // The gap since the previous tick: while the interface thread is blocked no tick
            // fires, so the next one measures the whole blocked span.
            pause = std::max(pause, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        pane.OnPictureReady = [&] { loop.quit(); };
        ticker.start();
        clock.start();
        sinceTick.start();
        const double cpuStart = velmora::bench::CpuSeconds(RUSAGE_SELF);
        pane.SetPhoto(bytes, "big.jpg");
        // SetPhoto runs on the interface thread before the loop, so its own duration counts as a
        // pause too.
        const double setMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // If the picture never arrives, the loop ends after 10 s and that run still counts, with
        // first near 10000 ms.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const double first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // Also counts the gap after the last tick, so a block that lasted until the picture was
        // ready is not lost.
        pause = std::max({pause, setMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6});
        if (first < bestFirst) cpuAtBest = (velmora::bench::CpuSeconds(RUSAGE_SELF) - cpuStart) * 1000;
        bestFirst = std::min(bestFirst, first);
        worstPause = std::max(worstPause, pause);
        // The printed width is the last run's picture.
        pictureWidth = pane.Picture().width();
    }
    std::printf("  sharp picture (%d pixels wide): %8.1f ms wall, %8.1f ms CPU (best of %d)\n", pictureWidth,
                bestFirst, cpuAtBest, runs);
    std::printf("  longest pause of the interface thread meanwhile: %8.1f ms (worst of %d)\n", worstPause, runs);

    // What the album shows first: the photo's thumbnail, painted at once.
    const velmora::TScaledImage thumbnail = velmora::MakeThumbnail(bytes->data(), bytes->size(), "big.jpg");
    double bestStandIn = 1e300;
    for (int i = 0; i < runs; ++i) {
        velmora::TPhotoPane pane;
        pane.resize(1000, 700);
        pane.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        // The thumbnail decode sits inside the timed span, so the figure covers that decode,
        // SetPhoto and a forced repaint.
        const QImage standIn = velmora::BitmapToQImage(
            velmora::DecodeImage(thumbnail.Jpeg.data(), thumbnail.Jpeg.size(), "thumbnail"));
        pane.SetPhoto(bytes, "big.jpg", standIn);
        pane.repaint();
        bestStandIn = std::min(bestStandIn, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // Waiting for the sharp picture after the timing keeps the next run from starting while
        // this decode is still going.
        QEventLoop loop;
        pane.OnPictureReady = [&] { loop.quit(); };
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::printf("  first picture, the thumbnail painted while the decode runs: %8.1f ms (best of %d)\n",
                bestStandIn, runs);
}

}  // namespace

// Any argument other than --runs with a value prints the usage and exits with 2; a non-numeric
// count becomes 0 and is raised to 1.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: photo_viewer_bench [--runs N]\n");
            return 2;
        }
    }
    // The directory carries the process id, so parallel runs keep apart; it is removed both on
    // success and after an exception.
    const fs::path dir = fs::temp_directory_path() / ("photo_viewer_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "work");
    try {
        TimeRotation(dir, 4032, 3024, runs);
        TimeRotation(dir, 4030, 3022, runs);
        TimeFirstPicture(runs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "photo_viewer_bench: %s\n", e.what());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
