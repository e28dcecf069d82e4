/*
 * Fits and applies the map calibration models: a biquadratic polynomial, a conic model with an
 * apex, Miller cylindrical, and a parabolic interpolation over digitized graticule lines. Points
 * and lines are kept in data_, counts clamped to its fixed arrays. Most edits refit, recompute the
 * corners and resolution, then call OnChanged; conversions read only the fitted parameters of
 * model_. Longitudes are unwrapped through a TLongWrap decided from the samples, so maps across
 * 180° fit continuously, and are reported back into -180..180. Degenerate or unusable fits store
 * NaN, which the conversions report as invalid.
 */
#include "Calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KVL_Math2.h"

namespace velmora {

namespace {

constexpr double kRad = M_PI / 180;
// Larger than any real distance, so the first offer always becomes First.
constexpr double kNoDistance = 1e20;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pixels round half to even; results beyond the pixel range are no pixels.
bool RoundPixel(double v, int& out) {
    // Under the default rounding mode nearbyint rounds 2.5 to 2 and 3.5 to 4. The 2e9 bound keeps
    // the cast to int in range.
    if (!std::isfinite(v) || std::fabs(v) > 2e9) return false;
    out = static_cast<int>(std::nearbyint(v));
    return true;
}

// Miller's y = ln tan(π/4 + 0.4 φ), which is 0 at the equator.
double MillerY(double latDegrees) {
    return std::log(std::tan(M_PI / 4 + 0.4 * latDegrees * kRad));
}

// The two candidates nearest by some distance: a later one displaces an
// earlier one only when strictly nearer.
template <class T>
struct TNearestTwo {
    const T* First = nullptr;
    const T* Second = nullptr;
    double D1 = kNoDistance, D2 = kNoDistance;
    // An offer equal to D1 does not displace First; it can still become Second if it is below D2.
    void Offer(const T& item, double d) {
        if (d < D1) {
            Second = First;
            D2 = D1;
            First = &item;
            D1 = d;
        } else if (d < D2) {
            Second = &item;
            D2 = d;
        }
    }
    bool Complete() const { return First != nullptr && Second != nullptr; }
};

// Points of the conic fit: pixel, latitude and unwrapped longitude.
struct TConicPoint {
    double X, Y, Lat, Long;
};

// The conic model for one apex: latitude linear in the distance, longitude
// linear in the angle. Returns the mean squared error (e_lat² + e_lon²), or
// infinity when the apex leaves fewer than two points off its horizontal
// line, which cannot fit the longitude. `scratch` keeps the distances and
// angles between the fit and the error sums.
double ConicAtApex(const std::vector<TConicPoint>& points, double x0, double y0, TConicParams& c,
                   std::vector<double>& scratch) {
    // Points on the apex's horizontal line have no defined angle and only enter the latitude fit.
    // Both error sums are divided by all n points.
    const size_t n = points.size();
    scratch.resize(2 * n);
    TCurveFit latFit, lonFit;
    for (size_t i = 0; i < n; ++i) {
        const TConicPoint& p = points[i];
        scratch[i] = std::hypot(p.X - x0, p.Y - y0);
        latFit.Add(scratch[i], p.Lat);
        if (p.Y != y0) {
            scratch[n + i] = std::atan((p.X - x0) / (p.Y - y0));
            lonFit.Add(scratch[n + i], p.Long);
        }
    }
    // An infinite error never beats bestError, so this apex is never chosen.
    if (lonFit.Count() < 2) return std::numeric_limits<double>::infinity();
    c = {x0, y0, 0, 0, 0, 0};
    double r2 = 0;
    latFit.CalcLinFit(c.Kr, c.Cr, r2);
    lonFit.CalcLinFit(c.Ka, c.Ca, r2);
    double latSq = 0, lonSq = 0;
    for (size_t i = 0; i < n; ++i) {
        const TConicPoint& p = points[i];
        const double dl = scratch[i] * c.Kr + c.Cr - p.Lat;
        latSq += dl * dl;
        if (p.Y != y0) {
            const double da = scratch[n + i] * c.Ka + c.Ca - p.Long;
            lonSq += da * da;
        }
    }
    return latSq / double(n) + lonSq / double(n);
}

// Where the apex should be, from the points alone: parallels are circles
// round it and meridians lines through it, so the lines through each point
// along the latitude's gradient and across the longitude's gradient (of a
// quadratic fit) meet there. Their least-squares intersection; false when
// they are (nearly) parallel, as on a cylindrical map.
bool EstimateConicApex(const std::vector<TConicPoint>& points, double& x0, double& y0) {
    // The quadratic surface has six coefficients, so fewer points cannot determine it.
    if (points.size() < 6) return false;
    std::vector<std::vector<double>> rows;
    std::vector<double> lat, lon;
    for (const TConicPoint& p : points) {
        rows.push_back({1, p.X, p.Y, p.X * p.X, p.X * p.Y, p.Y * p.Y});
        lat.push_back(p.Lat);
        lon.push_back(p.Long);
    }
    std::vector<double> a, b;
    if (!SolveLeastSquares(rows, lat, a) || !SolveLeastSquares(rows, lon, b)) return false;
    double sxx = 0, sxy = 0, syy = 0, bx = 0, by = 0;
    // Each line is kept as a unit normal n and offset d = n·p; the sums build the 2 x 2 normal
    // equations minimising Σ(n·q − d)² over the apex q. A zero or non-finite gradient contributes
    // no line.
    auto addLine = [&](const TConicPoint& p, double nx, double ny) {
        const double len = std::hypot(nx, ny);
        if (!(len > 0) || !std::isfinite(len)) return;
        nx /= len;
        ny /= len;
        sxx += nx * nx;
        sxy += nx * ny;
        syy += ny * ny;
        const double d = nx * p.X + ny * p.Y;
        bx += nx * d;
        by += ny * d;
    };
    for (const TConicPoint& p : points) {
        // Partial derivatives of the two fitted quadratics at this point.
        const double latX = a[1] + 2 * a[3] * p.X + a[4] * p.Y, latY = a[2] + a[4] * p.X + 2 * a[5] * p.Y;
        const double lonX = b[1] + 2 * b[3] * p.X + b[4] * p.Y, lonY = b[2] + b[4] * p.X + 2 * b[5] * p.Y;
        // The normal (−latY, latX) is perpendicular to the latitude gradient, so the line runs
        // along it; the meridian's normal is the longitude gradient itself.
        addLine(p, -latY, latX);  // the line along the latitude's gradient
        addLine(p, lonX, lonY);   // the meridian, across the longitude's gradient
    }
    const double det = sxx * syy - sxy * sxy, trace = sxx + syy;
    // Comparing det with trace² makes the test independent of scale; nearly parallel lines drive
    // det toward 0.
    if (!(det > 1e-9 * trace * trace)) return false;
    // Cramer's rule on the 2 x 2 system.
    x0 = (syy * bx - sxy * by) / det;
    y0 = (sxx * by - sxy * bx) / det;
    return std::isfinite(x0) && std::isfinite(y0);
}

// Beyond this distance from the image the apex search has run off: the
// points lie on a cylindrical rather than a conic map.
constexpr double kFarthestApex = 1e9;

}  // namespace

// Maps lon into [Centre − 180, Centre + 180): with Centre 180, −170 becomes −170 − 360·floor(−170
// / 360) = 190.
double TLongWrap::Unwrap(double lon) const {
    if (!Active) return lon;
    return lon - 360 * std::floor((lon - (Centre - 180)) / 360);
}

// Brings values back into [−180, 180): 190 − 360·floor(370 / 360) = −170.
double TLongWrap::Report(double lon) const {
    if (!Active || !std::isfinite(lon)) return lon;
    return lon - 360 * std::floor((lon + 180) / 360);
}

// Fewer than two samples, or any non-finite longitude, gives an inactive wrap.
TLongWrap DecideLongWrap(const std::vector<std::array<double, 3>>& samples) {
    if (samples.size() < 2) return {};
    double lo = samples[0][0], hi = lo;
    for (const auto& s : samples) {
        if (!std::isfinite(s[0])) return {};
        lo = std::min(lo, s[0]);
        hi = std::max(hi, s[0]);
    }
    const bool beyond = lo < -180 || hi > 180;
    // A span of at most 180° needs no circle analysis: the values are wrapped, centred on their
    // midpoint, only when they leave [−180, 180].
    if (hi - lo <= 180) return beyond ? TLongWrap{true, (lo + hi) / 2} : TLongWrap{};
    // The widest empty arc of the circle is where the map is not: the map
    // is centred on the rest.
    std::vector<double> around;
    // Each longitude is reduced to [0, 360) before sorting.
    for (const auto& s : samples) around.push_back(s[0] - 360 * std::floor(s[0] / 360));
    std::sort(around.begin(), around.end());
    // The first candidate gap is the one across 0°/360°, from the last value round to the first.
    double gap = around.front() + 360 - around.back(), start = around.front(), end = around.back();
    for (size_t i = 1; i < around.size(); ++i)
        if (around[i] - around[i - 1] > gap) {
            gap = around[i] - around[i - 1];
            start = around[i];
            end = around[i - 1] + 360;
        }
    const TLongWrap candidate{true, (start + end) / 2};
    // Raw values 170, −170 and 175 give around = {170, 175, 190}: the largest gap is 340, so the
    // occupied arc is 20, narrower than the raw span of 345, and the plane test below decides.
    if (360 - gap >= hi - lo && !beyond) return {};
    // Longitudes must vary smoothly over the image: a plane through them
    // decides between the raw and the unwrapped values (a world map from
    // -180 to 180 stays raw).
    auto misfit = [&](const TLongWrap& wrap) {
        std::vector<std::vector<double>> rows;
        std::vector<double> values, k;
        for (const auto& s : samples) {
            rows.push_back({1, s[1], s[2]});
            values.push_back(wrap.Unwrap(s[0]));
        }
        if (!SolveLeastSquares(rows, values, k)) return std::numeric_limits<double>::infinity();
        double sum = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const double d = k[0] + k[1] * rows[i][1] + k[2] * rows[i][2] - values[i];
            sum += d * d;
        }
        return sum;
    };
    // The unwrapped values are taken only when their plane fits strictly better than the raw ones.
    if (misfit(candidate) < misfit(TLongWrap{})) return candidate;
    return beyond ? TLongWrap{true, (lo + hi) / 2} : TLongWrap{};
}

