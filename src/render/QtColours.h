#pragma once
// Colours of the settings and files (0x00BBGGRR) to and from Qt's.
#include <QColor>
#include <cstdint>

namespace velmora {

inline QColor ToQColor(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline uint32_t FromQColor(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

}  // namespace velmora
