// thumbstrip_bench: scrolling the photo catalogue strip over a database of
// N photos with thumbnails (default 10,000), as the main window does it:
// every frame asks for the picture and mark of every visible slide (the
// thumbnail entry looked up by exact name, its JPEG decoded, the photo found
// by ItemId) and paints the strip off-screen. Two columns in a strip about
// 700 pixels high. Frames step by a few tenths of a slide as the scroll bar
// moves; a second run jumps to random places. No peer program does this.
//
//   QT_QPA_PLATFORM=offscreen thumbstrip_bench [--photos N] [--frames F] [--height H] [--mark MODE]
//
// Prints figures only; asserts nothing about time.
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "PhotoStrips.h"
#include "TThumbnails.h"
#include "ThumbnailIndex.h"

namespace {

namespace fs = std::filesystem;
using velmora::bench::Clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// 64 distinct 120-pixel thumbnails (landscape and portrait), reused.
std::vector<std::vector<uint8_t>> ThumbnailPool() {
    std::vector<std::vector<uint8_t>> pool;
    for (int i = 0; i < 64; ++i) {
        const bool portrait = i % 4 == 3;
        velmora::TBitmap b(portrait ? 90 : 120, portrait ? 120 : 90, 3);
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x) {
                uint8_t* p = b.Row(y) + 3 * x;
                p[0] = uint8_t(x * 2 + i * 3);
                p[1] = uint8_t(y * 2 + i * 5);
                p[2] = uint8_t((x ^ y) + i * 7);
            }
        pool.push_back(velmora::EncodeJpeg(b, velmora::kThumbnailQuality));
    }
    return pool;
}

void MakeDatabase(velmora::TGeoDB& db, int photos) {
    const auto pool = ThumbnailPool();
    std::vector<velmora::TThumbRecord> index;
    db.SetLazyWrite(true);
    velmora::TMemoryStream photoBytes;
    photoBytes.Data.assign(64, 0);
    for (int i = 0; i < photos; ++i) {
        velmora::TEntryFields f;
        f.Tag = velmora::btPhoto;
        f.LowLat = f.HighLat = i % 3 == 0 ? 0.0f : 47.0f;
        f.LowLong = f.HighLong = i % 3 == 0 ? 0.0f : 11.0f;
        f.StateFlags = i % 5 == 0 ? 2u : 0u;
        velmora::TBlobHeader h;
        velmora::SetCaption(h, i % 7 == 0 ? "" : "Photo " + std::to_string(i));
        const std::string name = "IMG_" + std::to_string(100000 + i) + ".jpg";
        const int n = db.AddBlobFromStream(name, photoBytes, f, h);
        const int32_t itemId = db.GetEntry(n).ItemId;
        velmora::TMemoryStream thumb;
        thumb.Data = pool[size_t(i) % pool.size()];
        velmora::TEntryFields t;
        t.Tag = velmora::btThumbnail;
        db.AddBlobFromStream(velmora::ThumbnailName(itemId), thumb, t, velmora::TBlobHeader{});
        index.push_back({name, itemId, 45000, 120, 90});
    }
    velmora::SaveThumbnailIndex(db, index);
    db.SetLazyWrite(false);
}

struct TStats {
    double Mean = 0, Median = 0, P95 = 0, Max = 0;
};

TStats Stats(std::vector<double> ms) {
    TStats s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    for (double v : ms) s.Mean += v;
    s.Mean /= double(ms.size());
    s.Median = ms[ms.size() / 2];
    s.P95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    s.Max = ms.back();
    return s;
}

void Print(const char* what, const TStats& s, int slidesPerFrame) {
    std::printf("%-34s mean %6.2f ms  median %6.2f  p95 %6.2f  max %6.2f  (%d slides per frame)\n", what, s.Mean,
                s.Median, s.P95, s.Max, slidesPerFrame);
}

}  // namespace

