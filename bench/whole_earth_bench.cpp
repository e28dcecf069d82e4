// whole_earth_bench: a 6000 x 4000 whole-earth map of the whole globe from a
// generated tile folder (80 x 40 textured JPEG tiles of 256 x 256 pixels,
// 180 place-name files of 200 lines) with place names, made and written as
// the window and velmora-cli make it; beside it, the time to decode the
// same tiles alone at their full size on one core.
//
//   QT_QPA_PLATFORM=offscreen whole_earth_bench [--keep DIR]
//
// Prints figures only; asserts nothing about time.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "WholeEarthMap.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void WriteFolder(const fs::path& folder) {
    QImage tile(256, 256, QImage::Format_RGB32);
    std::mt19937 random(7);
    char name[64];
    for (int row = 0; row < velmora::kEarthTileRows; ++row) {
        std::snprintf(name, sizeof name, "%04d", row);
        const fs::path dir = folder / "level3" / name;
        fs::create_directories(dir);
        for (int col = 0; col < velmora::kEarthTileColumns; ++col) {
            // Texture as in a photograph of the ground: JPEG decoding costs
            // what it costs for real tiles.
            for (int y = 0; y < 256; ++y) {
                auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
                for (int x = 0; x < 256; ++x) {
                    const int n = int(random() & 31);
                    line[x] = qRgb(40 + row * 4 + n, 60 + (col & 63) * 2 + n, 90 + ((x ^ y) & 63) + n);
                }
            }
            std::snprintf(name, sizeof name, "%04d_%04d.jpg", row, col);
            tile.save(QString::fromStdString((dir / name).string()), "JPG", 85);
        }
    }
    fs::create_directories(folder / "features");
    for (int band = -90; band < 90; ++band) {
        std::snprintf(name, sizeof name, "topodat_%03d.txt", band + 90);
        std::ofstream out(folder / "features" / name, std::ios::binary);
        for (int i = 0; i < 200; ++i)
            out << i << '\t' << band + (i % 10) / 10.0 << '\t' << -179.5 + i * 1.79 << "\tx\t"
                << (i % 3 == 0 ? "PPL" : "STM") << "\tx\tPlace " << band << '/' << i << "\r\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    fs::path folder = fs::temp_directory_path() / ("velmora-earth-bench-" + std::to_string(getpid()));
    const bool keep = argc > 2 && std::strcmp(argv[1], "--keep") == 0;
    if (keep) folder = argv[2];
    if (!fs::exists(folder / "level3")) {
        const auto t0 = Clock::now();
        WriteFolder(folder);
        std::printf("tile folder written in %.1f s: %s\n", Seconds(t0, Clock::now()), folder.string().c_str());
    }

    const auto d0 = Clock::now();
    long pixels = 0;
    for (const velmora::TEarthTile& t : velmora::WholeEarthTiles({-90, -180, 90, 180, 1, 1, 6000, 4000}, folder.string())) {
        const QImage image = QImageReader(QString::fromStdString(t.File)).read();
        pixels += long(image.width()) * image.height();
    }
    const double decode = Seconds(d0, Clock::now());

    velmora::TWholeEarthRequest request;
    request.Layout = {-90, -180, 90, 180, 1, 1, 6000, 4000};
    request.TileFolder = folder.string();
    request.PlaceNames = true;
    const auto m0 = Clock::now();
    const QImage map = velmora::PaintWholeEarthMap(request);
    const double paint = Seconds(m0, Clock::now());
    const auto w0 = Clock::now();
    const velmora::TGeneratedMapFiles files = velmora::CreateWholeEarthMap((folder / "blankmap_bench").string(), request);
    const double create = Seconds(w0, Clock::now());

    std::printf("decoding the 3200 tiles alone (full size, one core): %.2f s (%.0f megapixels)\n", decode, pixels / 1e6);
    std::printf("6000 x 4000 map with place names, painted:            %.2f s\n", paint);
    std::printf("6000 x 4000 map with place names, painted and written: %.2f s (%s, %.0f MB)\n", create,
                files.Image.c_str(), double(fs::file_size(files.Image)) / 1e6);
    fs::remove(files.Image);
    fs::remove(files.Calibration);
    if (!keep) fs::remove_all(folder);
    return map.isNull() ? 1 : 0;
}
