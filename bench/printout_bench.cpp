// printout_bench: a 6000 x 6000 map with 10,000 landmarks printed to scale
// into a PDF file on A4 pages at 300 dpi, 3 x 3 pages, through the same
// functions as the print preview and velmora-cli maps print. Prints the
// time of planning and painting all pages (the map image already decoded,
// as it is on the map page), the file's size and the pages. No peer
// program prints calibrated maps to scale on this machine.
//
//   QT_QPA_PLATFORM=offscreen printout_bench [--runs N]
//
// Prints figures only; asserts nothing about time.
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "BenchMapImage.h"
#include "BenchSupport.h"
#include "PrintMap.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));

    // A plate carrée map of 60..50 N, 0..10 E with 10 m per pixel.
    const QImage image = velmora::bench::MakeBenchMap(6000, 6000);
    velmora::TCalibration calibration;
    calibration.SetImageSize(6000, 6000);
    for (int x : {0, 3000, 6000})
        for (int y : {0, 3000, 6000}) calibration.AddCalibPoint(x, y, 60 - y / 600.0, x / 600.0);
    velmora::TCalibData data = calibration.Data();
    data.Resolution = 10;
    calibration.SetData(data, velmora::cmBiquadraticPn);
    velmora::TLandmarkTable landmarks;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> lat(50, 60), lon(0, 10);
    for (int i = 0; i < 10000; ++i) {
        velmora::TLandMark m;
        m.Latitude = lat(rng);
        m.Longitude = lon(rng);
        m.Element = i % 2 ? velmora::seTriangle : velmora::seCircle;
        m.Size = 4;
        m.ColorFg = 0x000080;
        m.ColorBg = 0x00FFFF;
        landmarks.Append(m);
    }
    velmora::TPrintParams params;
    params.Title = "<%MAPTITLE%> at 1:131000";
    params.SubTitle = "Benchmark";
    params.Footnote = "10,000 landmarks";
    params.PrintScale = velmora::kCustomPrintScale;
    params.CustPrtScale = 131000;
    params.PageNumbers = true;
    const velmora::TPrintMapSource source{image, calibration, &landmarks, {}, "Survey"};

    QTemporaryDir dir;
    const QString file = dir.filePath("printout.pdf");
    std::printf("%-6s %12s %12s %8s %16s\n", "run", "total ms", "per page ms", "pages", "PDF MB");
    for (int run = 1; run <= runs; ++run) {
        const auto t0 = velmora::bench::Clock::now();
        QPdfWriter writer(file);
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        const velmora::TPrintPlan plan = velmora::PlanPrintout(params, {0, 0, 6000, 6000}, 6000, 6000, 10,
                                                               velmora::PrinterGeometry(writer), false);
        if (plan.Problem != velmora::ppNone || plan.Across != 3 || plan.Down != 3) {
            std::fprintf(stderr, "unexpected plan: %lld x %lld pages\n", static_cast<long long>(plan.Across),
                         static_cast<long long>(plan.Down));
            return 1;
        }
        const velmora::TPrintoutResult result = velmora::PrintMapPages(writer, params, plan, source);
        const double ms = velmora::bench::Seconds(t0) * 1000;
        std::printf("%-6d %12.0f %12.0f %8lld %16.1f\n", run, ms, ms / double(result.Pages),
                    static_cast<long long>(result.Pages),
                    double(std::filesystem::file_size(file.toStdString())) / 1e6);
        if (run == runs)
            std::printf("landmark symbols printed: %lld of 10000 (pages overlap)\n",
                        static_cast<long long>(result.LandmarksDrawn));
    }
    return 0;
}
