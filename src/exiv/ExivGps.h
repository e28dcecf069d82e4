#pragma once
// A photo's position written where other programs read it: the EXIF GPS
// tags of the file (every other tag kept) or an XMP sidecar. The only code
// that talks to exiv2.
#include <optional>
#include <string>

namespace velmora {

struct TGpsTags {
    double Lat = 0, Long = 0;        // degrees, south and west negative
    std::optional<double> Altitude;  // metres, below sea level negative
};

// Sets GPSVersionID, GPSLatitudeRef/GPSLatitude, GPSLongitudeRef/
// GPSLongitude and, with an altitude, GPSAltitudeRef/GPSAltitude in the
// file's EXIF data (made when it has none) and writes it back. False, with
// exiv2's message in *error, when the file cannot be read or written.
bool WriteExifGps(const std::string& file, const TGpsTags& gps, std::string* error = nullptr);

// Writes (replacing) an XMP sidecar with the same position as
// exif:GPSLatitude, exif:GPSLongitude and exif:GPSAltitude(Ref).
bool WriteXmpSidecarGps(const std::string& sidecar, const TGpsTags& gps, std::string* error = nullptr);

}  // namespace velmora
