/*
 * Measures how far each calibration point lies from what the fitted model predicts. PixelError
 * converts a point's position to the image and takes the distance from its pixel. LeaveOneOut fits
 * a separate calibration on the other points, with the same model and image size, and measures the
 * left-out point against it. PointResiduals gathers these figures per point and flags the worst,
 * and RmsPixels summarises them. CalibPointsProblem screens a point list for faults that no model
 * can fit.
 */
#include "CalibrationResiduals.h"

#include <cmath>

#include "KVL_Math2.h"

namespace velmora {

namespace {

// The distance of a point's position converted to the image from its pixel.
bool PixelError(const TCalibration& c, const TCalibPoint& p, double& pixels) {
    double x = 0, y = 0;
    // A position the model cannot map makes the residual invalid, and so does a non-finite
    // distance.
    if (!c.LatLongToImage(p.Lat, p.Long, x, y)) return false;
    pixels = std::hypot(x - p.X, y - p.Y);
    return std::isfinite(pixels);
}

// The calibration fitted from every point but `skip`, with the same model
// and image size.
bool LeaveOneOut(const TCalibration& c, int skip, double& pixels) {
    const TCalibData& data = c.Data();
    TCalibData without = data;
    // The copy keeps every other field; only the point table is rebuilt without `skip`, in the
    // original order.
    without.NumCalPoints = 0;
    for (int i = 0; i < data.NumCalPoints; ++i)
        if (i != skip) without.CalPoints[static_cast<size_t>(without.NumCalPoints++)] = data.CalPoints[static_cast<size_t>(i)];
    // The refit uses a fresh calibration, so the one being judged is left unchanged.
    TCalibration fitted(c.ComponentName());
    fitted.SetImageSize(c.ImageWidth(), c.ImageHeight());
    fitted.TrialFit(without, c.CalibModel());
    return PixelError(fitted, data.CalPoints[static_cast<size_t>(skip)], pixels);
}

}  // namespace

std::vector<TPointResidual> PointResiduals(const TCalibration& calibration) {
    std::vector<TPointResidual> rows;
    // The parabolic model gives no rows.
    if (calibration.CalibModel() == cmParabolicIp) return rows;
    const TCalibData& data = calibration.Data();
    int worst = -1;
    for (int i = 0; i < data.NumCalPoints; ++i) {
        const TCalibPoint& p = data.CalPoints[static_cast<size_t>(i)];
        TPointResidual r;
        r.Index = i;
        r.Valid = PixelError(calibration, p, r.Pixels);
        bool v1 = false, v2 = false;
        // Metres is filled in only when the forward and both inverse conversions succeed.
        const double lat = calibration.PixelToLat(p.X, p.Y, v1), lon = calibration.PixelToLong(p.X, p.Y, v2);
        r.Valid = r.Valid && v1 && v2;
        if (r.Valid) r.Metres = SphericalDistance(kEarthRadiusMetres, p.Lat, p.Long, lat, lon);
        // Leave-one-out runs only with more than three points, so every refit still has at least
        // three.
        if (data.NumCalPoints > 3) r.LeaveOneOutValid = LeaveOneOut(calibration, i, r.LeaveOneOutPixels);
        // Rows are pushed in index order, so i is also the row position. Strict comparison keeps
        // the first of equal errors as the worst.
        if (r.Valid && (worst < 0 || r.Pixels > rows[static_cast<size_t>(worst)].Pixels)) worst = i;
        rows.push_back(r);
    }
    if (worst >= 0) rows[static_cast<size_t>(worst)].Worst = true;
    return rows;
}

double RmsPixels(const std::vector<TPointResidual>& residuals) {
    double sum = 0;
    int n = 0;
    for (const TPointResidual& r : residuals)
        if (r.Valid) {
            sum += r.Pixels * r.Pixels;
            ++n;
        }
    // Example: valid errors 3 and 4 give sqrt((9 + 16) / 2), about 3.54.
    return n > 0 ? std::sqrt(sum / n) : 0;
}

std::string CalibPointsProblem(const std::vector<TCalibPoint>& points) {
    if (points.size() < 3) return "a calibration needs at least three points";
    for (size_t i = 0; i < points.size(); ++i) {
        const TCalibPoint& p = points[i];
        const std::string which = "point " + std::to_string(i + 1);
        // The test is written negated so that a NaN latitude also fails.
        if (!(p.Lat >= -90 && p.Lat <= 90)) return which + ": the latitude is not within -90..90";
        if (!(p.Long >= -180 && p.Long <= 180)) return which + ": the longitude is not within -180..180";
        // Each point is compared with all earlier ones, so the first duplicate found is reported.
        // Positions compare exactly, with no tolerance.
        for (size_t k = 0; k < i; ++k) {
            const std::string pair = "points " + std::to_string(k + 1) + " and " + std::to_string(i + 1);
            if (points[k].X == p.X && points[k].Y == p.Y) return pair + " lie at the same pixel";
            if (points[k].Lat == p.Lat && points[k].Long == p.Long) return pair + " have the same position";
        }
    }
    bool sameLat = true, sameLong = true;
    for (const TCalibPoint& p : points) {
        sameLat = sameLat && p.Lat == points[0].Lat;
        sameLong = sameLong && p.Long == points[0].Long;
    }
    // These checks run only after the pairwise checks pass, and one parallel is reported before
    // one meridian.
    if (sameLat) return "all points lie on one parallel: the latitude cannot be fitted";
    if (sameLong) return "all points lie on one meridian: the longitude cannot be fitted";
    return "";
}

}  // namespace velmora
