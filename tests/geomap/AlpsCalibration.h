#pragma once
// The calibration that map tests of several folders share: a Miller map of
// 48..46 N, 10..13 E whose image has `width` x `height` pixels, with three
// points at its top-left, bottom-left and bottom-right corners.
#include <string>
#include <string_view>

#include "CalibrationFile.h"

namespace velmora::test {

inline TCalibData AlpsCalibData(const std::string& mapName, int width, int height) {
    TCalibData d;
    d.MapName = mapName;
    d.Corners = {{{48, 10}, {46, 10}, {46, 13}, {48, 13}}};
    d.NumCalPoints = 3;
    d.CalPoints[0] = {48, 10, 0, 0};
    d.CalPoints[1] = {46, 10, 0, height};
    d.CalPoints[2] = {46, 13, width, height};
    return d;
}

inline std::string AlpsCalibrationText(const std::string& mapName, int width, int height,
                                       std::string_view identifier) {
    std::string text;
    WriteCalibData(text, true, identifier, cmMillerCylindrical, AlpsCalibData(mapName, width, height));
    return text;
}

}  // namespace velmora::test
