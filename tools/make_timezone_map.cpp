// make_timezone_map EARTH_JPG OUT_DIR: draws the world time-zone map that
// ships in data/ (time_zones.jpg and its calibration time_zones.xml).
//
// EARTH_JPG is a plate carrée picture of the whole earth, 180° W at the left
// edge and 90° N at the top, such as the NASA Visible Earth image "earth.jpg"
// of Debian's xplanet-images package (not copyrighted; NASA asks for
// credit, which the map carries). Drawn on it: the nominal time zones, 15°
// wide and centred on multiples of 15°, every other one lightened, their
// boundaries, their offsets from UTC at the top and the bottom, and a 30°
// graticule. The calibration is biquadratic from 21 points whose pixels are
// exact for the image's linear projection.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <fstream>

#include "Calibration.h"
#include "CalibrationFile.h"

namespace {

constexpr int kWidth = 2048, kHeight = 1024;

double X(double lon) {
    return (lon + 180) * kWidth / 360.0;
}
double Y(double lat) {
    return (90 - lat) * kHeight / 180.0;
}

void Draw(QImage& map) {
    QPainter p(&map);
    p.setRenderHint(QPainter::Antialiasing);
    // Every other zone lightened; zone k spans 15k - 7.5 .. 15k + 7.5 degrees.
    for (int k = -12; k <= 12; ++k) {
        if (k % 2 == 0) continue;
        const double west = std::max(-180.0, 15 * k - 7.5), east = std::min(180.0, 15 * k + 7.5);
        p.fillRect(QRectF(X(west), 0, X(east) - X(west), kHeight), QColor(255, 255, 255, 45));
    }
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    for (int lat = -60; lat <= 60; lat += 30) p.drawLine(QPointF(0, Y(lat)), QPointF(kWidth, Y(lat)));
    p.setPen(QPen(QColor(255, 220, 60), 1.5));
    for (int k = -12; k <= 11; ++k) p.drawLine(QPointF(X(15 * k + 7.5), 0), QPointF(X(15 * k + 7.5), kHeight));

    QFont font("DejaVu Sans", 9, QFont::Bold);
    p.setFont(font);
    for (int k = -12; k <= 12; ++k) {
        const QString text = k == 0 ? QString("UTC") : QString("UTC%1%2").arg(k > 0 ? "+" : "-").arg(std::abs(k));
        const double west = std::max(-180.0, 15 * k - 7.5), east = std::min(180.0, 15 * k + 7.5);
        for (double y : {2.0, kHeight - 20.0}) {
            const QRectF box(X(west) + 1, y, X(east) - X(west) - 2, 18);
            p.fillRect(box, QColor(20, 30, 60, 200));
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, std::abs(k) == 12 ? QString("%1%2").arg(k > 0 ? "+" : "-").arg(12) : text);
        }
    }
    p.setFont(QFont("DejaVu Sans", 7));
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QPointF(6, kHeight - 26), "Image: NASA Visible Earth");
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: make_timezone_map EARTH_JPG OUT_DIR\n", stderr);
        return 2;
    }
    QImage earth(argv[1]);
    if (earth.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QImage map = earth.convertToFormat(QImage::Format_RGB32)
                     .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Draw(map);
    const std::string dir = std::string(argv[2]) + "/";
    if (!map.save(QString::fromStdString(dir + "time_zones.jpg"), "JPEG", 85)) return 1;

    velmora::TCalibration calibration;
    calibration.SetImageSize(kWidth, kHeight);
    for (int lat = -45; lat <= 45; lat += 45)
        for (int lon = -135; lon <= 135; lon += 45)
            calibration.AddCalibPoint(static_cast<int>(X(lon)), static_cast<int>(Y(lat)), lat, lon);
    calibration.SetNames("time_zones.jpg", "World Time Zones");
    calibration.CalcMapCorners();
    std::string text;
    velmora::WriteCalibData(text, true, velmora::kCalibIdExported, velmora::cmBiquadraticPn, calibration.Data());
    std::ofstream(dir + "time_zones.xml", std::ios::binary) << text;
    return 0;
}