namespace {

// East corners west of the west ones, more than half the world apart: the
// map runs across 180° (a mirrored listing of corners stays as it is).
bool CornersCross180(const std::array<TLatLong, 4>& c) {
    // Corners are in the order top-left, bottom-left, bottom-right, top-right. West longitudes 170
    // and east ones −170 give −340 < 340 with a span of 340, so the map crosses 180°.
    const double lo = std::min({c[0].Long, c[1].Long, c[2].Long, c[3].Long});
    const double hi = std::max({c[0].Long, c[1].Long, c[2].Long, c[3].Long});
    return c[2].Long + c[3].Long < c[0].Long + c[1].Long && hi - lo > 180;
}

}  // namespace

std::array<TLatLong, 4> ContinuousCorners(const std::array<TLatLong, 4>& corners) {
    std::array<TLatLong, 4> c = corners;
    const double west = std::min(c[0].Long, c[1].Long);
    if (!CornersCross180(c)) return c;
    // An east corner at or west of the western edge moves 360° east: −170 becomes 190.
    for (size_t i : {size_t(2), size_t(3)})
        if (c[i].Long <= west) c[i].Long += 360;
    return c;
}

// The same shift as ContinuousCorners, for a single longitude.
double LongNearCorners(const std::array<TLatLong, 4>& corners, double lon) {
    if (!CornersCross180(corners)) return lon;
    const double west = std::min(corners[0].Long, corners[1].Long);
    return lon < west ? lon + 360 : lon;
}

