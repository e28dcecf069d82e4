#pragma once
// The position a camera or a geotagging tool wrote into a photo's EXIF GPS
// directory, read from the tags that TimgData decoded.
#include <optional>

namespace velmora {

class TImageInfo;

struct TExifPosition {
    double Lat = 0, Long = 0;   // degrees, south and west negative
    std::optional<double> Altitude;  // metres, below sea level negative
};

// Latitude and longitude need their value (three rationals: degrees, minutes,
// seconds) and their reference ("N"/"S", "E"/"W"); a position outside
// -90..90 / -180..180, a zero denominator or a missing part gives none.
// The altitude is taken when it reads, its reference 1 meaning below sea
// level. The info must have been read with its tag list (kListTags).
std::optional<TExifPosition> ExifGpsPosition(const TImageInfo& info);

}  // namespace velmora
