#pragma once
// The map extension wizard's arithmetic: finding how an added image lies
// against a map from one tie point in each (the shift with the best
// correlation of the pixels' brightness around them), and where both go in
// the combined image. No Qt: images are read through a brightness callback.
#include <functional>

#include "Calibration.h"

namespace velmora {

// Brightness (0..1) of pixel (x, y) of an image `Width` × `Height`; only
// called for pixels inside it.
struct TBrightnessImage {
    int Width = 0, Height = 0;
    std::function<double(int x, int y)> At;
};

struct TTieCorrelation {
    int ShiftX = 0, ShiftY = 0;  // the added image's tie point moves by this
    double Coefficient = -1;     // correlation coefficient of the best shift
};

constexpr int kTieWindowRadius = 15;  // 31 × 31 pixels
constexpr int kTieShiftRadius = 15;   // shifts -15..15 in each direction

// Compares the window around `mapTie` with the windows around `addedTie` +
// (i, j) for every shift, i in the outer loop; the largest coefficient wins
// (strictly larger, starting at -1). Pixel pairs with a pixel outside its
// image are left out; a window whose pixels do not vary correlates 0.
// `progress` gets (i · 100 + 1500) / 31 percent as i runs.
TTieCorrelation CorrelateTiePoints(const TBrightnessImage& map, TPixel mapTie, const TBrightnessImage& added,
                                   TPixel addedTie, const std::function<void(int percent)>& progress = {});

// The combined image: the map at MapOrigin, the added image at AddedOrigin,
// both within Width × Height, the added tie point (plus the shift) on the
// map's.
struct TCombinedImage {
    int Width = 0, Height = 0;
    TPixel MapOrigin, AddedOrigin;
};
TCombinedImage CombineImages(int mapWidth, int mapHeight, int addedWidth, int addedHeight, TPixel mapTie,
                             TPixel addedTie, const TTieCorrelation& shift);

// Moves every calibration point of `data` by the map's origin in the
// combined image.
void ShiftCalibrationPoints(TCalibData& data, TPixel offset);

}  // namespace velmora