const char* CalibModelFileName(TCalibModel model) {
    switch (model) {
        case cmParabolicIp: return "parabolicip";
        case cmBiquadraticPn: return "biquadraticpn";
        case cmConicConformal: return "conicconformal";
        case cmMillerCylindrical: return "millercylindrical";
    }
    // A value outside the four models gives an empty name.
    return "";
}

TCalibration::TCalibration(std::string componentName) : name_(std::move(componentName)) {
    // Four coefficient vectors of six terms: two map pixels to latitude and longitude, two map
    // back.
    for (auto& v : biquad_) v.assign(6, 0.0);
}

void TCalibration::Raise(const char* text) const {
    throw EKVLGeoMapError("Component \"" + name_ + "\": " + text);
}

void TCalibration::Changed() {
    if (OnChanged) OnChanged();
}

// Counts are clamped so that every later loop indexes the fixed arrays within bounds; a negative
// count becomes 0.
void TCalibration::Assign(const TCalibData& data, TCalibModel model) {
    data_ = data;
    model_ = model;
    data_.NumCalPoints = std::clamp(data_.NumCalPoints, 0, kMaxCalPoints);
    data_.NumGratLines = std::clamp(data_.NumGratLines, 0, kMaxGratLines);
    for (TGratLine& line : data_.GratLines) line.NumPoints = std::clamp(line.NumPoints, 0, kMaxGratLinePoints);
}

// Every model is refitted, but the corners and resolution stay as they came in with data.
void TCalibration::SetData(const TCalibData& data, TCalibModel model) {
    Assign(data, model);
    FitAll();
    Changed();
}

// Fits only the chosen model, without recomputing corners or notifying listeners.
void TCalibration::TrialFit(const TCalibData& data, TCalibModel model) {
    Assign(data, model);
    if (model_ == cmParabolicIp)
        BuildGraticuleMatrix();
    else
        FitCurrentModel();
}

void TCalibration::SetNames(std::string mapName, std::string caption) {
    data_.MapName = std::move(mapName);
    data_.Caption = std::move(caption);
}

void TCalibration::SetImageSize(int width, int height) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void TCalibration::SetCalibModel(TCalibModel model) {
    model_ = model;
    RecalcCalibration();
}

// ------------------------------------------------------------------ fits

bool TCalibration::BuildGraticuleMatrix() {
    // lineWrap_ is decided from every meridian point before any fit, so meridian values are
    // unwrapped consistently. A line needs three points for a parabola; parallels fit y as a
    // function of x, meridians x as a function of y.
    parabolas_.clear();
    // Meridians decide the longitude handling of the digitized lines.
    std::vector<std::array<double, 3>> samples;
    for (int i = 0; i < data_.NumGratLines; ++i) {
        const TGratLine& line = data_.GratLines[static_cast<size_t>(i)];
        if (line.Kind != gkMeridian) continue;
        for (int k = 0; k < line.NumPoints; ++k)
            samples.push_back({line.Value, double(line.Points[static_cast<size_t>(k)].X),
                               double(line.Points[static_cast<size_t>(k)].Y)});
    }
    lineWrap_ = DecideLongWrap(samples);
    int parallels = 0, meridians = 0;
    for (int i = 0; i < data_.NumGratLines; ++i) {
        const TGratLine& line = data_.GratLines[static_cast<size_t>(i)];
        if (line.NumPoints < 3) continue;
        TCurveFit fit;
        for (int k = 0; k < line.NumPoints; ++k) {
            const TPixel& p = line.Points[static_cast<size_t>(k)];
            if (line.Kind == gkParallel)
                fit.Add(p.X, p.Y);
            else
                fit.Add(p.Y, p.X);
        }
        TParabola row;
        row.Kind = line.Kind;
        row.Value = line.Kind == gkMeridian ? lineWrap_.Unwrap(line.Value) : line.Value;
        double r2 = 0;
        fit.CalcParabolFit(row.A0, row.A1, row.A2, r2);
        parabolas_.push_back(row);
        ++(line.Kind == gkParallel ? parallels : meridians);
    }
    // Interpolation needs two parallels and two meridians; without them the table holds one
    // default row and the conversions for this model report invalid.
    tableUsable_ = parallels >= 2 && meridians >= 2;
    if (!tableUsable_) parabolas_.assign(1, TParabola{});
    return tableUsable_;
}

