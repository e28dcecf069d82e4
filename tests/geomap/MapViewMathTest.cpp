// The map view's arithmetic: conversions with ties to even, clamping, pan
// and zoom rules, the zoom history ring, the corner test and the scale bar.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <limits>
#include <tuple>

#include "Calibration.h"
#include "CalibrationFile.h"
#include "MapViewMath.h"

using namespace velmora;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A plate carrée map of 2000 x 1500 pixels, 60 pixels per degree, top-left
// at 57.5° N 10° W, calibrated biquadratically from a 3 x 3 grid of points.
TCalibration PlateCarree() {
    TCalibration c;
    c.SetImageSize(2000, 1500);
    for (int x : {0, 1000, 2000})
        for (int y : {0, 750, 1500}) c.AddCalibPoint(x, y, 57.5 - y / 60.0, -10 + x / 60.0);
    return c;
}

TEST(MapViewMath, RoundingIsToNearestWithTiesToEven) {
    struct Case { double in; int out; };
    for (const Case& c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}, Case{2.4999, 2},
                          Case{2.5001, 3}, Case{kNaN, 0}, Case{1e300, std::numeric_limits<int>::max()},
                          Case{-1e300, std::numeric_limits<int>::min()}})
        EXPECT_EQ(RoundEven(c.in), c.out) << c.in;
}

TEST(MapViewMath, PropertiesAreClamped) {
    struct Case { double in, magnification, cacheLimit, gratDist; };
    for (const Case& c : {Case{12, 10, 2.0 / 3, 12}, Case{0.05, 0.1, 0.05, 0.05}, Case{-1, 0.1, 0, 0},
                          Case{0.5, 0.5, 0.5, 0.5}, Case{100, 10, 2.0 / 3, 60}, Case{kNaN, 1, 2.0 / 3, 0}}) {
        EXPECT_EQ(ClampMagnification(c.in), c.magnification) << c.in;
        EXPECT_EQ(ClampCacheMagLimit(c.in), c.cacheLimit) << c.in;
        EXPECT_EQ(ClampGratLineDist(c.in), c.gratDist) << c.in;
    }
}

TEST(MapViewMath, ScreenAndImagePixelsConvertAtMagnificationAndPan) {
    struct Case { TViewState view; TPixel screen, image; };
    // Ties: 5 / 2 = 2.5 -> 2 and 7 / 2 = 3.5 -> 4, (3 - 0) * 0.5 = 1.5 -> 2.
    for (const Case& c : {Case{{0, 0, 1}, {10, 20}, {10, 20}}, Case{{100, 50, 2}, {5, 7}, {102, 54}},
                          Case{{-10, 0, 0.5}, {3, 4}, {-4, 8}}, Case{{7, 9, 0.25}, {1, 2}, {11, 17}}})
        EXPECT_EQ(ScreenToImage(c.view, c.screen), c.image) << c.view.Magnification;
    struct Back { TViewState view; TPixel image, screen; };
    for (const Back& c : {Back{{0, 0, 0.5}, {3, 5}, {2, 2}}, Back{{0, 0, 0.5}, {5, 7}, {2, 4}},
                          Back{{100, 50, 2}, {102, 54}, {4, 8}}, Back{{10, 10, 1}, {0, 0}, {-10, -10}}})
        EXPECT_EQ(ImageToScreen(c.view, c.image), c.screen) << c.image.X;
}

TEST(MapViewMath, ConfinePanKeepsTheImageInTheView) {
    struct Case { TViewState in; TViewSize image; int panX, panY; };
    const TViewSize view{500, 400};
    for (const Case& c : {
             Case{{0, 0, 1}, {300, 200}, 0, 0},           // narrow image sits at 0
             Case{{50, 70, 1}, {300, 200}, 0, 0},         // also when panned away
             Case{{900, 900, 1}, {1000, 1000}, 500, 600},  // beyond the right and bottom edges
             Case{{100, 100, 1}, {1000, 1000}, 100, 100},  // inside: untouched
             Case{{-30, -5, 2}, {1000, 1000}, 0, 0},       // negative pans become 0
             Case{{900, 900, 0.5}, {1000, 1000}, 0, 200},  // 1000 - 500 / 0.5 = 0, 1000 - 800 = 200
             Case{{999, 0, 3}, {1000, 1000}, 833, 0},      // round(1000 - 166.67)
         }) {
        TViewState v = c.in;
        ConfinePan(v, view, c.image);
        EXPECT_EQ(v.PanX, c.panX) << c.in.PanX << " " << c.in.Magnification;
        EXPECT_EQ(v.PanY, c.panY) << c.in.PanY << " " << c.in.Magnification;
    }
}

