// One page's map part painted into a picture: the image stretched from the
// corner by the factors into the map area, landmarks scaled with the map,
// none thinned, those on the part's edge and of invisible classes left out,
// and the hook offered every landmark that converts.
#include <gtest/gtest.h>

#include <QPainter>

#include "AlpsCalibration.h"
#include "PrintMap.h"

namespace velmora::test {
namespace {

// 100 dpi pages: 1 mm is 3.937 device pixels; the map area 10 x 10 mm from
// (5, 5) mm is 39 x 39 pixels from (20, 20).
TPrinterGeometry Page100Dpi() {
    TPrinterGeometry g;
    g.DpiX = g.DpiY = 100;
    g.HorzSizeMm = g.VertSizeMm = 40;
    g.PageWidth = 157;
    return g;
}

int Count(const QImage& img, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y) == colour;
    return n;
}

TEST(PrintMapPart, ImageAndLandmarksAreScaledIntoTheMapArea) {
    QImage map(300, 200, QImage::Format_RGB32);
    map.fill(QColor(0, 0, 255));
    TCalibration calibration;
    calibration.SetImageSize(300, 200);
    calibration.SetData(AlpsCalibData("a.jpg", 300, 200), cmMillerCylindrical);
    TLandmarkTable landmarks;
    landmarks.SetLimit(1);  // the view's thinning would keep one; paper keeps all
    const auto at = [&](int x, int y, uint8_t cls) {
        TLandMark m;
        bool valid = false;
        m.Latitude = calibration.PixelToLat(x, y, valid);
        m.Longitude = calibration.PixelToLong(x, y, valid);
        m.SymbolNr = cls;
        m.Element = seSquare;
        m.Size = 1;
        m.ColorBg = 0x00FF00;  // green fill
        landmarks.Append(m);
    };
    at(105, 105, 1);
    at(108, 102, 1);
    at(104, 106, 2);  // an invisible class
    at(100, 104, 1);  // on the corner's column: the part's left edge
    landmarks.SetClassVisible(2, false);
    QImage page(157, 157, QImage::Format_RGB32);
    page.fill(Qt::white);
    int offered = 0;
    QPainter p(&page);
    const TPrintMapSource source{map, calibration, &landmarks,
                                 [&](QPainter&, TPixel, const TLandMark&) { return ++offered, false; },
                                 "Alps"};
    // 3 device pixels per image pixel: 13 image pixels fill the area.
    const int drawn = PrintMapPart(p, source, Page100Dpi(), {100, 100}, TPrintFactors{3, 3}, {5, 5, 10, 10});
    p.end();
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(offered, 3);
    // Squares of half size round(1 * 3) = 3: 6 x 6 pixels each.
    EXPECT_EQ(Count(page, QColor(0, 255, 0)), 2 * 36);
    EXPECT_EQ(page.pixelColor(19, 30), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(21, 21), QColor(0, 0, 255));
    EXPECT_EQ(page.pixelColor(20 + 39 - 1, 20 + 39 - 1), QColor(0, 0, 255));
    EXPECT_EQ(page.pixelColor(20 + 39 + 1, 30), QColor(Qt::white));
}

}  // namespace
}  // namespace velmora::test