void TCalibration::DecidePointWrap() {
    std::vector<std::array<double, 3>> samples;
    for (int i = 0; i < data_.NumCalPoints; ++i) {
        const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
        samples.push_back({p.Long, double(p.X), double(p.Y)});
    }
    pointWrap_ = DecideLongWrap(samples);
}

// Points that all share one latitude or one longitude determine no model:
// every fit would be a guess.
bool TCalibration::PointsDegenerate() const {
    const int n = data_.NumCalPoints;
    if (n < 2) return false;
    bool sameLat = true, sameLong = true;
    for (int i = 1; i < n; ++i) {
        sameLat = sameLat && data_.CalPoints[static_cast<size_t>(i)].Lat == data_.CalPoints[0].Lat;
        sameLong = sameLong && data_.CalPoints[static_cast<size_t>(i)].Long == data_.CalPoints[0].Long;
    }
    return sameLat || sameLong;
}

// No points leaves all coefficients zero; degenerate points fill them with NaN so every conversion
// reports invalid. The two forward fits use pixel terms, the two inverse fits latitude and
// longitude terms, with longitudes unwrapped by pointWrap_.
void TCalibration::FitBiquadratic() {
    for (auto& v : biquad_) v.assign(6, 0.0);
    const int n = data_.NumCalPoints;
    if (n == 0) return;
    if (PointsDegenerate()) {
        for (auto& v : biquad_) v.assign(6, kNaN);
        return;
    }
    std::vector<std::vector<double>> forward, inverse;
    std::vector<double> lat, lon, xs, ys;
    for (int i = 0; i < n; ++i) {
        const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
        const double x = p.X, y = p.Y, pLong = pointWrap_.Unwrap(p.Long);
        forward.push_back({1, x, y, x * x, x * y, y * y});
        inverse.push_back({1, p.Lat, pLong, p.Lat * p.Lat, p.Lat * pLong, pLong * pLong});
        lat.push_back(p.Lat);
        lon.push_back(pLong);
        xs.push_back(x);
        ys.push_back(y);
    }
    // A solution that fails leaves its vector zero.
    SolveLeastSquares(forward, lat, biquad_[0]);
    SolveLeastSquares(forward, lon, biquad_[1]);
    SolveLeastSquares(inverse, xs, biquad_[2]);
    SolveLeastSquares(inverse, ys, biquad_[3]);
}