TEST(MapViewMath, CenterOnPixelCentresThenConfines) {
    TViewState v{0, 0, 2};
    CenterOnPixel(v, {500, 400}, {2000, 1500}, {1000, 700});
    EXPECT_EQ(v.PanX, 1000 - 125);
    EXPECT_EQ(v.PanY, 700 - 100);
    CenterOnPixel(v, {500, 400}, {2000, 1500}, {1990, 10});  // near the top-right corner
    EXPECT_EQ(v.PanX, 2000 - 250);
    EXPECT_EQ(v.PanY, 0);
}

TEST(MapViewMath, CenterOnLatLongUsesTheCalibrationAndStaysOnTheMap) {
    TCalibration c = PlateCarree();
    TViewState v{0, 0, 1};
    ASSERT_TRUE(CenterOnLatLong(v, {500, 400}, {2000, 1500}, c, 50, 5));  // pixel (900, 450)
    EXPECT_EQ(v.PanX, 900 - 250);
    EXPECT_EQ(v.PanY, 450 - 200);
    ASSERT_TRUE(CenterOnLatLong(v, {500, 400}, {2000, 1500}, c, 35.2, 23));  // beyond the bottom-right
    EXPECT_EQ(v.PanX, 2000 - 500);
    EXPECT_EQ(v.PanY, 1500 - 400);

    TCalibration lines;  // digitized graticule lines without a usable table cannot convert
    lines.SetCalibModel(cmParabolicIp);
    TViewState before{10, 20, 1}, w = before;
    EXPECT_FALSE(CenterOnLatLong(w, {500, 400}, {2000, 1500}, lines, 50, 5));
    EXPECT_EQ(w, before);
}

TEST(MapViewMath, ZoomToFitIsNotClampedAndIgnoresAnEmptyImage) {
    TViewState v{10, 20, 3};
    ZoomToFit(v, {500, 400}, {1000, 400});
    EXPECT_EQ(v, (TViewState{0, 0, 0.5}));
    ZoomToFit(v, {500, 400}, {20000, 6000});
    EXPECT_DOUBLE_EQ(v.Magnification, 0.025);  // below 0.1
    TViewState empty{5, 5, 2};
    ZoomToFit(empty, {500, 400}, {0, 0});
    EXPECT_EQ(empty, (TViewState{0, 0, 2}));
}

TEST(MapViewMath, PanDragMovesOnlyTheAxesAsked) {
    struct Case { bool h, v; double mag; int panX, panY; };
    for (const Case& c : {Case{true, true, 1, 130, 220}, Case{true, false, 1, 130, 200},
                          Case{false, true, 1, 100, 220}, Case{true, true, 2, 115, 210},
                          Case{true, true, 0.5, 160, 240}}) {
        TViewState v{100, 200, c.mag};
        // The mouse moved 30 left and 20 up from (200, 150): the map follows.
        PanDrag(v, {200, 150}, {100, 200}, {170, 130}, c.h, c.v);
        EXPECT_EQ(v.PanX, c.panX) << c.mag;
        EXPECT_EQ(v.PanY, c.panY) << c.mag;
    }
}

TEST(MapViewMath, ZoomDragScalesAboutTheViewCentre) {
    const TViewSize size{500, 400};
    EXPECT_DOUBLE_EQ(ZoomDragFactor({100, 100}, {100, 100}, size), 1.0);
    EXPECT_DOUBLE_EQ(ZoomDragFactor({100, 100}, {100, 0}, size), 1.25);    // up: in
    EXPECT_DOUBLE_EQ(ZoomDragFactor({100, 100}, {100, 200}, size), 0.75);  // down: out
    EXPECT_DOUBLE_EQ(ZoomDragFactor({100, 100}, {600, 100}, size), 1.05);

    TViewState v{100, 100, 1};  // centre at image (350, 300)
    ZoomDrag(v, size, {100, 100}, {100, 0});
    EXPECT_DOUBLE_EQ(v.Magnification, 1.25);
    EXPECT_EQ(v.PanX, 150);  // 350 - 200
    EXPECT_EQ(v.PanY, 140);  // 300 - 160
    TViewState far{0, 0, 1};  // a drag longer than the view: factor below 0
    ZoomDrag(far, size, {0, 0}, {0, 900});
    EXPECT_DOUBLE_EQ(far.Magnification, kMinMagnification);
    TViewState big{0, 0, 9};
    ZoomDrag(big, size, {0, 400}, {0, 0});
    EXPECT_DOUBLE_EQ(big.Magnification, kMaxMagnification);
}

