#pragma once
// ScanAngle: reads a latitude or longitude text in degrees.
//
// Forms (blanks and tabs around the text and between the parts allowed):
//   [sign] D[.d]                       decimal degrees
//   [sign] D°[M[.m]'[S[.s]["]]]        degrees, minutes, seconds; the last
//                                      part present may carry the fraction
//   either form followed by N, S, E or W (any case; S and W give negative
//   values) when hemispheres are allowed; a sign and a letter together are
//   refused.
// "°" is U+00B0 in UTF-8 or the single byte 0xB0 of older files; the seconds
// mark may be '"' or "''". Minutes and seconds must be below 60.
//
// Legal:   "48.137154", "-58.52372", "48°8'13.75\"N", "11°34.5'E",
//          "33.9 S", "+7°"
// Illegal: "48,5" (comma), "-33.9S", "48°61'", "N48.1", "", "1e3"
#include <string_view>

namespace velmora {

// On success stores the angle in decimal degrees and returns true; on
// failure `degrees` is unchanged.
bool ScanAngle(std::string_view text, bool allowHemisphere, double& degrees);

}  // namespace velmora
