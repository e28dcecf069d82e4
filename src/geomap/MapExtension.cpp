/*
 * Works out how an added image lies against a map, and how both fit into one combined image, for
 * the map extension wizard. CorrelateTiePoints tries each shift of the added tie point and keeps
 * the one whose surrounding brightness best correlates with the map's. CombineImages places both
 * images from the tie points plus that shift. ShiftCalibrationPoints then moves calibration points
 * by the map's origin in the result.
 */
#include "MapExtension.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

bool Inside(const TBrightnessImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.Width && y < image.Height;
}

}  // namespace

TTieCorrelation CorrelateTiePoints(const TBrightnessImage& map, TPixel mapTie, const TBrightnessImage& added,
                                   TPixel addedTie, const std::function<void(int percent)>& progress) {
    TTieCorrelation best;
    for (int i = -kTieShiftRadius; i <= kTieShiftRadius; ++i) {
        // i runs from -15 to 15, so the integer division reports 0 for the first column of shifts
        // and 96 for the last.
        if (progress) progress((i * 100 + 1500) / 31);
        for (int j = -kTieShiftRadius; j <= kTieShiftRadius; ++j) {
            double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            for (int u = -kTieWindowRadius; u <= kTieWindowRadius; ++u) {
                for (int v = -kTieWindowRadius; v <= kTieWindowRadius; ++v) {
                    const int mx = mapTie.X + u, my = mapTie.Y + v;
                    const int ax = addedTie.X + i + u, ay = addedTie.Y + j + v;
                    if (!Inside(map, mx, my) || !Inside(added, ax, ay)) continue;
                    const double a = map.At(mx, my), b = added.At(ax, ay);
                    n += 1;
                    sa += a;
                    sb += b;
                    saa += a * a;
                    sbb += b * b;
                    sab += a * b;
                }
            }
            // n·Σa² − (Σa)² is n² times the variance, so r is Pearson's coefficient. Fewer than
            // two pairs, or a flat window, give 0 instead of a division by zero.
            const double va = n * saa - sa * sa, vb = n * sbb - sb * sb;
            const double r = n >= 2 && va > 0 && vb > 0 ? (n * sab - sa * sb) / std::sqrt(va * vb) : 0;
            // Strictly larger wins, so among equal coefficients the first shift in i-then-j order
            // stays.
            if (r > best.Coefficient) best = {i, j, r};
        }
    }
    return best;
}

TCombinedImage CombineImages(int mapWidth, int mapHeight, int addedWidth, int addedHeight, TPixel mapTie,
                             TPixel addedTie, const TTieCorrelation& shift) {
    // Where the added image's top-left corner falls in the map's pixels.
    const int ox = mapTie.X - (addedTie.X + shift.ShiftX);
    const int oy = mapTie.Y - (addedTie.Y + shift.ShiftY);
    // Example: mapTie.X 10, addedTie.X 50 and no shift give ox = -40. With a map 100 wide and an
    // added image 80 wide, that gives left -40, right 100, width 140, map origin 40 and added
    // origin 0.
    const int left = std::min(0, ox), top = std::min(0, oy);
    const int right = std::max(mapWidth, ox + addedWidth), bottom = std::max(mapHeight, oy + addedHeight);
    TCombinedImage c;
    c.Width = right - left;
    c.Height = bottom - top;
    c.MapOrigin = {-left, -top};
    c.AddedOrigin = {ox - left, oy - top};
    return c;
}

void ShiftCalibrationPoints(TCalibData& data, TPixel offset) {
    // Stops at kMaxCalPoints even when NumCalPoints says more.
    for (int k = 0; k < data.NumCalPoints && k < kMaxCalPoints; ++k) {
        data.CalPoints[static_cast<size_t>(k)].X += offset.X;
        data.CalPoints[static_cast<size_t>(k)].Y += offset.Y;
    }
}

}  // namespace velmora