TEST(MapViewMath, ZoomWindowFitsTheLongerSide) {
    struct Case { TPixel a, b; double mag; int panX, panY; };
    const TViewSize size{500, 400};
    for (const Case& c : {
             // 200 x 50 (wider than high): width fits, 500 / 200 = 2.5; pan 100 + round((200 - 200) / 2),
             // 100 + round((50 - 160) / 2) = 100 - 55.
             Case{{100, 100}, {300, 150}, 2.5, 100, 45},
             // drawn backwards: the same window
             Case{{300, 150}, {100, 100}, 2.5, 100, 45},
             // 50 x 200 (higher than wide): height fits, 400 / 200 = 2
             Case{{100, 100}, {150, 300}, 2, 100 + (50 - 250) / 2, 100},
             // a square fits its height
             Case{{0, 0}, {100, 100}, 4, -12, 0},
             // a tiny window clamps at 10
             Case{{10, 10}, {12, 11}, 10, -14, -10},
         }) {
        TViewState v{0, 0, 1};
        ASSERT_TRUE(ZoomWindow(v, size, c.a, c.b));
        EXPECT_DOUBLE_EQ(v.Magnification, c.mag) << c.a.X << "," << c.b.X;
        EXPECT_EQ(v.PanX, c.panX) << c.a.X << "," << c.b.X;
        EXPECT_EQ(v.PanY, c.panY) << c.a.X << "," << c.b.X;
    }
    // No width or height on screen, or none in image pixels (at 10x, 3 screen
    // pixels round to 0 image pixels): nothing changes.
    for (auto [view, a, b] : {std::tuple{TViewState{0, 0, 1}, TPixel{5, 5}, TPixel{5, 50}},
                              std::tuple{TViewState{0, 0, 1}, TPixel{5, 5}, TPixel{50, 5}},
                              std::tuple{TViewState{0, 0, 10}, TPixel{0, 0}, TPixel{4, 100}}}) {
        TViewState v = view;
        EXPECT_FALSE(ZoomWindow(v, size, a, b));
        EXPECT_EQ(v, view);
    }
}

TEST(MapViewMath, ZoomHistoryKeepsTheLastSixteen) {
    TZoomHistory h;
    EXPECT_EQ(h.Count(), 0);
    for (int i = 1; i <= 3; ++i) h.Push({i, 0, 1});
    EXPECT_EQ(h.Count(), 3);
    EXPECT_EQ(h.At(0).PanX, 1);
    EXPECT_EQ(h.Latest().PanX, 3);
    for (int i = 4; i <= 20; ++i) h.Push({i, 0, 1});
    EXPECT_EQ(h.Count(), 16);
    EXPECT_EQ(h.At(0).PanX, 5);  // 1..4 overwritten
    EXPECT_EQ(h.Latest().PanX, 20);
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
}

TEST(MapViewMath, InsideMapCornersIsStrict) {
    // Corners top-left, bottom-left, bottom-right, top-right; a slightly
    // skewed quadrilateral as conic maps have.
    const std::array<TLatLong, 4> corners{TLatLong{60, 0}, TLatLong{40, 2}, TLatLong{40, 18}, TLatLong{60, 20}};
    struct Case { double lat, lon; bool inside; };
    for (const Case& c : {Case{50, 10, true}, Case{59.9, 0.5, true}, Case{41, 17, true}, Case{61, 10, false},
                          Case{50, -1, false}, Case{39, 10, false}, Case{50, 21, false},
                          Case{60, 10, false},  // on the top edge
                          Case{40, 2, false},   // a corner
                          Case{41, 1, false},   // outside the skewed left edge
                          Case{kNaN, 10, false}})
        EXPECT_EQ(InsideMapCorners(corners, c.lat, c.lon), c.inside) << c.lat << " " << c.lon;
    // The other winding (corners listed mirrored) works as well.
    const std::array<TLatLong, 4> mirrored{TLatLong{60, 20}, TLatLong{40, 18}, TLatLong{40, 2}, TLatLong{60, 0}};
    EXPECT_TRUE(InsideMapCorners(mirrored, 50, 10));
    const std::array<TLatLong, 4> none{};  // no calibration: nothing is inside
    EXPECT_FALSE(InsideMapCorners(none, 0, 0));
}

