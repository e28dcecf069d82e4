// mapview_bench: panning a 6000 x 6000 map image in the map view at
// magnifications 0.25, 0.5, 1 and 2 with anti-aliasing on, in a 900 x 700
// view. Each frame is the render into the back buffer plus the copy to the
// screen (a synchronous repaint on the offscreen platform); the two are
// timed separately so the slow step shows. Also the zoom cache build time.
// No peer program: no other map viewer is on the machine.
//
//   QT_QPA_PLATFORM=offscreen mapview_bench [--frames N]
//
// Prints figures only; asserts nothing about time.
#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "TGeoMap.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Smooth land and sea shading with a grid, so that smoothing has real work.
QImage MakeMap(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int v = ((x * 7) ^ (y * 13)) & 63;
            bool grid = x % 250 == 0 || y % 250 == 0;
            line[x] = grid ? qRgb(60, 60, 60) : qRgb(150 + v, 180 + (v >> 1), 120 + ((x + y) & 63));
        }
    }
    return img;
}

struct TFigures {
    double meanRender = 0, meanCopy = 0, slowest = 0, slowestRender = 0, slowestCopy = 0;
};

TFigures Pan(velmora::TGeoMap& map, int frames) {
    TFigures f;
    const int stepX = 23, stepY = 17;  // screen pixels per frame, as a hand drag moves
    int dir = 1;
    for (int i = 0; i < frames; ++i) {
        velmora::TPixel pan{map.PanX(), map.PanY()};
        int dx = velmora::RoundEven(stepX / map.Magnification()) * dir;
        int dy = velmora::RoundEven(stepY / map.Magnification()) * dir;
        const auto t0 = Clock::now();
        map.SetPan({pan.X + dx, pan.Y + dy});
        map.ConfinePan();
        if (map.PanX() == pan.X && map.PanY() == pan.Y) dir = -dir;  // bounced at an edge
        map.Render();
        const auto t1 = Clock::now();
        map.repaint();
        const auto t2 = Clock::now();
        double r = Ms(t0, t1), c = Ms(t1, t2);
        f.meanRender += r / frames;
        f.meanCopy += c / frames;
        if (r + c > f.slowest) {
            f.slowest = r + c;
            f.slowestRender = r;
            f.slowestCopy = c;
        }
    }
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int frames = 150;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));

    velmora::TGeoMap map;
    map.resize(900, 700);
    map.show();
    QApplication::processEvents();
    auto t = Clock::now();
    QImage image = MakeMap(6000, 6000);
    std::printf("map image 6000 x 6000 generated in %.0f ms; view 900 x 700; %d frames per magnification\n",
                Ms(t, Clock::now()), frames);
    map.AssignMapImage(image);
    // A plate carrée calibration so that the graticule run has lines.
    for (int x : {0, 3000, 6000})
        for (int y : {0, 3000, 6000}) map.Calibration().AddCalibPoint(x, y, 60 - y / 600.0, x / 600.0);
    map.SetAntiAlias(true);

    std::printf("%-22s %10s %10s %10s %12s %12s %12s\n", "magnification", "fps", "render ms", "copy ms",
                "slowest ms", "(render)", "(copy)");
    struct Run { double mag; velmora::TShowGrat grat; const char* name; };
    for (const Run& run : {Run{0.25, velmora::sgNone, "0.25"}, Run{0.5, velmora::sgNone, "0.5"},
                           Run{1, velmora::sgNone, "1"}, Run{2, velmora::sgNone, "2"},
                           Run{1, velmora::sgPointsAndLines, "1 + graticule"}}) {
        map.SetShowGraticule(run.grat);
        map.SetGratLineDist(run.grat == velmora::sgNone ? 0 : 0.5);
        map.SetMagnification(run.mag);
        map.SetPan({1000, 1000});
        int builds = map.CacheBuildCount();
        t = Clock::now();
        map.Render();  // builds the zoom cache below the cache limit
        double first = Ms(t, Clock::now());
        if (map.CacheBuildCount() != builds)
            std::printf("  zoom cache at %s built in %.0f ms (first frame)\n", run.name, first);
        TFigures f = Pan(map, frames);
        std::printf("%-22s %10.0f %10.2f %10.2f %12.2f %12.2f %12.2f\n", run.name,
                    1000.0 / (f.meanRender + f.meanCopy), f.meanRender, f.meanCopy, f.slowest, f.slowestRender,
                    f.slowestCopy);
    }
    std::printf("peak memory %.0f MB\n", velmora::bench::PeakMb());
    return 0;
}
