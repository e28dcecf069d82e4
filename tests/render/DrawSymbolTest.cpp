// Landmark symbols: where each shape puts its line and fill colours, and
// the drawing of a table over a frame: thinning above the limit, the strict
// inside test of the frame, invisible classes and the highlight.
#include <gtest/gtest.h>

#include <QPainter>
#include <random>

#include "DrawSymbol.h"

namespace velmora::test {
namespace {

const QColor kLine(0, 0, 0), kFill(255, 0, 0), kWhite(255, 255, 255);

QImage SymbolPicture(int element, bool transparent, int dir = 90) {
    QImage img(80, 80, QImage::Format_RGB32);
    img.fill(kWhite);
    QPainter p(&img);
    DrawSymbol(p, 40, 40, element, kLine, kFill, 8, dir, 20, transparent);
    return img;
}

struct TSymbolPixel {
    int element;
    bool transparent;
    int x, y;
    QColor colour;
};

TEST(DrawSymbol, ShapesPutLineAndFillColoursWhereExpected) {
    const std::vector<TSymbolPixel> cases = {
        {seCross, false, 40, 32, kLine}, {seCross, false, 41, 36, kFill}, {seCross, false, 48, 40, kLine},
        {seCross, true, 41, 36, kWhite}, {seCross, false, 44, 44, kWhite},
        {seSquare, false, 32, 32, kFill}, {seSquare, false, 47, 47, kFill}, {seSquare, false, 48, 48, kWhite},
        {seSquare, true, 32, 40, kLine}, {seSquare, true, 40, 40, kWhite},
        {seCrossBox, false, 36, 36, kLine}, {seCrossBox, false, 40, 34, kFill},
        {seCircle, false, 40, 40, kFill}, {seCircle, true, 40, 40, kWhite},
        // Triangle pointing east (90 degrees): its tip at (48, 40).
        {seTriangle, false, 48, 40, kLine}, {seTriangle, false, 40, 40, kFill}, {seTriangle, true, 40, 40, kWhite},
        {seSpade, false, 40, 32, kLine}, {seSpade, false, 40, 40, kFill}, {seSpade, true, 40, 40, kWhite},
        // ArrowFrom east: shaft from the centre to the tip at (60, 40).
        {seArrowFrom, false, 50, 40, kLine}, {seArrowFrom, false, 60, 40, kLine}, {seArrowFrom, false, 55, 40, kFill},
        {seArrowFrom, false, 56, 39, kFill},
        // ArrowTo east: shaft from (60, 40) into the head at the centre.
        {seArrowTo, false, 55, 40, kLine}, {seArrowTo, false, 44, 39, kFill}, {seArrowTo, true, 44, 39, kWhite},
        {seUserDefined, false, 40, 40, kWhite},
        {42, false, 36, 40, kLine}, {42, false, 40, 44, kLine}, {42, false, 41, 41, kWhite},
    };
    for (const TSymbolPixel& c : cases)
        EXPECT_EQ(SymbolPicture(c.element, c.transparent).pixelColor(c.x, c.y), c.colour)
            << "element " << c.element << (c.transparent ? " transparent" : "") << " at " << c.x << "," << c.y;
}

// A 600 x 400 map at 60 pixels per degree, top-left at 50° N 10° E.
TCalibration SymbolTestCalibration() {
    TCalibration calibration;
    calibration.SetImageSize(600, 400);
    for (int x : {0, 300, 600})
        for (int y : {0, 200, 400}) calibration.AddCalibPoint(x, y, 50 - y / 60.0, 10 + x / 60.0);
    return calibration;
}

TLandMark AtPixel(double x, double y, uint8_t cls = 1) {
    TLandMark m;
    m.Latitude = 50 - y / 60.0;
    m.Longitude = 10 + x / 60.0;
    m.SymbolNr = cls;
    m.Size = 1;
    return m;
}

int Drawn(const TLandmarkTable& table, const TCalibration& calibration, unsigned seed = 1) {
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    std::mt19937 rng(seed);
    return DrawLandmarks(p, table, {calibration, {}, QSize(600, 400)}, rng);
}

TEST(DrawLandmarks, ThinningDrawsAboutTheLimitOnlyAboveIt) {
    const TCalibration calibration = SymbolTestCalibration();
    TLandmarkTable table;
    ASSERT_TRUE(table.SetLimit(5000));
    for (int i = 0; i < 20000; ++i) table.Append(AtPixel(1.5 + i % 597, 1.5 + i / 597 % 397));
    EXPECT_EQ(LandmarksInFrame(table, {calibration, {}, QSize(600, 400)}), 20000);
    const int drawn = Drawn(table, calibration);
    EXPECT_NEAR(drawn, 5000, 300);  // probability 0.25, standard deviation about 61

    // 4000 in the frame and 2000 outside: the table exceeds the limit but
    // the frame does not, so every one in the frame is drawn.
    TLandmarkTable few;
    ASSERT_TRUE(few.SetLimit(5000));
    for (int i = 0; i < 4000; ++i) few.Append(AtPixel(2 + i % 590, 2 + i / 590));
    for (int i = 0; i < 2000; ++i) few.Append(AtPixel(700 + i % 50, 2 + i / 50));
    EXPECT_EQ(Drawn(few, calibration), 4000);
}

TEST(DrawLandmarks, OnlyStrictlyInsideTheFrameAndOfVisibleClasses) {
    const TCalibration calibration = SymbolTestCalibration();
    TLandmarkTable table;
    table.Append(AtPixel(0, 100));    // on the left edge
    table.Append(AtPixel(100, 400));  // on the bottom edge
    table.Append(AtPixel(1, 100));
    table.Append(AtPixel(300, 200, 7));
    EXPECT_EQ(Drawn(table, calibration), 2);
    table.SetClassVisible(7, false);
    EXPECT_EQ(Drawn(table, calibration), 1);
    std::vector<TPixel> offered;
    QImage img(600, 400, QImage::Format_RGB32);
    QPainter p(&img);
    std::mt19937 rng(1);
    const int drawn = DrawLandmarks(p, table, {calibration, {}, QSize(600, 400)}, rng,
                                    [&](QPainter&, TPixel at, const TLandMark&) {
                                        offered.push_back(at);
                                        return at.X == 1;
                                    });
    EXPECT_EQ(drawn, 0);  // the one inside was handled by the hook
    EXPECT_EQ(offered, (std::vector<TPixel>{{0, 100}, {100, 400}, {1, 100}}));
}

// Without a hook only landmarks near the frame are looked at (through the
// grid); the picture must be the one of the plain pass over every landmark.
TEST(DrawLandmarks, ShortcutNearTheFrameDrawsWhatThePlainPassDraws) {
    const TCalibration calibration = SymbolTestCalibration();
    TLandmarkTable table;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(-300, 900), y(-200, 600);
    for (int i = 0; i < 5000; ++i) table.Append(AtPixel(x(random), y(random), static_cast<uint8_t>(1 + i % 3)));
    table.SetClassVisible(2, false);
    for (const TViewState view : {TViewState{0, 0, 1}, TViewState{250, 120, 2}, TViewState{-100, -50, 0.5}}) {
        const TLandmarkFrame frame{calibration, view, QSize(300, 200)};
        QImage plain(300, 200, QImage::Format_RGB32), shortcut(300, 200, QImage::Format_RGB32);
        plain.fill(kWhite);
        shortcut.fill(kWhite);
        QPainter a(&plain), b(&shortcut);
        std::mt19937 rngA(3), rngB(3);
        const int drawnPlain = DrawLandmarks(a, table, frame, rngA, [](QPainter&, TPixel, const TLandMark&) { return false; });
        const int drawnShortcut = DrawLandmarks(b, table, frame, rngB);
        a.end();
        b.end();
        EXPECT_GT(drawnPlain, 0);
        EXPECT_EQ(drawnShortcut, drawnPlain) << "pan " << view.PanX << "," << view.PanY;
        EXPECT_EQ(shortcut, plain);
    }
}

TEST(DrawLandmarks, HighlightUsesItsColoursWithTheLandmarksShape) {
    const TCalibration calibration = SymbolTestCalibration();
    TLandmarkTable table;
    TLandMark m = AtPixel(300, 200);
    m.Element = seSquare;
    m.Size = 5;
    table.Append(m);
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(kWhite);
    QPainter p(&img);
    const TLandmarkFrame frame{calibration, {}, QSize(600, 400)};
    EXPECT_FALSE(DrawHighlightedLandmark(p, table, frame, {}));
    table.SetHighlighted(1);
    EXPECT_TRUE(DrawHighlightedLandmark(p, table, frame, {QColor(0, 0, 255), QColor(255, 255, 0), true}));
    p.end();
    EXPECT_EQ(img.pixelColor(295, 200), QColor(0, 0, 255));  // outline only: transparent
    EXPECT_EQ(img.pixelColor(300, 200), kWhite);
}

}  // namespace
}  // namespace velmora::test