TEST(MapViewMath, ScaleBarRoundsToOneTwoOrFive) {
    struct Case { double metres; double nice; int length; const char* label; };
    for (const Case& c : {
             Case{3700, 5000, 203, "5 km"}, Case{1000, 1000, 150, "1000 m"}, Case{1400, 1000, 107, "1000 m"},
             Case{1500, 2000, 200, "2 km"}, Case{299, 200, 100, "200 m"}, Case{300, 500, 250, "500 m"},
             Case{8000, 10000, 188, "10 km"}, Case{0.37, 0.5, 203, "0 m"}, Case{123456, 100000, 122, "100 km"},
         }) {
        TScaleBar bar = ScaleBarFor(c.metres);
        ASSERT_TRUE(bar.Valid) << c.metres;
        EXPECT_DOUBLE_EQ(bar.Metres, c.nice) << c.metres;
        EXPECT_EQ(bar.LengthPixels, c.length) << c.metres;
        EXPECT_EQ(bar.Label, c.label) << c.metres;
    }
    for (double none : {0.0, -5.0, kNaN, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(ScaleBarFor(none).Valid) << none;
}

// The bar's metres per screen pixel against the distance along the parallel
// through the view's centre, for a plate carrée map of `degreesPerPixel`.
void ExpectTrueScale(const TCalibration& c, double degreesPerPixel, TViewState view, TViewSize size,
                     double centreLat) {
    const TScaleBar bar = ViewScaleBar(view, size, c);
    ASSERT_TRUE(bar.Valid) << centreLat;
    const double metresPerScreenPixel =
        SphericalDistance(kEarthRadiusMetres, centreLat, 0, centreLat, degreesPerPixel) / view.Magnification;
    // The bar's length is rounded to a pixel.
    EXPECT_NEAR(bar.Metres / bar.LengthPixels, metresPerScreenPixel, metresPerScreenPixel / bar.LengthPixels * 0.6)
        << bar.Label << " at " << centreLat << ", magnification " << view.Magnification;
}

TEST(MapViewMath, ScaleBarHoldsAtTheViewsCentreOnLakeAndWorldMaps) {
    // The lake map of the demo: 0.16° by 0.06° from 60.26 N 24.60 E over 1600 x 1200.
    TCalibration lake;
    lake.SetImageSize(1600, 1200);
    for (int x : {0, 800, 1600})
        for (int y : {0, 600, 1200}) lake.AddCalibPoint(x, y, 60.26 - y * 0.00005, 24.6 + x * 0.0001);
    const TViewSize size{800, 600};
    for (double mag : {0.25, 1.0, 4.0}) {
        TViewState view{0, 0, mag};
        CenterOnPixel(view, size, {1600, 1200}, {800, 300});
        ExpectTrueScale(lake, 0.0001, view, size, 60.26 - 300 * 0.00005);
    }

    // The time-zone world map: plate carrée, 360° over 2048 pixels. Its
    // single resolution figure is 0; at the equator the bar once showed
    // "500 km" over some 6,000 km.
    TCalibData zones;
    int model = 0;
    ASSERT_TRUE(ParseCalibDataFile((std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "time_zones.xml").string(),
                                   "", zones, model));
    TCalibration world;
    world.SetImageSize(2048, 1024);
    world.SetData(zones, static_cast<TCalibModel>(model));
    for (double mag : {0.5, 1.0, 3.0})
        for (double lat : {0.0, 45.0, -60.0}) {
            TViewState view{0, 0, mag};
            const int y = int(std::lround(512 - lat * 1024 / 180));
            CenterOnPixel(view, size, {2048, 1024}, {1024, y});
            const double shownLat = 90 - (view.PanY + size.Height / 2.0 / mag) * 180 / 1024;
            ExpectTrueScale(world, 360.0 / 2048, view, size, shownLat);
        }
    TViewState equator{0, 0, 1};
    CenterOnPixel(equator, size, {2048, 1024}, {1024, 512});
    EXPECT_EQ(ViewScaleBar(equator, size, world).Label, "2000 km");  // 150 px are about 2,930 km

    EXPECT_FALSE(ViewScaleBar({0, 0, 1}, size, TCalibration{}).Valid);  // no calibration: zero distance
}

}  // namespace
