#pragma once
// Map images as the map view and the pictures read them: JPEG or BMP, at
// most kMaxMapImagePixels pixels, checked from the header before decoding
// so that a hostile file cannot make us allocate gigabytes.
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QImageReader;

namespace velmora {

// Most pixels a map image may have.
inline constexpr int64_t kMaxMapImagePixels = 38000000;

// Raises EKVLGeoMapError ("Component \"<component>\": ...") above the limit.
void CheckMapPixelLimit(const std::string& component, int64_t width, int64_t height);

// Reads the image of `reader` (its format set); `fileName` names it in
// messages. `sized` is called once the header passed the limit, before the
// pixels are decoded. Raises EInOutError for an image that cannot be
// decoded and EKVLGeoMapError above the limit. The result is Format_RGB32,
// the raster engine's fastest path for blits and smooth scaling.
QImage ReadMapImage(QImageReader& reader, const std::string& fileName, const std::string& component,
                    const std::function<void()>& sized = {});

// The same for an image's bytes as a database stores them (JPEG or BMP).
QImage DecodeMapImage(const std::vector<uint8_t>& bytes, const std::string& name,
                      const std::string& component);

}  // namespace velmora
