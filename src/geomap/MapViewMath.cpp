/*
 * Converts between screen and image pixels for a map view held as a magnification and an integer
 * pan. From these it derives the pans and magnifications for centring, fitting, dragging and
 * window zooms. Every rounding goes through RoundEven, so halves go to the even integer and
 * out-of-range values saturate. It also keeps a ring of past view states, tests whether a position
 * lies inside the map's four corners, picks a round scale bar length at the view's centre, and
 * adds up walked distances leg by leg.
 */
#include "MapViewMath.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "KVL_Math2.h"

namespace velmora {

int RoundEven(double v) {
    if (std::isnan(v)) return 0;
    // nearbyint rounds ties to even in the default rounding mode.
    double r = std::nearbyint(v);
    // Saturating before the cast keeps infinities and huge values from overflowing the int
    // conversion.
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(r);
}

double ClampMagnification(double magnification) {
    if (std::isnan(magnification)) return 1.0;
    return std::clamp(magnification, kMinMagnification, kMaxMagnification);
}

double ClampCacheMagLimit(double limit) {
    if (std::isnan(limit)) return kDefaultCacheMagLimit;
    return std::clamp(limit, 0.0, kDefaultCacheMagLimit);
}

double ClampGratLineDist(double degrees) {
    if (std::isnan(degrees)) return 0;
    return std::clamp(degrees, 0.0, kMaxGratLineDist);
}

TPixel ScreenToImage(const TViewState& view, TPixel screen) {
    // Each coordinate is divided and rounded before the pan is added, so the two conversions are
    // not exact inverses. With magnification 2 and pan 100, screen 5 gives image 102, and 102 maps
    // back to screen 4.
    return {RoundEven(screen.X / view.Magnification) + view.PanX, RoundEven(screen.Y / view.Magnification) + view.PanY};
}

TPixel ImageToScreen(const TViewState& view, TPixel image) {
    return {RoundEven((static_cast<double>(image.X) - view.PanX) * view.Magnification),
            RoundEven((static_cast<double>(image.Y) - view.PanY) * view.Magnification)};
}

void ConfinePan(TViewState& view, TViewSize viewSize, TViewSize imageSize) {
    double maxX = imageSize.Width - viewSize.Width / view.Magnification;
    double maxY = imageSize.Height - viewSize.Height / view.Magnification;
    // The lower bound is applied last, so an image smaller than the view pins the pan at 0 rather
    // than at a negative maximum.
    if (view.PanX > maxX) view.PanX = RoundEven(maxX);
    if (view.PanY > maxY) view.PanY = RoundEven(maxY);
    if (view.PanX < 0) view.PanX = 0;
    if (view.PanY < 0) view.PanY = 0;
}

void CenterOnPixel(TViewState& view, TViewSize viewSize, TViewSize imageSize, TPixel image) {
    view.PanX = image.X - RoundEven(viewSize.Width / view.Magnification / 2);
    view.PanY = image.Y - RoundEven(viewSize.Height / view.Magnification / 2);
    ConfinePan(view, viewSize, imageSize);
}

bool CenterOnLatLong(TViewState& view, TViewSize viewSize, TViewSize imageSize, const TCalibration& calibration,
                     double lat, double lon) {
    int x = 0, y = 0;
    if (!calibration.LatLongToPixel(lat, lon, x, y)) return false;
    int hx = RoundEven(viewSize.Width / view.Magnification / 2);
    int hy = RoundEven(viewSize.Height / view.Magnification / 2);
    // Clamps with twice the rounded half-view rather than calling ConfinePan, and leaves the view
    // untouched when the calibration cannot place the position.
    view.PanX = std::max(0, std::min(x - hx, imageSize.Width - 2 * hx));
    view.PanY = std::max(0, std::min(y - hy, imageSize.Height - 2 * hy));
    return true;
}

void ZoomToFit(TViewState& view, TViewSize viewSize, TViewSize imageSize) {
    view.PanX = view.PanY = 0;
    // Without an image (or a view) there is nothing to fit; a zero or
    // infinite magnification would break every later conversion.
    if (imageSize.Width < 1 || imageSize.Height < 1 || viewSize.Width < 1 || viewSize.Height < 1) return;
    // The smaller ratio makes the whole image fit; this magnification does not pass through
    // ClampMagnification.
    view.Magnification = std::min(static_cast<double>(viewSize.Height) / imageSize.Height,
                                  static_cast<double>(viewSize.Width) / imageSize.Width);
}

void PanDrag(TViewState& view, TPixel startMouse, TPixel startPan, TPixel mouse, bool horizontal, bool vertical) {
    // The pan is recomputed from the drag's start each time rather than added to, so rounding does
    // not build up over a long drag.
    if (horizontal) view.PanX = RoundEven((startMouse.X - mouse.X) / view.Magnification) + startPan.X;
    if (vertical) view.PanY = RoundEven((startMouse.Y - mouse.Y) / view.Magnification) + startPan.Y;
}

double ZoomDragFactor(TPixel startMouse, TPixel mouse, TViewSize viewSize) {
    if (viewSize.Width < 1 || viewSize.Height < 1) return 1.0;
    // The vertical drag sets the factor, and the horizontal one only nudges it by 0.05 per view
    // width: with a view 400 high, dragging up 200 pixels gives 1.5.
    return 1.0 - 0.05 * (startMouse.X - mouse.X) / viewSize.Width +
           static_cast<double>(startMouse.Y - mouse.Y) / viewSize.Height;
}

void ZoomAboutCentre(TViewState& view, TViewSize viewSize, double magnification) {
    // The image point at the view's centre stays fixed: it is found at the old magnification, and
    // the pan is solved for it at the new one. The pan is not confined afterwards.
    double cx = view.PanX + viewSize.Width / view.Magnification / 2;
    double cy = view.PanY + viewSize.Height / view.Magnification / 2;
    view.Magnification = ClampMagnification(magnification);
    view.PanX = RoundEven(cx - viewSize.Width / view.Magnification / 2);
    view.PanY = RoundEven(cy - viewSize.Height / view.Magnification / 2);
}

void ZoomDrag(TViewState& view, TViewSize viewSize, TPixel startMouse, TPixel mouse) {
    // A factor at or below zero (a drag longer than the view) clamps to the
    // smallest magnification rather than flipping the sign.
    ZoomAboutCentre(view, viewSize, view.Magnification * ZoomDragFactor(startMouse, mouse, viewSize));
}

bool ZoomWindow(TViewState& view, TViewSize viewSize, TPixel screenA, TPixel screenB) {
    if (screenA.X == screenB.X || screenA.Y == screenB.Y) return false;
    TPixel a = ScreenToImage(view, screenA), b = ScreenToImage(view, screenB);
    int left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    int dx = std::abs(a.X - b.X), dy = std::abs(a.Y - b.Y);
    if (dx == 0 || dy == 0) return false;
    // A box wider than tall sets the magnification from the view width, otherwise from the height.
    // With a view 800 × 600 and a box 200 × 100 image pixels, the magnification is 4. Centring
    // then gives PanX = left and PanY = top + RoundEven(-25).
    double mag = dy < dx ? static_cast<double>(viewSize.Width) / dx : static_cast<double>(viewSize.Height) / dy;
    view.Magnification = ClampMagnification(mag);
    view.PanX = left + RoundEven((dx - viewSize.Width / view.Magnification) / 2);
    view.PanY = top + RoundEven((dy - viewSize.Height / view.Magnification) / 2);
    return true;
}

void TZoomHistory::Push(const TViewState& state) {
    // next_ is the slot to overwrite; once the ring is full, each push drops the oldest state.
    ring_[next_] = state;
    next_ = (next_ + 1) % kZoomHistorySize;
    count_ = std::min(count_ + 1, kZoomHistorySize);
}

const TViewState& TZoomHistory::At(int index) const {
    // Index 0 is the oldest stored state: slot 0 until the ring fills, then the slot next_ will
    // overwrite.
    int first = count_ < kZoomHistorySize ? 0 : next_;
    return ring_[(first + std::clamp(index, 0, kZoomHistorySize - 1)) % kZoomHistorySize];
}

bool InsideMapCorners(const std::array<TLatLong, 4>& mapCorners, double lat, double lon) {
    const std::array<TLatLong, 4> corners = ContinuousCorners(mapCorners);
    lon = LongNearCorners(mapCorners, lon);
    int sign = 0;
    // The point counts as inside only if it lies strictly on the same side of all four edges,
    // whichever way the corners run.
    for (int i = 0; i < 4; ++i) {
        const TLatLong& a = corners[i];
        const TLatLong& b = corners[(i + 1) % 4];
        double cross = (b.Long - a.Long) * (lat - a.Lat) - (b.Lat - a.Lat) * (lon - a.Long);
        int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s == 0) return false;  // on an edge, or NaN
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

double NiceScaleValue(double metres) {
    if (!(metres > 0) || std::isinf(metres)) return 0;
    // Example: 3700 m gives power 1000 and m 3.7, which picks 5, so 5000 m; 1400 m gives 1000 m.
    double power = std::pow(10.0, std::floor(std::log10(metres)));
    double m = metres / power;
    // log10 may land one decade off near exact powers of ten.
    if (m >= 10) { power *= 10; m /= 10; }
    if (m < 1) { power /= 10; m *= 10; }
    double nice = m < 1.5 ? 1 : (m < 3 ? 2 : (m < 8 ? 5 : 10));
    return nice * power;
}

TScaleBar ScaleBarFor(double metres, int pixels) {
    TScaleBar bar;
    double nice = NiceScaleValue(metres);
    if (nice <= 0) return bar;
    bar.Valid = true;
    bar.Metres = nice;
    // The bar is stretched to the rounded value: 3700 m over 150 pixels gives 5000 m drawn
    // RoundEven(202.7) = 203 pixels long, labelled "5 km". Exactly 1000 keeps the metre label.
    bar.LengthPixels = RoundEven(nice * pixels / metres);
    char text[64];
    if (nice > 1000) std::snprintf(text, sizeof text, "%.0f km", nice / 1000);
    else std::snprintf(text, sizeof text, "%.0f m", nice);
    bar.Label = text;
    return bar;
}

TScaleBar ViewScaleBar(const TViewState& view, TViewSize viewSize, const TCalibration& calibration) {
    const double mag = view.Magnification;
    if (!(mag > 0)) return {};
    // The scale is measured at the view's centre in image pixels, clamped into the image when the
    // calibration knows its size.
    double x = view.PanX + viewSize.Width / 2.0 / mag, y = view.PanY + viewSize.Height / 2.0 / mag;
    if (calibration.ImageWidth() > 0) x = std::clamp(x, 0.0, double(calibration.ImageWidth()));
    if (calibration.ImageHeight() > 0) y = std::clamp(y, 0.0, double(calibration.ImageHeight()));
    constexpr double kScreenStep = 10;
    const double half = kScreenStep / 2 / mag;
    bool v1 = false, v2 = false, v3 = false, v4 = false;
    const double lat1 = calibration.PixelToLat(x - half, y, v1), lon1 = calibration.PixelToLong(x - half, y, v2);
    const double lat2 = calibration.PixelToLat(x + half, y, v3), lon2 = calibration.PixelToLong(x + half, y, v4);
    if (!(v1 && v2 && v3 && v4)) return {};
    // The two points are 10 screen pixels apart, so their distance times 15 is the distance across
    // 150 screen pixels, the length handed to ScaleBarFor.
    return ScaleBarFor(SphericalDistance(kEarthRadiusMetres, lat1, lon1, lat2, lon2) * (150 / kScreenStep), 150);
}

void TDistanceWalk::Step(TLatLong at) {
    // The leg from the anchor is added to the total before the anchor moves, so KmTo between steps
    // gives the total so far plus the open leg.
    DoneKm = KmTo(at);
    Anchor = at;
}

double TDistanceWalk::KmTo(TLatLong at) const {
    // Scaling by 0.001 turns the metres from the Earth radius into kilometres.
    return DoneKm + SphericalDistance(kEarthRadiusMetres, Anchor.Lat, Anchor.Long, at.Lat, at.Long) * 0.001;
}

}  // namespace velmora
