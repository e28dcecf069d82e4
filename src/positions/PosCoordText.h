#pragma once
// Texts of one coordinate in the coordinate entry window's three notations,
// and the clipboard's position text. Angles are handled unsigned here; the
// window keeps the hemisphere apart.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum TCoordNotation { cnDecimal = 0, cnDegMin = 1, cnDegMinSec = 2 };

// "48.137154", "48 08.2292", "48 08 13.75" for 48.137154 degrees (the
// magnitude of `degrees`). Rounding carries into minutes and degrees, so
// 59.99999 minutes never show as "60".
std::string FormatCoord(double degrees, TCoordNotation notation);

// Reads a text of one notation (blanks between the parts, a decimal point;
// minutes and seconds below 60) as unsigned degrees; nullopt otherwise.
std::optional<double> ParseCoord(std::string_view text, TCoordNotation notation);

// "lat=48.137154;long=11.575490;height=0.000000".
std::string PositionClipboardText(double lat, double lon, double height);

struct TClipboardPosition {
    double Lat = 0, Long = 0, Height = 0;
};

// Reads the values after "lat=", "long=" and "height=" in items separated by
// ";" (keys in any case, any order): latitude and longitude by the angle
// scanner without hemisphere letters, else as plain numbers; the height as
// a number (0 when missing). nullopt unless latitude and longitude both read
// within -90..90 and -180..180.
std::optional<TClipboardPosition> ParsePositionClipboardText(std::string_view text);

}  // namespace velmora