void TCalibration::FitConic() {
    const int n = data_.NumCalPoints;
    // With fewer than three points the previous conic_ stays as it is.
    if (n < 3) return;
    if (PointsDegenerate()) {
        conic_ = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
        return;
    }
    std::vector<TConicPoint> points;
    for (int i = 0; i < n; ++i) {
        const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
        points.push_back({double(p.X), double(p.Y), p.Lat, pointWrap_.Unwrap(p.Long)});
    }
    // An apex is accepted only if its error is below 1e10. best starts from the old parameters but
    // is used only once found is set.
    double bestError = 1e10;
    TConicParams best = conic_;
    bool found = false;
    std::vector<double> scratch;
    auto evaluate = [&](double x0, double y0) {
        TConicParams c;
        const double error = ConicAtApex(points, x0, y0, c, scratch);
        if (error < bestError) {
            bestError = error;
            best = c;
            found = true;
        }
    };
    // Steps halving from `step` to one pixel, a 5 x 5 grid round the best
    // apex so far.
    auto gridSearch = [&](double cx, double cy, double step) {
        for (; step >= 1; step /= 2) {
            for (int i = -2; i <= 2; ++i)
                for (int j = -2; j <= 2; ++j) evaluate(cx + step * i, cy + step * j);
            if (found) {
                cx = std::nearbyint(best.X0);
                cy = std::nearbyint(best.Y0);
            }
        }
    };
    double ex = 0, ey = 0;
    if (EstimateConicApex(points, ex, ey)) {
        // The grid spans the distance to the points, so that a rough
        // estimate is still inside it; nothing depends on the image size.
        double mx = 0, my = 0;
        for (const TConicPoint& p : points) {
            mx += p.X / n;
            my += p.Y / n;
        }
        // The reach is at least one pixel, so the start step is never below 1.
        const double reach = std::max(std::hypot(ex - mx, ey - my), 1.0);
        gridSearch(ex, ey, std::exp2(std::ceil(std::log2(reach / 2))));
        // Pattern search below the pixel: the best neighbour becomes the
        // centre and the step grows, so that a long valley is followed
        // quickly; without a better neighbour the step shrinks.
        double step = 1;
        // Runs at most 5000 rounds and stops once the step falls below 1e-4.
        for (int round = 0; found && step >= 1e-4 && round < 5000; ++round) {
            const double cx = best.X0, cy = best.Y0, before = bestError;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    if (i != 0 || j != 0) evaluate(cx + step * i, cy + step * j);
            // A better neighbour doubles the step; no improvement divides it by 4.
            step = bestError < before ? step * 2 : step / 4;
        }
    }
    // Without an estimate, or when no apex beat the cap, the search starts at the image centre
    // with a step of 1e6, which halves to 1 over 20 rounds.
    if (!found) gridSearch(width_ / 2, height_ / 2, 1000000);
    // The apex is rejected when it ran off past kFarthestApex or when a slope is zero, which
    // Project and the conversions could not invert.
    const bool usable = found && std::isfinite(bestError) && std::fabs(best.X0) < kFarthestApex &&
                        std::fabs(best.Y0) < kFarthestApex && best.Kr != 0 && best.Ka != 0;
    conic_ = usable ? best : TConicParams{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
}

// x is fitted linearly in the unwrapped longitude in radians and y linearly in MillerY(latitude),
// giving the scales Sx, Sy and the offsets X0, Y0.
void TCalibration::FitMiller() {
    const int n = data_.NumCalPoints;
    if (n < 3) return;
    if (PointsDegenerate()) {
        miller_ = {kNaN, kNaN, kNaN, kNaN};
        return;
    }
    TCurveFit xFit, yFit;
    for (int i = 0; i < n; ++i) {
        const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
        xFit.Add(pointWrap_.Unwrap(p.Long) * kRad, p.X);
        yFit.Add(MillerY(p.Lat), p.Y);
    }
    double r2 = 0;
    xFit.CalcLinFit(miller_.Sx, miller_.X0, r2);
    yFit.CalcLinFit(miller_.Sy, miller_.Y0, r2);
}

void TCalibration::FitCurrentModel() {
    // The wrap is decided first because every point fit reads pointWrap_.
    DecidePointWrap();
    switch (model_) {
        case cmBiquadraticPn: FitBiquadratic(); break;
        case cmConicConformal: FitConic(); break;
        case cmMillerCylindrical: FitMiller(); break;
        // The parabolic table is built only by BuildGraticuleMatrix.
        case cmParabolicIp: break;
    }
}

void TCalibration::FitAll() {
    DecidePointWrap();
    BuildGraticuleMatrix();
    FitBiquadratic();
    FitConic();
    FitMiller();
}

void TCalibration::RecalcCalibration() {
    FitAll();
    CalcMapCorners();
    Changed();
}

// Empties points and lines and resets the table to the single default row of an unusable build.
void TCalibration::ClearCalibration() {
    data_.NumGratLines = 0;
    for (TGratLine& line : data_.GratLines) line.NumPoints = 0;
    data_.Corners = {};
    parabolas_.assign(1, TParabola{});
    tableUsable_ = false;
    data_.CalPoints = {};
    data_.NumCalPoints = 0;
    for (auto& v : biquad_) v.assign(6, 0.0);
    pointWrap_ = lineWrap_ = {};
    Changed();
}

// ----------------------------------------------------------- conversions

double TCalibration::PixelToLat(double x, double y, bool& valid) const {
    return Checked(PixelToAxis(0, x, y), valid);
}

double TCalibration::PixelToLong(double x, double y, bool& valid) const {
    // Report changes the value only when the wrap returned by LongWrap() is active.
    return Checked(LongWrap().Report(PixelToAxis(1, x, y)), valid);
}

// Invalid values come back as 0 with valid false.
double TCalibration::Checked(double value, bool& valid) {
    valid = std::isfinite(value);
    return valid ? value : 0;
}

// Latitude (axis 0) or longitude (axis 1) of a pixel; NaN when invalid.
double TCalibration::PixelToAxis(int axis, double x, double y) const {
    switch (model_) {
        case cmBiquadraticPn: {
            const auto& a = biquad_[static_cast<size_t>(axis)];
            return a[0] + a[1] * x + a[2] * y + a[3] * x * x + a[4] * x * y + a[5] * y * y;
        }
        case cmConicConformal:
            // Latitude is linear in the distance to the apex and longitude linear in the angle, as
            // in ConicAtApex.
            if (axis == 0) return std::hypot(x - conic_.X0, y - conic_.Y0) * conic_.Kr + conic_.Cr;
            // On the apex's horizontal line the quotient is infinite and the
            // angle ±90°; at the apex itself there is no angle.
            if (x == conic_.X0 && y == conic_.Y0) return kNaN;
            return std::atan((x - conic_.X0) / (y - conic_.Y0)) * conic_.Ka + conic_.Ca;
        case cmMillerCylindrical:
            // Inverts MillerY: tan(π/4 + 0.4 φ) = e^u, so φ = 2.5 (atan e^u − π/4).
            if (axis == 0)
                return miller_.Sy == 0 ? kNaN
                                       : 2.5 * (std::atan(std::exp((y - miller_.Y0) / miller_.Sy)) - M_PI / 4) / kRad;
            return miller_.Sx == 0 ? kNaN : (x - miller_.X0) / miller_.Sx / kRad;
        // Each line's distance is measured across, from its curve value at the pixel's along
        // coordinate. For parallels 50° with c1 = 0 and 40° with c2 = 100, a pixel at 30 gives 40
        // + 10·(30 − 100) / (0 − 100) = 47.
        case cmParabolicIp: {
            // Parallels give y from x, meridians x from y: interpolate between
            // the two lines passing nearest to the pixel.
            const TGratKind kind = axis == 0 ? gkParallel : gkMeridian;
            const double along = axis == 0 ? x : y, across = axis == 0 ? y : x;
            TNearestTwo<TParabola> near;
            if (tableUsable_)
                for (const TParabola& p : parabolas_)
                    if (p.Kind == kind) near.Offer(p, std::fabs(across - p.At(along)));
            if (!near.Complete()) return kNaN;
            const double c1 = near.First->At(along), c2 = near.Second->At(along);
            return near.Second->Value + (near.First->Value - near.Second->Value) * (across - c2) / (c1 - c2);
        }
    }
    return kNaN;
}

// x and y are zero whenever the projection or the rounding fails.
bool TCalibration::LatLongToPixel(double lat, double lon, int& x, int& y) const {
    x = 0;
    y = 0;
    double px = 0, py = 0;
    return Project(lat, lon, px, py, true) && RoundPixel(px, x) && RoundPixel(py, y);
}

bool TCalibration::LatLongToImage(double lat, double lon, double& x, double& y) const {
    return Project(lat, lon, x, y, false) && std::isfinite(x) && std::isfinite(y);
}

// Image position of a latitude and longitude. `wholeY`: the conic model
// rounds y before it computes x from it, as the pixel conversion always did.
bool TCalibration::Project(double lat, double lon, double& px, double& py, bool wholeY) const {
    px = py = 0;
    // The longitude is unwrapped first so that it lies in the range the fit was made in.
    lon = LongWrap().Unwrap(lon);
    switch (model_) {
        case cmBiquadraticPn: {
            const auto& c = biquad_[2];
            const auto& d = biquad_[3];
            const double terms[6] = {1, lat, lon, lat * lat, lat * lon, lon * lon};
            for (int i = 0; i < 6; ++i) {
                px += c[static_cast<size_t>(i)] * terms[i];
                py += d[static_cast<size_t>(i)] * terms[i];
            }
            return true;
        }
        case cmConicConformal: {
            if (conic_.Kr == 0 || conic_.Ka == 0) return true;  // (0, 0)
            // t is the tangent of the angle, i.e. dx / dy from the apex, and rho the distance; dy
            // = rho / √(t² + 1), and x follows from t·dy.
            const double t = std::tan((lon - conic_.Ca) / conic_.Ka);
            const double rho = (lat - conic_.Cr) / conic_.Kr;
            const double dy = rho / std::sqrt(t * t + 1);
            // Latitude grows towards the apex on a northern map (Kr < 0),
            // which lies above it; a southern map has its apex below.
            py = conic_.Kr < 0 ? conic_.Y0 + dy : conic_.Y0 - dy;
            if (wholeY) {
                int y = 0;
                if (!RoundPixel(py, y)) return false;
                py = y;
            }
            px = t * (py - conic_.Y0) + conic_.X0;
            return true;
        }
        case cmMillerCylindrical:
            px = lon * kRad * miller_.Sx + miller_.X0;
            py = MillerY(lat) * miller_.Sy + miller_.Y0;
            return true;
        case cmParabolicIp: {
            if (!tableUsable_) return false;
            TNearestTwo<TParabola> parallels, meridians;
            for (const TParabola& p : parabolas_) {
                if (p.Kind == gkParallel)
                    parallels.Offer(p, std::fabs(lat - p.Value));
                else
                    meridians.Offer(p, std::fabs(lon - p.Value));
            }
            if (!parallels.Complete() || !meridians.Complete()) return false;
            // Coefficients are interpolated linearly by value between the two lines nearest in
            // value, extrapolating when the value lies outside them.
            auto blend = [](const TNearestTwo<TParabola>& two, double value) {
                const TParabola& a = *two.First;
                const TParabola& b = *two.Second;
                const double f = (value - b.Value) / (a.Value - b.Value);
                TParabola c;
                c.A0 = b.A0 + (a.A0 - b.A0) * f;
                c.A1 = b.A1 + (a.A1 - b.A1) * f;
                c.A2 = b.A2 + (a.A2 - b.A2) * f;
                return c;
            };
            const TParabola parallel = blend(parallels, lat), meridian = blend(meridians, lon);
            // Fixed-point iteration from x = 500, alternating the blended parallel's y(x) and
            // meridian's x(y) for 15 rounds; it gives up only when both coordinates pass 50000.
            px = 500;
            for (int round = 0; round < 15; ++round) {
                py = parallel.At(px);
                px = meridian.At(py);
                if (std::fabs(px) > 50000 && std::fabs(py) > 50000) return false;
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------- points and lines

bool TCalibration::AddCalibPoint(int x, int y, double lat, double lon) {
    // Only the current model is refitted. With the table full nothing is added, yet listeners are
    // still notified.
    if (model_ == cmParabolicIp) Raise("current calibration model does not support this version of AddCalibPoint");
    bool added = false;
    if (data_.NumCalPoints < kMaxCalPoints) {
        data_.CalPoints[static_cast<size_t>(data_.NumCalPoints++)] = {lat, lon, x, y};
        FitCurrentModel();
        CalcMapCorners();
        added = true;
    }
    Changed();
    return added;
}

// The line is found by exact kind and value. A new line is started only while there is room, and a
// point beyond the limits is dropped silently; the recalculation runs in every case.
void TCalibration::AddCalibPoint(TGratKind kind, double value, int x, int y) {
    if (model_ != cmParabolicIp) Raise("current calibration model does not support this version of AddCalibPoint");
    TGratLine* line = nullptr;
    for (int i = 0; i < data_.NumGratLines && line == nullptr; ++i) {
        TGratLine& l = data_.GratLines[static_cast<size_t>(i)];
        if (l.Kind == kind && l.Value == value) line = &l;
    }
    if (line == nullptr && data_.NumGratLines < kMaxGratLines) {
        line = &data_.GratLines[static_cast<size_t>(data_.NumGratLines++)];
        *line = TGratLine{};
        line->Kind = kind;
        line->Value = value;
    }
    if (line != nullptr && line->NumPoints < kMaxGratLinePoints)
        line->Points[static_cast<size_t>(line->NumPoints++)] = {x, y};
    RecalcCalibration();
}

// The nearest point by squared distance is removed, the first one winning ties. The last point is
// swapped into its place, so the order is not kept. Only the latest removal can be undone, and the
// recalculation runs even when nothing was removed.
bool TCalibration::RemoveCalibPoint(int x, int y) {
    auto distance = [&](int px, int py) {
        const double dx = double(px) - x, dy = double(py) - y;
        return dx * dx + dy * dy;
    };
    bool removed = false;
    if (model_ != cmParabolicIp) {
        int found = -1;
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < data_.NumCalPoints; ++i) {
            const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
            if (const double d = distance(p.X, p.Y); d < best) {
                best = d;
                found = i;
            }
        }
        if (found >= 0) {
            undoPoint_ = data_.CalPoints[static_cast<size_t>(found)];
            undoPointFilled_ = true;
            data_.CalPoints[static_cast<size_t>(found)] = data_.CalPoints[static_cast<size_t>(data_.NumCalPoints - 1)];
            data_.CalPoints[static_cast<size_t>(--data_.NumCalPoints)] = {};
            removed = true;
        }
    } else {
        int foundLine = -1, foundPoint = -1;
        double best = std::numeric_limits<double>::infinity();
        for (int i = 0; i < data_.NumGratLines; ++i) {
            const TGratLine& line = data_.GratLines[static_cast<size_t>(i)];
            for (int k = 0; k < line.NumPoints; ++k) {
                const TPixel& p = line.Points[static_cast<size_t>(k)];
                if (const double d = distance(p.X, p.Y); d < best) {
                    best = d;
                    foundLine = i;
                    foundPoint = k;
                }
            }
        }
        if (foundLine >= 0) {
            TGratLine& line = data_.GratLines[static_cast<size_t>(foundLine)];
            undoGratKind_ = static_cast<TGratKind>(line.Kind);
            undoGratValue_ = line.Value;
            undoGratPixel_ = line.Points[static_cast<size_t>(foundPoint)];
            undoGratFilled_ = true;
            line.Points[static_cast<size_t>(foundPoint)] = line.Points[static_cast<size_t>(line.NumPoints - 1)];
            --line.NumPoints;
            // An emptied line is overwritten by the last line, and the last slot is cleared.
            if (line.NumPoints == 0) {
                line = data_.GratLines[static_cast<size_t>(data_.NumGratLines - 1)];
                data_.GratLines[static_cast<size_t>(--data_.NumGratLines)] = TGratLine{};
            }
            removed = true;
        }
    }
    RecalcCalibration();
    return removed;
}

// The flag is cleared before re-adding, so a second undo returns false. The point is appended at
// the end, not at its old index.
bool TCalibration::UndoRemoveCalibPoint() {
    if (model_ == cmParabolicIp) {
        if (!undoGratFilled_) return false;
        undoGratFilled_ = false;
        AddCalibPoint(undoGratKind_, undoGratValue_, undoGratPixel_.X, undoGratPixel_.Y);
        return true;
    }
    if (!undoPointFilled_) return false;
    undoPointFilled_ = false;
    return AddCalibPoint(undoPoint_.X, undoPoint_.Y, undoPoint_.Lat, undoPoint_.Long);
}

// ------------------------------------------------ corners and quality

void TCalibration::CalcMapCorners() {
    // valid is ignored: an invalid corner is stored as 0. The resolution is the distance between
    // the midpoints of the left and right edges, as SphericalDistance gives it on
    // kEarthRadiusMetres, divided by the width.
    const double w = width_, h = height_;
    const double pixels[4][2] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
    bool valid = false;
    for (int i = 0; i < 4; ++i) {
        data_.Corners[static_cast<size_t>(i)] = {PixelToLat(pixels[i][0], pixels[i][1], valid),
                                                 PixelToLong(pixels[i][0], pixels[i][1], valid)};
    }
    if (width_ < 1) {
        data_.Resolution = 0;
        return;
    }
    const double mid = height_ / 2;
    const double d = SphericalDistance(kEarthRadiusMetres, PixelToLat(0, mid, valid), PixelToLong(0, mid, valid),
                                       PixelToLat(w, mid, valid), PixelToLong(w, mid, valid));
    data_.Resolution = d / w;
}

// Each point is projected back to a pixel and paired with its digitized pixel; the results are
// TCurveFit's StdDevOfDifferences over those pairs. A failed projection pairs the point with (0,
// 0).
void TCalibration::CalcCalibQuality(double& horizontal, double& vertical) const {
    horizontal = vertical = 0;
    const int n = data_.NumCalPoints;
    if (model_ == cmParabolicIp || n < 3) return;
    TCurveFit dx, dy;
    for (int i = 0; i < n; ++i) {
        const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
        int x = 0, y = 0;
        LatLongToPixel(p.Lat, p.Long, x, y);
        dx.Add(p.X, x);
        dy.Add(p.Y, y);
    }
    horizontal = dx.StdDevOfDifferences();
    vertical = dy.StdDevOfDifferences();
}

// With a width of 1000 and points at x from 100 to 450, the spread is 0.35, below half, so the
// points count as poorly spread.
bool TCalibration::PoorlySpread() const {
    const int n = data_.NumCalPoints;
    if (n <= 2 || width_ < 1 || height_ < 1) return false;
    int minX = data_.CalPoints[0].X, maxX = minX, minY = data_.CalPoints[0].Y, maxY = minY;
    for (int i = 1; i < n; ++i) {
        const TCalibPoint& p = data_.CalPoints[static_cast<size_t>(i)];
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    return (double(maxX) - minX) / width_ < 0.5 || (double(maxY) - minY) / height_ < 0.5;
}

// ------------------------------------------------------------ graticule

namespace {

// Lines per degree: 1/dist, or powers of ten until the span reaches one.
// The loop stops at a million lines per degree (a span of zero never grows).
double LinesPerDegree(double gratLineDist, double span) {
    // A spacing of 0.5° gives 2 lines per degree, and spacings above 60 count as 60. Without a
    // spacing, a span of 0.03 grows to 3 after two multiplications, giving 100.
    if (gratLineDist > 0) return 1 / std::min(gratLineDist, 60.0);
    double e = 1, s = std::fabs(span);
    while (s < 1 && e < 1e6) {
        e *= 10;
        s *= 10;
    }
    return e;
}

// Enough for any sensible graticule; a tiny spacing on a large map would
// otherwise ask for millions of polylines.
constexpr int kMaxLinesPerDirection = 1000;

}  // namespace

std::vector<std::vector<TPixel>> TCalibration::GraticuleLines(double gratLineDist, TPixel visibleFrom,
                                                              TPixel visibleTo) const {
    std::vector<std::vector<TPixel>> lines;
    for (TGraticuleLine& line : LabelledGraticuleLines(gratLineDist, visibleFrom, visibleTo))
        lines.push_back(std::move(line.Points));
    return lines;
}

std::vector<TGraticuleLine> TCalibration::LabelledGraticuleLines(double gratLineDist, TPixel visibleFrom,
                                                                 TPixel visibleTo) const {
    std::vector<TGraticuleLine> lines;
    // Each digitized line's parabola is refitted and sampled at every integer across the visible
    // range.
    if (model_ == cmParabolicIp) {
        for (int i = 0; i < data_.NumGratLines; ++i) {
            const TGratLine& line = data_.GratLines[static_cast<size_t>(i)];
            if (line.NumPoints < 3) continue;
            TCurveFit fit;
            for (int k = 0; k < line.NumPoints; ++k) {
                const TPixel& p = line.Points[static_cast<size_t>(k)];
                line.Kind == gkParallel ? fit.Add(p.X, p.Y) : fit.Add(p.Y, p.X);
            }
            TParabola curve;
            double r2 = 0;
            fit.CalcParabolFit(curve.A0, curve.A1, curve.A2, r2);
            std::vector<TPixel> polyline;
            const bool parallel = line.Kind == gkParallel;
            const int from = parallel ? visibleFrom.X : visibleFrom.Y, to = parallel ? visibleTo.X : visibleTo.Y;
            for (int t = from; t <= to; ++t) {
                int v = 0;
                if (!RoundPixel(curve.At(t), v)) continue;
                polyline.push_back(parallel ? TPixel{t, v} : TPixel{v, t});
            }
            lines.push_back({parallel ? gkParallel : gkMeridian, parallel ? line.Value : lineWrap_.Report(line.Value),
                             std::move(polyline)});
        }
        return lines;
    }
    const int n = data_.NumCalPoints;
    // The biquadratic fit needs six points, the others three.
    if ((model_ == cmBiquadraticPn && n <= 5) || n <= 2) return lines;
    // Top-left, bottom-left, bottom-right, top-right; across 180° the east
    // corners lie beyond 180 here and the labels are brought back.
    const auto c = ContinuousCorners(data_.Corners);
    const double south = std::min(c[1].Lat, c[2].Lat), north = std::max(c[0].Lat, c[3].Lat);
    const double west = std::min(c[0].Long, c[1].Long), east = std::max(c[2].Long, c[3].Long);
    // A NaN corner means no usable model, so no lines are drawn.
    if (!std::isfinite(south + north + west + east)) return lines;

    auto polyline = [&](double lat1, double lon1, double lat2, double lon2, int segments) {
        std::vector<TPixel> points;
        for (int k = 0; k <= segments; ++k) {
            TPixel p;
            if (LatLongToPixel(lat1 + (lat2 - lat1) * k / segments, lon1 + (lon2 - lon1) * k / segments, p.X, p.Y))
                points.push_back(p);
        }
        return points;
    };
    double e = LinesPerDegree(gratLineDist, north - south);
    int count = 0;
    // The start is truncated toward zero onto the grid: south 41.37 with e = 2 starts at 41.0,
    // then 41.5 and so on while below north.
    for (double v = std::trunc(south * e) / e; v < north && count < kMaxLinesPerDirection; v += 1 / e, ++count)
        lines.push_back({gkParallel, v, polyline(v, west, v, east, 100)});
    e = LinesPerDegree(gratLineDist, east - west);
    count = 0;
    // Conic meridians are straight lines through the apex, so two end points are enough.
    const int segments = model_ == cmConicConformal ? 1 : 100;
    for (double v = std::trunc(west * e) / e; v < east && count < kMaxLinesPerDirection; v += 1 / e, ++count)
        lines.push_back({gkMeridian, v > 180 ? v - 360 : v, polyline(south, v, north, v, segments)});
    return lines;
}

std::vector<TPixel> TCalibration::MarkerPoints() const {
    std::vector<TPixel> points;
    if (model_ == cmParabolicIp) {
        for (int i = 0; i < data_.NumGratLines; ++i) {
            const TGratLine& line = data_.GratLines[static_cast<size_t>(i)];
            for (int k = 0; k < line.NumPoints; ++k) points.push_back(line.Points[static_cast<size_t>(k)]);
        }
    } else {
        for (int i = 0; i < data_.NumCalPoints; ++i)
            points.push_back({data_.CalPoints[static_cast<size_t>(i)].X, data_.CalPoints[static_cast<size_t>(i)].Y});
    }
    return points;
}

}  // namespace velmora
