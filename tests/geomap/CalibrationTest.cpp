// Calibration models: the fitting helpers, the four models' rules and edge
// cases, and accuracy against maps projected by an outside tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>
#include <unistd.h>

#include "Calibration.h"
#include "CalibrationResiduals.h"
#include "KVL_Math2.h"
#include "MapViewMath.h"

using namespace velmora;

namespace {

// ------------------------------------------------------------- helpers

TEST(CurveFit, LineAndParabolaFromTheirSums) {
    TCurveFit line;
    double k = 0, d = 0, r2 = 0;
    try {
        // An empty fit must throw, not return figures.
        line.CalcLinFit(k, d, r2);
        ADD_FAILURE() << "no error";
    } catch (const EKVLMath2Error& e) {
        EXPECT_STREQ(e.what(), "CalcLinFit: not enough data points");
    }
    // Three points exactly on y = 3x - 2.
    for (double x : {1.0, 2.0, 4.0}) line.Add(x, 3 * x - 2);
    line.CalcLinFit(k, d, r2);
    EXPECT_NEAR(k, 3, 1e-12);
    EXPECT_NEAR(d, -2, 1e-12);
    EXPECT_NEAR(r2, 1, 1e-12);

    TCurveFit flat;  // no spread in y: r² is 1
    for (double x : {1.0, 5.0}) flat.Add(x, 7);
    flat.CalcLinFit(k, d, r2);
    // Two points with equal y give slope 0 and intercept 7.
    EXPECT_EQ(k, 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(r2, 1);

    TCurveFit parabola;
    parabola.Add(0, 1);
    // Two points are too few for a parabola.
    parabola.Add(1, 2);
    double a0, a1, a2;
    try {
        parabola.CalcParabolFit(a0, a1, a2, r2);
        ADD_FAILURE() << "no error";
    } catch (const EKVLMath2Error& e) {
        EXPECT_STREQ(e.what(), "CalcParabolFit: not enough data points");
    }
    TCurveFit exact;
    // Five points exactly on 4 - 2x + 0.25x².
    for (double x : {-3.0, 0.0, 1.0, 2.0, 5.0}) exact.Add(x, 4 - 2 * x + 0.25 * x * x);
    exact.CalcParabolFit(a0, a1, a2, r2);
    EXPECT_NEAR(a0, 4, 1e-9);
    EXPECT_NEAR(a1, -2, 1e-9);
    EXPECT_NEAR(a2, 0.25, 1e-9);
    EXPECT_NEAR(r2, 1, 1e-9);

    TCurveFit diffs;  // differences 1, -1, 1, -1: sample deviation sqrt(4/3)
    diffs.Add(1, 0);
    diffs.Add(0, 1);
    diffs.Add(3, 2);
    diffs.Add(2, 3);
    EXPECT_NEAR(diffs.StdDevOfDifferences(), std::sqrt(4.0 / 3), 1e-12);
}

TEST(LeastSquares, RecoversExactCoefficientsAndHandlesRankDeficiency) {
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    const double c[6] = {5, -0.5, 0.25, 1e-4, -2e-5, 3e-5};
    // Six x values times three y values give 18 rows for six unknowns. The x² column reaches
    // 9,000,000 while the constant column is 1, so the solver is tested on badly scaled columns.
    for (int x = 0; x <= 3000; x += 600)
        for (int y = 0; y <= 2000; y += 1000) {
            rows.push_back({1, double(x), double(y), double(x) * x, double(x) * y, double(y) * y});
            rhs.push_back(c[0] + c[1] * x + c[2] * y + c[3] * x * x + c[4] * x * y + c[5] * y * y);
        }
    std::vector<double> got;
    ASSERT_TRUE(SolveLeastSquares(rows, rhs, got));
    // The tolerance scales with each coefficient, with an absolute floor of 1e-9.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], c[i], 1e-9 * std::max(1.0, std::fabs(c[i]))) << i;

    // Two identical columns: the minimum-norm solution splits the weight.
    ASSERT_TRUE(SolveLeastSquares({{1, 1}, {2, 2}, {3, 3}}, {2, 4, 6}, got));
    EXPECT_NEAR(got[0], 1, 1e-12);
    EXPECT_NEAR(got[1], 1, 1e-12);

    // A failed solve, whether from an empty system or a NaN entry, must leave the output vector as
    // it was.
    std::vector<double> untouched{9};
    EXPECT_FALSE(SolveLeastSquares({}, {}, untouched));
    EXPECT_FALSE(SolveLeastSquares({{1, NAN}}, {1}, untouched));
    EXPECT_EQ(untouched, std::vector<double>{9});
}

TEST(SphericalDistanceTest, EqualPositionsAndADegreeOfEquator) {
    // Identical positions must give exactly 0.
    EXPECT_EQ(SphericalDistance(kEarthRadiusMetres, 47.123456789, 11.987654321, 47.123456789, 11.987654321), 0);
    // One degree along the equator is R·π/180.
    EXPECT_NEAR(SphericalDistance(kEarthRadiusMetres, 0, 10, 0, 11), kEarthRadiusMetres * M_PI / 180, 1e-6);
    // Pole to pole on a unit sphere is π.
    EXPECT_NEAR(SphericalDistance(1, 90, 0, -90, 0), M_PI, 1e-12);
}

// ------------------------------------------------------------- models

TCalibration WithPoints(TCalibModel model, const std::vector<TCalibPoint>& points, int w = 1000, int h = 800) {
    // The size and model are set before the points are added.
    TCalibration c;
    c.SetImageSize(w, h);
    c.SetCalibModel(model);
    for (const TCalibPoint& p : points) c.AddCalibPoint(p.X, p.Y, p.Lat, p.Long);
    return c;
}

// A plate carrée grid: 0.01° per pixel from 50 N, 10 E at the top left.
std::vector<TCalibPoint> GridPoints(int n) {
    std::vector<TCalibPoint> points;
    for (int i = 0; i < n; ++i) {
        // Example: i = 1 gives x = 473, y = 291, that is 47.09 N, 14.73 E. All points stay within
        // x 100..899 and y 80..719.
        const int x = 100 + (i * 373) % 800, y = 80 + (i * 211) % 640;
        points.push_back({50 - y * 0.01, 10 + x * 0.01, x, y});
    }
    return points;
}

TEST(Calibration, WrongFormOfAddingRaisesWithTheComponentsMessage) {
    // The name given here becomes the message prefix.
    TCalibration c("GeoMap7");
    c.SetCalibModel(cmParabolicIp);
    try {
        // The four-number form of adding is refused under the line model.
        c.AddCalibPoint(1, 2, 3.0, 4.0);
        FAIL();
    } catch (const EKVLGeoMapError& e) {
        EXPECT_STREQ(e.what(),
                     "Component \"GeoMap7\": current calibration model does not support this version of AddCalibPoint");
    }
    c.SetCalibModel(cmMillerCylindrical);
    // The line form of adding is refused under Miller, and no line is left behind.
    EXPECT_THROW(c.AddCalibPoint(gkParallel, 50.0, 1, 2), EKVLGeoMapError);
    EXPECT_EQ(c.Data().NumGratLines, 0);
}

TEST(Calibration, ThreePointsFitConicAndMillerButDrawNoBiquadraticGraticule) {
    const std::vector<TCalibPoint> three = {{50, 10, 0, 0}, {45, 10, 0, 500}, {45, 16, 600, 500}};
    TCalibration c = WithPoints(cmBiquadraticPn, three);
    // Three points give no biquadratic graticule, though quality figures are still reported.
    EXPECT_TRUE(c.GraticuleLines(0, {0, 0}, {999, 799}).empty());
    double h = -1, v = -1;
    c.CalcCalibQuality(h, v);
    EXPECT_GE(h, 0);
    EXPECT_GE(v, 0);
    c.SetCalibModel(cmMillerCylindrical);
    // The same three points fit the Miller and conic models.
    EXPECT_NE(c.Miller().Sx, 0);
    EXPECT_FALSE(c.GraticuleLines(0, {0, 0}, {999, 799}).empty());
    c.SetCalibModel(cmConicConformal);
    EXPECT_NE(c.Conic().Kr, 0);
}

TEST(Calibration, FullTableRefusesThe201stPoint) {
    // The table is filled to exactly kMaxCalPoints.
    TCalibration c = WithPoints(cmBiquadraticPn, GridPoints(kMaxCalPoints));
    ASSERT_EQ(c.Data().NumCalPoints, kMaxCalPoints);
    const auto before = c.Biquadratic();
    int repaints = 0;
    // OnChanged is counted from here on: the refused add still calls it once but must leave the
    // fit unchanged.
    c.OnChanged = [&] { ++repaints; };
    EXPECT_FALSE(c.AddCalibPoint(5, 5, 1.0, 1.0));
    EXPECT_EQ(c.Data().NumCalPoints, kMaxCalPoints);
    EXPECT_EQ(c.Biquadratic(), before);
    EXPECT_EQ(repaints, 1);
}

TEST(Calibration, UnfittedModelsReportAsThePartSays) {
    TCalibration c;
    c.SetCalibModel(cmMillerCylindrical);
    bool valid = true;
    // Unfitted Miller returns 0 with valid false.
    EXPECT_EQ(c.PixelToLong(10, 10, valid), 0);
    EXPECT_FALSE(valid);
    EXPECT_EQ(c.PixelToLat(10, 10, valid), 0);
    EXPECT_FALSE(valid);
    c.SetCalibModel(cmConicConformal);
    int x = 7, y = 7;
    // Unfitted conic returns true and a pixel of 0, 0.
    EXPECT_TRUE(c.LatLongToPixel(48, 11, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(Calibration, RemovingMovesTheLastPointInAndUndoRestoresIt) {
    TCalibration c = WithPoints(cmBiquadraticPn, GridPoints(8));
    // Copies taken before the removal reshuffles the table.
    const TCalibPoint third = c.Data().CalPoints[2], last = c.Data().CalPoints[7];
    // A click one pixel off still removes the third point, and the last point moves into its slot.
    EXPECT_TRUE(c.RemoveCalibPoint(third.X + 1, third.Y - 1));
    EXPECT_EQ(c.Data().NumCalPoints, 7);
    EXPECT_EQ(c.Data().CalPoints[2].X, last.X);
    EXPECT_TRUE(c.UndoRemoveCalibPoint());
    EXPECT_EQ(c.Data().NumCalPoints, 8);
    // Undo appends the removed point at the end (index 7), not back at index 2.
    EXPECT_EQ(c.Data().CalPoints[7].X, third.X);
    // Only one removal can be undone.
    EXPECT_FALSE(c.UndoRemoveCalibPoint());  // the slot is empty again

    TCalibration empty;
    EXPECT_FALSE(empty.RemoveCalibPoint(0, 0));
}

// Model 0: lines of a plate carrée map where a pixel is 0.01° (50 N, 10 E
// at the top left), slightly bent so that the parabolas matter.
void AddLine(TCalibration& c, TGratKind kind, double value) {
    // Four points per line at 100, 350, 600 and 850. Example: parallel 48 lies on y = 200;
    // meridian 11 lies on x = 100.
    for (int k = 0; k < 4; ++k) {
        const int t = 100 + k * 250;
        if (kind == gkParallel)
            c.AddCalibPoint(kind, value, t, int(std::lround((50 - value) * 100)));
        else
            c.AddCalibPoint(kind, value, int(std::lround((value - 10) * 100)), t);
    }
}

TEST(Calibration, ParabolicModelNeedsTwoMeridiansAndTwoParallels) {
    TCalibration c;
    c.SetImageSize(1000, 800);
    c.SetCalibModel(cmParabolicIp);
    AddLine(c, gkMeridian, 11);
    AddLine(c, gkMeridian, 17);
    AddLine(c, gkParallel, 48);
    // Two meridians and one parallel are not enough.
    EXPECT_FALSE(c.ParabolaTableUsable());
    bool valid = true;
    EXPECT_EQ(c.PixelToLat(300, 300, valid), 0);
    EXPECT_FALSE(valid);
    int x = 0, y = 0;
    EXPECT_FALSE(c.LatLongToPixel(47, 12, x, y));

    AddLine(c, gkParallel, 45);
    // With three parallels the table becomes usable.
    AddLine(c, gkParallel, 46);
    ASSERT_TRUE(c.ParabolaTableUsable());
    // Pixel (300, 300) is 47 N, 13 E at 0.01° a pixel from 50 N, 10 E.
    EXPECT_NEAR(c.PixelToLat(300, 300, valid), 47, 1e-9);
    EXPECT_TRUE(valid);
    EXPECT_NEAR(c.PixelToLong(300, 300, valid), 13, 1e-9);
    ASSERT_TRUE(c.LatLongToPixel(47.5, 12.25, x, y));
    // 12.25 E gives x = 225 and 47.5 N gives y = 250.
    EXPECT_EQ(x, 225);
    EXPECT_EQ(y, 250);
    // One graticule line for each of the five digitized lines.
    EXPECT_EQ(c.GraticuleLines(0, {0, 0}, {999, 799}).size(), 5u);
}

TEST(Calibration, RemovingTheOnlyPointOfALineMovesTheLastLineIntoItsSlot) {
    TCalibration c;
    c.SetCalibModel(cmParabolicIp);
    // The lines are: meridian 11 (one point), parallel 48 (two points), meridian 13 (one point).
    c.AddCalibPoint(gkMeridian, 11.0, 100, 100);
    c.AddCalibPoint(gkParallel, 48.0, 500, 200);
    c.AddCalibPoint(gkParallel, 48.0, 600, 205);
    c.AddCalibPoint(gkMeridian, 13.0, 300, 400);
    ASSERT_EQ(c.Data().NumGratLines, 3);
    // The click near (100, 100) takes the only point of meridian 11; that line goes and meridian
    // 13 moves into slot 0.
    EXPECT_TRUE(c.RemoveCalibPoint(101, 99));
    ASSERT_EQ(c.Data().NumGratLines, 2);
    EXPECT_EQ(c.Data().GratLines[0].Value, 13.0);
    EXPECT_EQ(c.Data().GratLines[1].NumPoints, 2);
    EXPECT_TRUE(c.UndoRemoveCalibPoint());
    ASSERT_EQ(c.Data().NumGratLines, 3);
    // Undo puts the restored line at the end.
    EXPECT_EQ(c.Data().GratLines[2].Value, 11.0);

    // A full line drops further points; a full table drops new lines.
    for (int k = 0; k < 12; ++k) c.AddCalibPoint(gkParallel, 48.0, 10 * k, 200);
    EXPECT_EQ(c.Data().GratLines[1].NumPoints, kMaxGratLinePoints);
    // Thirty new parallels go past the line table's limit.
    for (int v = 0; v < 30; ++v) c.AddCalibPoint(gkParallel, 20.0 + v, 1, 1);
    EXPECT_EQ(c.Data().NumGratLines, kMaxGratLines);
}

TEST(Calibration, GraticuleSpacingFollowsTheSpanOrTheSetting) {
    // A map 0.05° high and 0.08° wide: a hundred lines per degree.
    std::vector<TCalibPoint> points;
    for (int i = 0; i < 9; ++i) {
        // A 3 x 3 grid at x 0, 450, 900 and y 0, 400, 800, from 48.055 down to 48.005 N and from
        // 11.005 to 11.085 E.
        const int x = (i % 3) * 450, y = (i / 3) * 400;
        points.push_back({48.055 - y * 0.05 / 800, 11.005 + x * 0.08 / 900, x, y});
    }
    TCalibration c = WithPoints(cmMillerCylindrical, points, 900, 800);
    const auto lines = c.GraticuleLines(0, {0, 0}, {899, 799});
    // Parallels from 48.00 every 0.01° below 48.055, then meridians every
    // 0.01° from 11.00 below 11.085.
    ASSERT_EQ(lines.size(), 6u + 9u);
    EXPECT_EQ(lines[0].size(), 101u);
    const auto spaced = c.GraticuleLines(0.02, {0, 0}, {899, 799});
    // At 0.02° the lines are 48.00, 48.02, 48.04 and 11.00, 11.02, 11.04, 11.06, 11.08.
    EXPECT_EQ(spaced.size(), 3u + 5u);
    c.SetCalibModel(cmConicConformal);
    const auto conic = c.GraticuleLines(0, {0, 0}, {899, 799});
    ASSERT_FALSE(conic.empty());
    // Under the conic model the last line is a meridian made of two points.
    EXPECT_EQ(conic.back().size(), 2u);  // meridians are straight segments
}

TEST(Calibration, SpreadWarningAndCorners) {
    // Two points only 10 pixels apart.
    TCalibration c = WithPoints(cmBiquadraticPn, {{50, 10, 100, 100}, {49.9, 10.1, 110, 110}});
    EXPECT_FALSE(c.PoorlySpread());  // two points: no judgement yet
    // The third point is far down but still within x 100..120, so the spread is poor.
    c.AddCalibPoint(120, 700, 43.8, 10.2);
    EXPECT_TRUE(c.PoorlySpread());
    TCalibration wide = WithPoints(cmBiquadraticPn, GridPoints(12));
    EXPECT_FALSE(wide.PoorlySpread());
    const auto& corners = wide.Data().Corners;
    // Corner 0 is the top left; corner 2 is the bottom right of the 1000 x 800 image, 8° and 10°
    // away at 0.01° a pixel.
    EXPECT_NEAR(corners[0].Lat, 50, 1e-6);
    EXPECT_NEAR(corners[0].Long, 10, 1e-6);
    EXPECT_NEAR(corners[2].Lat, 42, 1e-6);
    EXPECT_NEAR(corners[2].Long, 20, 1e-6);
    // 10° of longitude at 46 N over 1000 pixels.
    EXPECT_NEAR(wide.Data().Resolution, SphericalDistance(kEarthRadiusMetres, 46, 10, 46, 20) / 1000, 1e-6);
}

// ------------------------------------------------------ across 180°

// A plate carrée map from 170° E across 180° to 170° W, 10 N to 10 S, 50
// pixels a degree; longitudes as users give them (-180..180), or beyond 180
// when `beyond` (as some wrote them to get along).
std::vector<TCalibPoint> PacificPoints(bool beyond) {
    std::vector<TCalibPoint> points;
    // Five longitudes times three latitudes give 15 points. Example: lon 185 without `beyond` is
    // written as -175, at x = 750.
    for (int lon = 170; lon <= 190; lon += 5)
        for (int lat : {10, 0, -10})
            points.push_back({double(lat), double(lon > 180 && !beyond ? lon - 360 : lon), (lon - 170) * 50,
                              (10 - lat) * 50});
    return points;
}

TEST(Calibration, EveryModelWorksAcross180) {
    for (bool beyond : {false, true})
        for (TCalibModel model : {cmBiquadraticPn, cmMillerCylindrical, cmConicConformal}) {
            TCalibration c = WithPoints(model, PacificPoints(beyond), 1000, 1000);
            SCOPED_TRACE(std::string(CalibModelFileName(model)) + (beyond ? " beyond 180" : ""));
            // Unwrapping is on whichever way the longitudes are written.
            EXPECT_TRUE(c.LongWrap().Active);
            // Miller's latitude is not linear: a pixel or so off between the points.
            const int tolerance = model == cmMillerCylindrical ? 2 : 1;
            // -175 and 185 both map to x = 750, 172.5 to 125, and -180 and 180 both to 500.
            for (double lon : {-175.0, 185.0, 172.5, -180.0, 180.0}) {
                int x = 0, y = 0;
                ASSERT_TRUE(c.LatLongToPixel(0, lon, x, y)) << lon;
                const double expected = (lon < 0 ? lon + 360 : lon) - 170;
                EXPECT_NEAR(x, expected * 50, tolerance) << lon;
                EXPECT_NEAR(y, 500, tolerance) << lon;
            }
            bool valid = false;
            // Pixels past 180 come back as negative longitudes, even when the points were given
            // beyond 180.
            EXPECT_NEAR(c.PixelToLong(750, 500, valid), -175, 0.02);
            EXPECT_TRUE(valid);
            EXPECT_NEAR(c.PixelToLong(250, 500, valid), 175, 0.02);
            const auto& corners = c.Data().Corners;
            EXPECT_NEAR(corners[0].Long, 170, 0.05);
            // Corner 0 is the top left at 170 E; corner 3 lies at 170 W.
            EXPECT_NEAR(corners[3].Long, -170, 0.05);
            // Inside tests must follow the wrap: 179.99 and -175 are inside, while 0, ±160 and 20
            // N are outside.
            for (const auto& [lat, lon, inside] :
                 {std::tuple{0.0, -175.0, true}, {5.0, 175.0, true}, {0.0, 179.99, true}, {0.0, 0.0, false},
                  {0.0, -160.0, false}, {0.0, 160.0, false}, {20.0, -175.0, false}})
                EXPECT_EQ(InsideMapCorners(corners, lat, lon), inside) << lat << ' ' << lon;
            // Graticule labels come back in -180..180 and sit where they belong.
            int labelled = 0;  // at 185
            for (const TGraticuleLine& line : c.LabelledGraticuleLines(5, {0, 0}, {999, 999})) {
                if (line.Kind != gkMeridian) continue;
                EXPECT_GE(line.Value, -180);
                EXPECT_LE(line.Value, 180);
                ASSERT_FALSE(line.Points.empty());
                // Where the label belongs, using the same unwrapping as the points.
                const double at = (line.Value < 0 ? line.Value + 360 : line.Value) - 170;
                EXPECT_NEAR(line.Points.front().X, at * 50, 2) << line.Value;
                // Counts the meridian at 185, labelled as -175.
                labelled += line.Value == -175;
            }
            EXPECT_EQ(labelled, 1);  // 185 labelled as -175
        }

    // Digitized lines: meridians 172 and 178 E, 176 W.
    TCalibration lines;
    lines.SetImageSize(1000, 1000);
    lines.SetCalibModel(cmParabolicIp);
    // Meridians at x = 100 (172), 400 (178) and 700 (-176 taken as 184).
    for (double lon : {172.0, 178.0, -176.0})
        for (int k = 0; k < 3; ++k)
            lines.AddCalibPoint(gkMeridian, lon, int(std::lround(((lon < 0 ? lon + 360 : lon) - 170) * 50)), 100 + 300 * k);
    for (double lat : {8.0, -8.0})
        for (int k = 0; k < 3; ++k) lines.AddCalibPoint(gkParallel, lat, 100 + 300 * k, int((10 - lat) * 50));
    bool valid = false;
    EXPECT_NEAR(lines.PixelToLong(750, 500, valid), -175, 1e-9);
    int x = 0, y = 0;
    // -179 is taken as 181: (181 - 170) × 50 = 550.
    ASSERT_TRUE(lines.LatLongToPixel(0, -179, x, y));
    EXPECT_EQ(x, 550);
    EXPECT_EQ(y, 500);
}

TEST(Calibration, WorldMapFromMinus180To180IsNotUnwrapped) {
    std::vector<TCalibPoint> points;
    // Nine longitudes from -180 to 180 times three latitudes, at 4 pixels a degree across the full
    // 1440 pixels.
    for (int lon = -180; lon <= 180; lon += 45)
        for (int lat : {-60, 0, 60}) points.push_back({double(lat), double(lon), (lon + 180) * 4, (90 - lat) * 4});
    TCalibration c = WithPoints(cmBiquadraticPn, points, 1440, 720);
    // A span from -180 to 180 is not unwrapped, so the two edges keep their own signs.
    EXPECT_FALSE(c.LongWrap().Active);
    bool valid = false;
    EXPECT_NEAR(c.PixelToLong(1440, 360, valid), 180, 1e-9);
    EXPECT_NEAR(c.PixelToLong(0, 360, valid), -180, 1e-9);
}

TEST(Calibration, PointsOnOneParallelOrMeridianGiveNoModel) {
    // Four points, all at 45 N.
    const std::vector<TCalibPoint> parallel = {{45, 10, 0, 500}, {45, 12, 300, 510}, {45, 14, 600, 490}, {45, 16, 900, 500}};
    std::vector<TCalibPoint> meridian;  // the same turned: all on 10° E
    // The same points turned: latitudes 40..46, all at 10 E, with X and Y swapped.
    for (const TCalibPoint& p : parallel) meridian.push_back({p.Long + 30, 10, p.Y, p.X});
    // std::as_const gives &meridian the same const pointer type as &parallel in the list.
    for (const std::vector<TCalibPoint>* points : {&parallel, &std::as_const(meridian)})
        for (TCalibModel model : {cmBiquadraticPn, cmMillerCylindrical, cmConicConformal}) {
            TCalibration c = WithPoints(model, *points);
            bool valid = true;
            c.PixelToLat(100, 100, valid);
            EXPECT_FALSE(valid) << CalibModelFileName(model);
            int x = 0, y = 0;
            EXPECT_FALSE(c.LatLongToPixel(45, 11, x, y)) << CalibModelFileName(model);
        }
}

// ------------------------------------------------------------ residuals

TEST(CalibrationResiduals, TheMistypedPointStandsOutLeftOut) {
    // Plate carrée, 100 pixels a degree; point 5 is clicked 6 pixels low.
    std::vector<TCalibPoint> points = GridPoints(12);
    // Point 5 is moved 6 pixels down.
    points[5].Y += 6;
    const TCalibration c = WithPoints(cmBiquadraticPn, points);
    const auto rows = PointResiduals(c);
    ASSERT_EQ(rows.size(), 12u);
    for (const TPointResidual& r : rows) {
        ASSERT_TRUE(r.Valid && r.LeaveOneOutValid) << r.Index;
        // Only point 5 is flagged as the worst.
        EXPECT_EQ(r.Worst, r.Index == 5) << r.Index;
    }
    // Fitted without it, the others put it back where it belongs: 6 pixels.
    EXPECT_NEAR(rows[5].LeaveOneOutPixels, 6, 0.1);
    EXPECT_GT(rows[5].Pixels, 3);
    // Its error is along the meridian: 0.01° of latitude a pixel.
    const TCalibPoint& p = points[5];
    // Metres are pixels times the length of 0.01° of latitude at the point, within 3 %.
    EXPECT_NEAR(rows[5].Metres, rows[5].Pixels * SphericalDistance(kEarthRadiusMetres, p.Lat, p.Long, p.Lat + 0.01, p.Long),
                rows[5].Metres * 0.03);
    EXPECT_GT(RmsPixels(rows), 1);

    TCalibration lines;
    lines.SetCalibModel(cmParabolicIp);
    // The line model yields no point rows.
    EXPECT_TRUE(PointResiduals(lines).empty());
    // Three points leave too few to fit without one.
    const auto three = PointResiduals(WithPoints(cmMillerCylindrical, {{50, 10, 0, 0}, {45, 10, 0, 500}, {45, 16, 600, 500}}));
    ASSERT_EQ(three.size(), 3u);
    // Leaving one of three points out leaves two, too few to fit.
    EXPECT_FALSE(three[0].LeaveOneOutValid);
}

TEST(CalibrationResiduals, PointListsThatFitNoModel) {
    const std::vector<TCalibPoint> good = {{47, 11, 0, 0}, {46, 12, 100, 100}, {45, 13, 300, 300}};
    EXPECT_EQ(CalibPointsProblem(good), "");
    struct Case {
        size_t Index;
        TCalibPoint Point;
        const char* Problem;
    };
    // Messages count points from 1. The cases are: a longitude out of range, a NaN latitude, a
    // repeated pixel and a repeated position. The last case, with a new pixel and a new position,
    // passes.
    for (const Case& c : {Case{2, {45, 180.5, 300, 300}, "point 3: the longitude is not within -180..180"},
                          Case{0, {NAN, 11, 0, 0}, "point 1: the latitude is not within -90..90"},
                          Case{2, {45, 13, 100, 100}, "points 2 and 3 lie at the same pixel"},
                          Case{2, {47, 11, 300, 300}, "points 1 and 3 have the same position"},
                          Case{2, {45, 11, 300, 300}, ""}}) {
        std::vector<TCalibPoint> points = good;
        points[c.Index] = c.Point;
        EXPECT_EQ(CalibPointsProblem(points), c.Problem);
    }
    // Points with one latitude cannot fit the latitude.
    EXPECT_EQ(CalibPointsProblem({{47, 11, 0, 0}, {47, 12, 10, 0}, {47, 13, 20, 0}}),
              "all points lie on one parallel: the latitude cannot be fitted");
    EXPECT_EQ(CalibPointsProblem({good[0], good[1]}), "a calibration needs at least three points");
}

// ------------------------------------------------ outside reference maps

std::filesystem::path ProjFolder() {
    // The environment variable is used only when set and non-empty.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return std::filesystem::path(env) / "proj";
    return std::filesystem::path(VELMORA_SHARED_DATA) / "proj";
}

// A check point: its position and where the projection puts it, unrounded.
struct TCheckPoint {
    double Lat = 0, Long = 0, X = 0, Y = 0;
};

// Rows of id, lat, lon, x, y, x_exact, y_exact.
void ReadPoints(const std::filesystem::path& file, std::vector<TCalibPoint>& points,
                std::vector<TCheckPoint>* exact = nullptr) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int id = 0;
        TCalibPoint p;
        TCheckPoint e;
        // Rows with fewer than seven numbers are skipped. X and Y are read as the calibration
        // point's rounded pixel, while the last two columns are kept unrounded.
        if (!(fields >> id >> p.Lat >> p.Long >> p.X >> p.Y >> e.X >> e.Y)) continue;
        points.push_back(p);
        if (exact) exact->push_back({p.Lat, p.Long, e.X, e.Y});
    }
}

// Errors over the check points: distance of the position converted to the
// image from where the projection puts it (unrounded: the calibration
// points carry the rounding of clicked pixels), degrees of that place
// converted back.
struct TResiduals {
    double Pixels = 0;   // largest distance of the check point's pixel from the converted position
    double Rms = 0;      // root mean square of those distances
    double Degrees = 0;  // largest error of pixel-to-position, in degrees
};

double LongDifference(double a, double b) {
    // Shortest way around the circle. Example: 179 and -179 give fmod(358, 360) = 358 and min(358,
    // 2) = 2.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TResiduals Check(TCalibration& c, const std::vector<TCheckPoint>& check) {
    TResiduals r;
    for (const TCheckPoint& p : check) {
        double x = 0, y = 0;
        // A failed conversion counts as an infinite distance, so it breaks any limit.
        const double d = c.LatLongToImage(p.Lat, p.Long, x, y) ? std::hypot(x - p.X, y - p.Y)
                                                               : std::numeric_limits<double>::infinity();
        r.Pixels = std::max(r.Pixels, d);
        // Sums squared distances divided by the count, so the square root below gives the RMS.
        r.Rms += d * d / double(check.size());
        bool v1 = false, v2 = false;
        const double lat = c.PixelToLat(p.X, p.Y, v1), lon = c.PixelToLong(p.X, p.Y, v2);
        // A failed back-conversion counts as 360 degrees.
        r.Degrees = std::max({r.Degrees, v1 ? std::fabs(lat - p.Lat) : 360, v2 ? LongDifference(lon, p.Long) : 360});
    }
    r.Rms = std::sqrt(r.Rms);
    return r;
}

// One map of the accuracy table: its calibration and check points, its
// image size and the model meant for it with that model's limit.
struct TTestMap {
    std::string Name;
    std::vector<TCalibPoint> Calibration;
    std::vector<TCheckPoint> Check;
    int Width = 0, Height = 0;
    TCalibModel Model = cmBiquadraticPn;
    double MaxPixels = 1;
};

// Prints every point model's maximum and RMS error on the map and checks
// the meant model against its limit.
void CheckMap(const TTestMap& map) {
    // Built with the map's own model, then refitted under each model in turn.
    TCalibration c = WithPoints(map.Model, map.Calibration, map.Width, map.Height);
    for (TCalibModel model : {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical}) {
        c.SetCalibModel(model);
        const TResiduals r = Check(c, map.Check);
        std::printf("%-26s %5d x %-5d %-18s max %10.3f px  rms %10.3f px  back %.6f deg%s\n", map.Name.c_str(),
                    map.Width, map.Height, CalibModelFileName(model), r.Pixels, r.Rms, r.Degrees,
                    model == map.Model ? "  *" : "");
        // Only the map's own model is checked; the others are only printed.
        if (model != map.Model) continue;
        EXPECT_LE(r.Pixels, map.MaxPixels) << map.Name << ' ' << map.Width << 'x' << map.Height;
        // Back from the pixel: within the same pixels' worth of degrees.
        const auto corners = ContinuousCorners(c.Data().Corners);
        // Degrees per pixel from the longitude span between corners 0 and 3 over the width.
        const double degreesPerPixel = std::fabs(corners[3].Long - corners[0].Long) / map.Width;
        // Example: MaxPixels 1 allows 1.5 × 1.5 = 2.25 pixels' worth of degrees.
        EXPECT_LE(r.Degrees, (map.MaxPixels + 0.5) * degreesPerPixel * 1.5) << map.Name;
    }
}

TEST(CalibrationAccuracy, ModelsReproduceProjectedMaps) {
    const auto folder = ProjFolder();
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "sample folder absent: " << folder;
    // The conic model's latitude is linear in the distance from the apex,
    // which only approximates the Lambert projection: about two pixels of
    // systematic error over that map.
    const TTestMap maps[] = {{"lcc_europe", {}, {}, 1461, 1922, cmConicConformal, 2},
                             {"miller_world", {}, {}, 2000, 1467, cmMillerCylindrical, 1},
                             {"equirect_europe", {}, {}, 2000, 1500, cmBiquadraticPn, 1}};
    std::printf("map                        image         model              (* the map's own)\n");
    // Each map is taken by value, so its copy is filled and resized without touching the table.
    for (TTestMap map : maps) {
        std::vector<TCalibPoint> rounded;
        // The calibration file's last two columns go into points that are not kept.
        ReadPoints(folder / (map.Name + "_calibration.tsv"), map.Calibration);
        // The check file's rounded pixels are discarded; only the unrounded ones are kept.
        ReadPoints(folder / (map.Name + "_check.tsv"), rounded, &map.Check);
        ASSERT_EQ(map.Calibration.size(), 20u) << map.Name;
        ASSERT_EQ(map.Check.size(), 20u) << map.Name;
        // The stated image size does not change where the points are: the
        // conic search must not depend on it.
        const int w = map.Width, h = map.Height;
        // The exact size, ±5 pixels and ±1 %.
        const int sizes[][2] = {{w, h},
                                {w + 5, h + 5},
                                {w - 5, h - 5},
                                {int(std::lround(w * 1.01)), int(std::lround(h * 1.01))},
                                {int(std::lround(w * 0.99)), int(std::lround(h * 0.99))}};
        for (const auto& size : sizes) {
            map.Width = size[0];
            map.Height = size[1];
            CheckMap(map);
        }
    }
}

TEST(Calibration, ConicFitIgnoresImageSizeAndPointOrder) {
    const auto folder = ProjFolder();
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "sample folder absent: " << folder;
    std::vector<TCalibPoint> points;
    ReadPoints(folder / "lcc_europe_calibration.tsv", points);
    ASSERT_EQ(points.size(), 20u);
    const TConicParams first = WithPoints(cmConicConformal, points, 1461, 1922).Conic();
    // The points in reverse order.
    std::vector<TCalibPoint> reversed(points.rbegin(), points.rend());
    // {0, 0} means no image size at all.
    for (const auto& size : {std::array<int, 2>{1461, 1922}, {1300, 1700}, {1466, 1917}, {4000, 4000}, {0, 0}}) {
        const TConicParams other = WithPoints(cmConicConformal, reversed, size[0], size[1]).Conic();
        EXPECT_NEAR(other.X0, first.X0, 1e-3) << size[0];
        EXPECT_NEAR(other.Y0, first.Y0, 1e-3) << size[0];
        EXPECT_NEAR(other.Kr, first.Kr, 1e-9) << size[0];
    }
}

// ------------------------------------------------- maps made with PROJ

// Positions projected by PROJ's `proj` program; false when it is missing
// or fails.
bool HaveProj() {
    // system returns 0 only when `command -v proj` finds the program.
    return std::system("command -v proj > /dev/null 2>&1") == 0;
}

bool Project(const std::string& definition, const std::vector<TLatLong>& positions,
             std::vector<std::array<double, 2>>& metres) {
    // The folder is named after the process id, so concurrent runs do not share files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("velmora-proj-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder);
    const std::filesystem::path in = folder / "in.txt", out = folder / "out.txt";
    {
        std::ofstream file(in);
        file.precision(12);
        // proj reads longitude before latitude.
        for (const TLatLong& p : positions) file << p.Long << ' ' << p.Lat << '\n';
    }
    // "-f %.6f" prints six decimals; the paths are single-quoted for the shell.
    const std::string command = "proj -f %.6f " + definition + " < '" + in.string() + "' > '" + out.string() + "'";
    const bool ran = std::system(command.c_str()) == 0;
    metres.clear();
    std::ifstream file(out);
    double e = 0, n = 0;
    while (ran && file >> e >> n) metres.push_back({e, n});
    std::filesystem::remove_all(folder);
    // Success needs one output pair for each input position.
    return ran && metres.size() == positions.size();
}

// A map image of the area from `north`/`west` to `south`/`east` (east may
// lie beyond 180) in the projection `definition`, `metresPerPixel` a pixel:
// 20 calibration points on a 5 x 4 grid of the area and 20 check points
// between them, all given with longitudes in -180..180 as users give them.
bool ProjMap(TTestMap& map, const std::string& definition, double north, double south, double west, double east,
             double metresPerPixel) {
    // Folds longitudes beyond 180 back into -180..180.
    auto normal = [](double lon) { return lon > 180 ? lon - 360 : lon; };
    std::vector<TLatLong> positions;
    // A 4 x 5 grid of calibration positions.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 5; ++k)
            positions.push_back({north + (south - north) * i / 3, normal(west + (east - west) * k / 4)});
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 5; ++k)  // inside the cells, and near the edges
            positions.push_back({north + (south - north) * (0.02 + 0.32 * i) + 0.01 * k,
                                 normal(west + (east - west) * (0.03 + 0.235 * k) - 0.02 * i)});
    // The first 40 positions become points; the rest only set the extent.
    const size_t points = positions.size();
    // 21 positions along each of the north and south edges, then 21 along each of the west and
    // east edges.
    for (int k = 0; k <= 20; ++k)  // the area's edges, for the image's extent
        for (double lat : {north, south}) positions.push_back({lat, normal(west + (east - west) * k / 20)});
    for (int k = 0; k <= 20; ++k)
        for (double lon : {west, east}) positions.push_back({north + (south - north) * k / 20, normal(lon)});
    std::vector<std::array<double, 2>> metres;
    if (!Project(definition, positions, metres)) return false;
    double minE = metres[0][0], maxE = minE, minN = metres[0][1], maxN = minN;
    for (const auto& m : metres) {
        minE = std::min(minE, m[0]);
        maxE = std::max(maxE, m[0]);
        minN = std::min(minN, m[1]);
        maxN = std::max(maxN, m[1]);
    }
    // +1 makes the far edge a pixel of its own. Example: 3,500,000 m at 3500 m a pixel gives 1001
    // pixels.
    map.Width = int(std::ceil((maxE - minE) / metresPerPixel)) + 1;
    map.Height = int(std::ceil((maxN - minN) / metresPerPixel)) + 1;
    map.Calibration.clear();
    map.Check.clear();
    for (size_t i = 0; i < points; ++i) {
        // Northing grows upward but pixels grow downward, so y is measured from maxN.
        const double x = (metres[i][0] - minE) / metresPerPixel, y = (maxN - metres[i][1]) / metresPerPixel;
        // The first 20 become calibration points with rounded pixels; the check points keep their
        // exact pixels.
        if (i < 20)
            map.Calibration.push_back({positions[i].Lat, positions[i].Long, int(std::lround(x)), int(std::lround(y))});
        else
            map.Check.push_back({positions[i].Lat, positions[i].Long, x, y});
    }
    return true;
}

TEST(CalibrationAccuracy, MapsMadeWithProjAcross180AndInTheSouth) {
    if (!HaveProj())
        GTEST_SKIP() << "PROJ's \"proj\" program is not installed (Debian package proj-bin): no maps to check";
    struct TDefinition {
        const char* Name;
        const char* Proj;
        double North, South, West, East, MetresPerPixel;
        TCalibModel Model;
        double MaxPixels;
    };
    const TDefinition definitions[] = {
        // Fiji to the Cook Islands, across 180°.
        {"miller_pacific", "+proj=mill +lon_0=180 +R=6378137 +x_0=0 +y_0=0 +units=m +no_defs", 5, -45, 150, 210,
         3500, cmMillerCylindrical, 1},
        // Chukotka and the Aleutians, across 180°.
        {"platecarree_bering", "+proj=eqc +lat_ts=0 +lon_0=180 +R=6378137 +units=m +no_defs", 72, 48, 160, 200, 1500,
         cmBiquadraticPn, 1},
        // South-east Australia with a false origin.
        {"lcc_south_false_origin",
         "+proj=lcc +lat_1=-36 +lat_2=-38 +lat_0=-37 +lon_0=145 +x_0=2500000 +y_0=2500000 +ellps=WGS84 +units=m "
         "+no_defs",
         -28, -44, 136, 154, 1000, cmConicConformal, 2},
    };
    for (const TDefinition& d : definitions) {
        TTestMap map;
        map.Name = d.Name;
        map.Model = d.Model;
        map.MaxPixels = d.MaxPixels;
        ASSERT_TRUE(ProjMap(map, d.Proj, d.North, d.South, d.West, d.East, d.MetresPerPixel)) << d.Name;
        const int w = map.Width, h = map.Height;
        // Three sizes: the exact one, wider and lower, and 1 % wider and 1 % lower.
        for (const auto& size : {std::array<int, 2>{w, h}, std::array<int, 2>{w + 5, h - 5},
                                 std::array<int, 2>{int(std::lround(w * 1.01)), int(std::lround(h * 0.99))}}) {
            map.Width = size[0];
            map.Height = size[1];
            CheckMap(map);
        }
    }
}

}  // namespace
