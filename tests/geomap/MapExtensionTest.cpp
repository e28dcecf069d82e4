// The map extension wizard's arithmetic: the tie-point correlation finds a
// known shift, and the combined image holds both pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MapExtension.h"

using namespace velmora;

namespace {

// A textured scene; images are windows of it.
double Scene(int x, int y) {
    return 0.5 + 0.25 * std::sin(x * 0.37 + std::cos(y * 0.21)) + 0.2 * std::sin(y * 0.53 - x * 0.11);
}

TBrightnessImage Window(int originX, int originY, int w, int h) {
    return {w, h, [=](int x, int y) { return Scene(originX + x, originY + y); }};
}

TEST(MapExtension, CorrelationFindsTheShiftAndTheCombinedImageHoldsBoth) {
    // The added image starts 150 px right of and 20 px below the map's corner.
    const TBrightnessImage map = Window(0, 0, 200, 120), added = Window(150, 20, 180, 140);
    // Tie points picked by the user, the added one 4 px left and 7 px too high.
    const TPixel mapTie{175, 60}, addedTie{21, 33};
    std::vector<int> percents;
    const TTieCorrelation r = CorrelateTiePoints(map, mapTie, added, addedTie, [&](int p) { percents.push_back(p); });
    EXPECT_EQ(r.ShiftX, 4);
    EXPECT_EQ(r.ShiftY, 7);
    EXPECT_NEAR(r.Coefficient, 1, 1e-9);
    ASSERT_EQ(percents.size(), 31u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 96);

    const TCombinedImage c = CombineImages(200, 120, 180, 140, mapTie, addedTie, r);
    EXPECT_EQ(c.MapOrigin, (TPixel{0, 0}));
    EXPECT_EQ(c.AddedOrigin, (TPixel{150, 20}));
    EXPECT_EQ(c.Width, 330);
    EXPECT_EQ(c.Height, 160);

    // Added to the left and above: the map moves within the combined image.
    const TCombinedImage d = CombineImages(200, 120, 100, 100, {10, 10}, {90, 80}, {});
    EXPECT_EQ(d.AddedOrigin, (TPixel{0, 0}));
    EXPECT_EQ(d.MapOrigin, (TPixel{80, 70}));
    EXPECT_EQ(d.Width, 280);
    EXPECT_EQ(d.Height, 190);
    TCalibData data;
    data.NumCalPoints = 2;
    data.CalPoints[0] = {48, 11, 5, 6};
    data.CalPoints[1] = {47, 12, 100, 110};
    ShiftCalibrationPoints(data, d.MapOrigin);
    EXPECT_EQ(data.CalPoints[0].X, 85);
    EXPECT_EQ(data.CalPoints[1].Y, 180);
}

TEST(MapExtension, TiePointsAtTheBorderAndFlatWindows) {
    // Near the corner most pairs fall outside; the shift is still found.
    const TBrightnessImage map = Window(0, 0, 60, 60), added = Window(40, 40, 60, 60);
    const TTieCorrelation r = CorrelateTiePoints(map, {55, 55}, added, {12, 13}, {});
    EXPECT_EQ(r.ShiftX, 3);
    EXPECT_EQ(r.ShiftY, 2);
    const TBrightnessImage flat{50, 50, [](int, int) { return 0.5; }};
    const TTieCorrelation none = CorrelateTiePoints(flat, {25, 25}, flat, {25, 25}, {});
    EXPECT_EQ(none.Coefficient, 0);
    EXPECT_EQ(none.ShiftX, -15);  // the first shift, as nothing beats it
}

}  // namespace
