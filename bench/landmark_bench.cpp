// landmark_bench: a 500,000-point track shown as landmarks on a 6000 x 6000
// map in a 900 x 700 map view. Pans at magnification 1 (and 0.25, where the
// view holds far more landmarks than the display limit and thinning draws
// about 20,000 of them) and prints the mean, 95th percentile and slowest
// frame (render into the back buffer plus the copy to the screen). Then the
// highlight search: the nearest landmark to random cursor positions, as
// every mouse move asks it, through the grid and, for comparison, through
// the plain scan. No peer program: no other map viewer is on the machine.
//
//   QT_QPA_PLATFORM=offscreen landmark_bench [--frames N]
//
// Prints figures only; asserts nothing about time.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchMapImage.h"
#include "BenchSupport.h"
#include "TGeoMap.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A survey track: lanes 60 pixels apart across the whole map, wobbling, a
// point every 1.2 pixels; in degrees of the map's plate carrée calibration.
std::vector<velmora::TLandMark> SurveyTrack(int points) {
    std::vector<velmora::TLandMark> track;
    track.reserve(static_cast<size_t>(points));
    std::mt19937 rng(7);
    std::normal_distribution<double> wobble(0, 2);
    double x = 5, y = 30;
    int dir = 1;
    for (int i = 0; i < points; ++i) {
        x += 1.2 * dir;
        if (x > 5995 || x < 5) {
            dir = -dir;
            y += 60;
            if (y > 5990) y = 30;
        }
        velmora::TLandMark m;
        m.Latitude = 60 - (y + wobble(rng)) / 600.0;
        m.Longitude = x / 600.0;
        m.SymbolNr = 2;
        m.Element = velmora::seSquare;
        m.Size = 3;
        m.ColorFg = 0x800000;
        m.ColorBg = 0xFF0000;
        track.push_back(m);
    }
    return track;
}

struct TFrames {
    double mean = 0, p95 = 0, slowest = 0;
    double drawn = 0;
};

TFrames Pan(velmora::TGeoMap& map, int frames) {
    std::vector<double> times;
    TFrames f;
    int dir = 1;
    for (int i = 0; i < frames; ++i) {
        const velmora::TPixel pan{map.PanX(), map.PanY()};
        const int dx = velmora::RoundEven(23 / map.Magnification()) * dir;
        const int dy = velmora::RoundEven(17 / map.Magnification()) * dir;
        const auto t0 = Clock::now();
        map.SetPan({pan.X + dx, pan.Y + dy});
        map.ConfinePan();
        if (map.PanX() == pan.X && map.PanY() == pan.Y) dir = -dir;
        map.Render();
        map.repaint();
        times.push_back(Ms(t0, Clock::now()));
        f.drawn += map.LandmarksDrawn() / double(frames);
    }
    std::sort(times.begin(), times.end());
    for (double t : times) f.mean += t / frames;
    f.p95 = times[std::min(times.size() - 1, static_cast<size_t>(std::ceil(0.95 * frames)) - 1)];
    f.slowest = times.back();
    return f;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    int frames = 200;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));

    velmora::TGeoMap map;
    map.resize(900, 700);
    map.show();
    QApplication::processEvents();
    map.AssignMapImage(velmora::bench::MakeBenchMap(6000, 6000));
    for (int x : {0, 3000, 6000})
        for (int y : {0, 3000, 6000}) map.Calibration().AddCalibPoint(x, y, 60 - y / 600.0, x / 600.0);
    map.SeedThinning(1);

    std::printf("%-34s %10s %10s %10s %12s\n", "run", "mean ms", "p95 ms", "slowest ms", "drawn/frame");
    // The same panning without landmarks: what the map image alone costs.
    for (double mag : {1.0, 0.25}) {
        map.SetMagnification(mag);
        map.SetPan({1500, 1500});
        map.Render();
        const TFrames f = Pan(map, frames);
        char name[64];
        std::snprintf(name, sizeof name, "magnification %g, no landmarks", mag);
        std::printf("%-34s %10.2f %10.2f %10.2f %12s\n", name, f.mean, f.p95, f.slowest, "-");
    }
    const auto track = SurveyTrack(500000);
    auto t = Clock::now();
    map.AddLandmarks(track);
    std::printf("%zu landmarks added in %.0f ms; view 900 x 700; %d frames per run\n", track.size(),
                Ms(t, Clock::now()), frames);

    struct TRun { double mag; int limit; const char* name; };
    for (const TRun& run : {TRun{1, 20000, "magnification 1, limit 20000"}, TRun{0.25, 20000, "magnification 0.25, limit 20000"},
                            TRun{1, 2000000000, "magnification 1, no limit"}}) {
        map.SetLandmarkLimit(run.limit);
        map.SetMagnification(run.mag);
        map.SetPan({1500, 1500});
        map.Render();  // the zoom cache below the cache limit
        const TFrames f = Pan(map, frames);
        std::printf("%-34s %10.2f %10.2f %10.2f %12.0f\n", run.name, f.mean, f.p95, f.slowest, f.drawn);
    }

    // The highlight search over all classes at random cursor positions.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> lat(50, 60), lon(0, 10);
    // A landmark added with the mouse makes the next search build the grid anew.
    map.AddLandmark(track.front());
    t = Clock::now();
    volatile int sink = map.FindNearestLandmark(-1, lat(rng), lon(rng));
    std::printf("grid rebuilt by the first search after an added landmark in %.1f ms\n", Ms(t, Clock::now()));
    std::vector<double> us;
    std::vector<std::pair<double, double>> slow;
    const int searches = 100000;
    for (int i = 0; i < searches; ++i) {
        const double a = lat(rng), b = lon(rng);
        const auto s = Clock::now();
        sink = map.FindNearestLandmark(-1, a, b);
        us.push_back(Ms(s, Clock::now()) * 1000);
        if (us.back() > 100) slow.emplace_back(a, b);
    }
    // A slow answer that is quick when asked again was the machine's, not the search's.
    double slowAgain = 0;
    for (const auto& [a, b] : slow) {
        const auto s = Clock::now();
        sink = map.FindNearestLandmark(-1, a, b);
        slowAgain = std::max(slowAgain, Ms(s, Clock::now()) * 1000);
    }
    std::sort(us.begin(), us.end());
    double mean = 0;
    for (double v : us) mean += v / searches;
    const auto above = us.end() - std::upper_bound(us.begin(), us.end(), 100.0);
    std::printf("highlight search (grid), %d positions: mean %.2f us, p95 %.2f us, slowest %.2f us, %td above 100 us\n",
                searches, mean, us[static_cast<size_t>(0.95 * searches)], us.back(), above);
    if (!slow.empty()) std::printf("  those positions asked again: slowest %.2f us\n", slowAgain);
    const int scans = 200;
    t = Clock::now();
    for (int i = 0; i < scans; ++i) sink = map.Landmarks().FindNearestByScan(-1, lat(rng), lon(rng));
    std::printf("highlight search (plain scan), %d positions: mean %.2f ms\n", scans, Ms(t, Clock::now()) / scans);
    (void)sink;
    std::printf("peak memory %.0f MB\n", velmora::bench::PeakMb());
    return 0;
}
