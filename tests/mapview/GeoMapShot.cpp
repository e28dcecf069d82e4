// A picture of the map view over a generated plate carrée map of Europe
// (2000 x 1500 pixels, 10° W to 20° E, 35° N to 57.5° N) with its printed
// 5° grid, calibrated from the sample points of an outside projection tool;
// the view's own graticule, calibration markers and a scale bar are drawn
// on top, so misaligned lines show at once.
//   geomap_shot OUT.png [CALIBRATION.tsv]
// writes OUT.png (the whole view) and OUT-zoom.png (magnification 2 around
// one calibration point, with a lowered frame).
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

#include "MapViewMath.h"
#include "TGeoMap.h"

namespace {

constexpr double kPixelsPerDegree = 2000.0 / 30.0;

QImage MakeMap() {
    QImage img(2000, 1500, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        double lat = 57.5 - y / kPixelsPerDegree;
        for (int x = 0; x < img.width(); ++x) {
            double lon = -10 + x / kPixelsPerDegree;
            // A made-up coastline: smooth waves over latitude and longitude.
            double h = std::sin(lon * 0.35) * 1.3 + std::cos(lat * 0.5 + lon * 0.1) * 1.1 +
                       std::sin(lat * 0.9 - lon * 0.45) * 0.7 + (lon + 2) * 0.06;
            bool land = h > 0.2;
            int shade = static_cast<int>(std::clamp(h * 25, -40.0, 40.0));
            line[x] = land ? qRgb(215 - shade, 210 - shade / 2, 160) : qRgb(160 + shade, 195 + shade / 2, 230);
        }
    }
    QPainter p(&img);
    p.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    for (int lon = -10; lon <= 20; lon += 5) {
        int x = static_cast<int>(std::lround((lon + 10) * kPixelsPerDegree));
        p.drawLine(x, 0, x, img.height());
    }
    for (double lat = 35; lat <= 57.5; lat += 5) {
        int y = static_cast<int>(std::lround((57.5 - lat) * kPixelsPerDegree));
        p.drawLine(0, y, img.width(), y);
    }
    return img;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QString tsv = argc > 2 ? QString::fromLocal8Bit(argv[2])
                           : QString(VELMORA_SHARED_DATA) + "/proj/equirect_europe_calibration.tsv";
    velmora::TGeoMap map;
    map.resize(900, 700);
    map.AssignMapImage(MakeMap());
    QFile file(tsv);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(tsv));
        return 1;
    }
    file.readLine();  // header
    while (!file.atEnd()) {
        QList<QByteArray> f = file.readLine().trimmed().split('\t');
        if (f.size() < 5) continue;
        map.Calibration().AddCalibPoint(f[3].toInt(), f[4].toInt(), f[1].toDouble(), f[2].toDouble());
    }
    map.SetGratLineDist(5);
    map.SetShowGraticule(velmora::sgPointsAndLines);
    map.SetColorGraticule(QColor(0, 0, 255));
    map.SetMagnification(0.55);
    map.SetPan({150, 100});
    map.OnDataRendered = [](velmora::TGeoMap& m, QPainter& p) {
        velmora::TScaleBar bar = velmora::ViewScaleBar(m.ViewState(), {m.width(), m.height()}, m.Calibration());
        if (!bar.Valid) return;
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 255, 224));
        p.drawRect(10, 10, bar.LengthPixels + 1, 20);
        QFont font = p.font();
        font.setPointSize(8);
        p.setFont(font);
        QString label = QString::fromStdString(bar.Label);
        int tw = p.fontMetrics().horizontalAdvance(label);
        p.drawText((bar.LengthPixels - tw + 1) / 2 + 10, 12 + p.fontMetrics().ascent(), label);
    };
    map.show();
    QApplication::processEvents();
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!map.grab().save(out)) return 1;
    map.SetMagnification(2);
    map.SetFrameStyle(velmora::fsLowered);
    map.CenterOnPixel({1000, 500});  // the point at 50° N 5° E
    QApplication::processEvents();
    QString zoom = out;
    zoom.replace(QRegularExpression("\\.png$"), "") += "-zoom.png";
    return map.grab().save(zoom) ? 0 : 1;
}
