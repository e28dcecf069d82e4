#pragma once
// The photo the imaging benchmarks work on: smooth shading plus noise, so
// that its JPEG has photo-like entropy.
#include <algorithm>
#include <cmath>
#include <random>

#include "Imaging.h"

namespace velmora::bench {

inline TBitmap MakePhoto(int w, int h) {
    TBitmap b(w, h, 3);
    std::mt19937 rng(42);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < w; ++x) {
            const double s = std::sin(x * 0.004) * std::cos(y * 0.003);
            const int noise = static_cast<int>(rng() % 24) - 12;
            row[x * 3] = static_cast<uint8_t>(std::clamp(int(128 + 100 * s) + noise, 0, 255));
            row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(x * 255 / w + noise, 0, 255));
            row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(y * 255 / h + noise, 0, 255));
        }
    }
    return b;
}

}  // namespace velmora::bench
