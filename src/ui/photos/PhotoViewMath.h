#pragma once
// The arithmetic of the photo viewer's panes, without Qt: scales in percent
// of the photo's own pixels (100 shows one photo pixel per screen pixel),
// the wheel's steps, zooming around a point and keeping the photo in view.
// Photo coordinates are upright photo pixels; the pane's centre shows the
// point `Centre`.
#include <algorithm>
#include <cmath>

namespace velmora {

inline constexpr int kMinViewScale = 1;    // percent
inline constexpr int kMaxViewScale = 800;  // percent
inline constexpr double kWheelFactor = 1.1;

// The scale after `steps` wheel steps (positive: larger): each step
// multiplies or divides by 1.1 and rounds, moving at least one percent, so
// small scales do not stick; clamped to the range above.
inline int WheelScale(int percent, double steps) {
    double value = std::clamp(percent, kMinViewScale, kMaxViewScale);
    const int whole = static_cast<int>(std::lround(steps));
    for (int i = 0; i < std::abs(whole); ++i) {
        const int before = static_cast<int>(std::lround(value));
        int after = static_cast<int>(std::lround(whole > 0 ? value * kWheelFactor : value / kWheelFactor));
        if (after == before) after += whole > 0 ? 1 : -1;
        value = std::clamp(after, kMinViewScale, kMaxViewScale);
    }
    return static_cast<int>(std::lround(value));
}

// The scale (factor) at which a photo fits the pane, never above 1: small
// photos are not enlarged. 1 for empty sizes.
inline double FitFactor(double photoW, double photoH, double paneW, double paneH) {
    if (!(photoW > 0 && photoH > 0 && paneW > 0 && paneH > 0)) return 1.0;
    return std::min({1.0, paneW / photoW, paneH / photoH});
}

struct TPaneView {
    double CentreX = 0, CentreY = 0;  // photo point in the pane's centre
    double Factor = 1;                // screen pixels per photo pixel

    // Photo point -> pane point for a pane of paneW x paneH.
    double ScreenX(double photoX, double paneW) const { return paneW / 2 + (photoX - CentreX) * Factor; }
    double ScreenY(double photoY, double paneH) const { return paneH / 2 + (photoY - CentreY) * Factor; }

    // Changes the factor so that the photo point under pane point (x, y)
    // stays under it.
    void ZoomAround(double newFactor, double x, double y, double paneW, double paneH) {
        if (!(newFactor > 0) || !(Factor > 0)) return;
        const double px = CentreX + (x - paneW / 2) / Factor;
        const double py = CentreY + (y - paneH / 2) / Factor;
        Factor = newFactor;
        CentreX = px - (x - paneW / 2) / Factor;
        CentreY = py - (y - paneH / 2) / Factor;
    }

    // Moves the photo by (dx, dy) screen pixels.
    void Pan(double dx, double dy) {
        if (!(Factor > 0)) return;
        CentreX -= dx / Factor;
        CentreY -= dy / Factor;
    }

    // Keeps the photo in view: along an axis where it is smaller than the
    // pane it is centred, else no empty band shows beside it.
    void Clamp(double photoW, double photoH, double paneW, double paneH) {
        const auto axis = [this](double& centre, double photo, double pane) {
            const double shown = photo * Factor;
            if (!(shown > pane)) {
                centre = photo / 2;
                return;
            }
            const double half = pane / 2 / Factor;
            centre = std::clamp(centre, half, photo - half);
        };
        axis(CentreX, photoW, paneW);
        axis(CentreY, photoH, paneH);
    }
};

}  // namespace velmora