int main(int argc, char* argv[]) {
    int photos = 10000, frames = 600, height = 700, mark = velmora::mmTitleMissing;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--photos")) photos = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--height")) height = std::max(100, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--mark")) mark = std::atoi(argv[i + 1]);
    }
    if (getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);

    const fs::path dir = fs::temp_directory_path() / "velmora_thumbstrip_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    velmora::TGeoDB db("GeoDB1");
    db.SetDBName((dir / "strip").string());
    auto t0 = Clock::now();
    MakeDatabase(db, photos);
    std::printf("database: %d photos with thumbnails made in %.1f s\n", photos,
                velmora::bench::Seconds(t0));
    t0 = Clock::now();
    const std::vector<velmora::TThumbRecord> thumbs = velmora::LoadThumbnailIndex(db);
    std::printf("thumbnail index: %zu records read in %.1f ms\n", thumbs.size(), Ms(t0, Clock::now()));

    // The catalogue strip as the main window sets it up, two columns wide.
    velmora::TThumbnails strip;
    strip.SetSlideSize(120);
    strip.SetSlideDistance(2);
    strip.SetSlideMargin(5);
    strip.SetSlideSelectMode(velmora::ssmSingle);
    strip.SetColorBackGnd(QColor(0xF4, 0xF4, 0xF4));
    strip.SetColorCover(QColor(0xF4, 0xF4, 0xF4));
    strip.SetOuterFrameStyle(velmora::fsNone);
    strip.SetInnerFrameStyle(velmora::fsSimple);
    strip.resize(velmora::StripPanelWidth(2, 120, 5, 2) - 16, height);
    strip.SetMax(velmora::StripMax(thumbs));
    int slides = 0;
    strip.OnFirstImageRequest = [&](velmora::TThumbnails&) { slides = 0; };
    strip.OnImageRequest = [&](velmora::TThumbnails&, int slide, int& how, int& markIt, QImage& picture) {
        ++slides;
        const velmora::TSlideImage image =
            velmora::RequestSlideImage(db, thumbs, slide, velmora::TPhotoStrip::Catalogue, mark, "");
        how = image.HowToProcess;
        markIt = image.MarkIt;
        if (how == velmora::irpPicture) picture = velmora::BitmapToQImage(image.Picture);
    };
    std::printf("strip: %d x %d pixels, %d columns, %d rows; marking mode %d\n", strip.width(), strip.height(),
                strip.Columns(), strip.Rows(), mark);

    std::vector<double> scroll;
    double position = 1;
    for (int i = 0; i < frames; ++i) {
        position += 0.3 + (i % 7) * 0.1;  // a few tenths of a slide per frame, as a dragged scroll bar moves
        if (position > strip.Max()) position = 1;
        const auto a = Clock::now();
        strip.ScrollToSlide(position);
        strip.RenderStrip();
        scroll.push_back(Ms(a, Clock::now()));
    }
    const int perFrame = slides;
    Print("scrolling by tenths of a slide:", Stats(scroll), perFrame);

    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(1, strip.Max());
    std::vector<double> jumps;
    for (int i = 0; i < frames; ++i) {
        const auto a = Clock::now();
        strip.ScrollToSlide(anywhere(random));
        strip.RenderStrip();
        jumps.push_back(Ms(a, Clock::now()));
    }
    Print("jumping to random places:", Stats(jumps), slides);

    // The parts of one slide's request, to see where the time goes.
    std::vector<double> request, convert;
    for (int i = 0; i < 2000; ++i) {
        const int slide = 1 + int(random() % uint32_t(thumbs.size()));
        const auto a = Clock::now();
        const velmora::TSlideImage image =
            velmora::RequestSlideImage(db, thumbs, slide, velmora::TPhotoStrip::Catalogue, mark, "");
        const auto b = Clock::now();
        const QImage picture = velmora::BitmapToQImage(image.Picture);
        convert.push_back(Ms(b, Clock::now()));
        request.push_back(Ms(a, b));
    }
    Print("one slide: lookup, read and decode:", Stats(request), 1);
    Print("one slide: copy into a QImage:", Stats(convert), 1);
    std::printf("target: under 16 ms per frame\n");
    db.SetDBName("");
    fs::remove_all(dir);
    return 0;
}
