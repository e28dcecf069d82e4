#pragma once
// A generated map image for the benchmarks that paint maps: a 64-step
// pattern of land colours, so that scaling and compressing have real work.
#include <QImage>

namespace velmora::bench {

inline QImage MakeBenchMap(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = ((x * 7) ^ (y * 13)) & 63;
            line[x] = qRgb(150 + v, 180 + (v >> 1), 120 + ((x + y) & 63));
        }
    }
    return img;
}

}  // namespace velmora::bench
