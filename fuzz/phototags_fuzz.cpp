// Fuzz target for a photo's own tags read through exiv2 and for the XMP GPS
// angle texts. Checks that a file gives a position inside -90..90 /
// -180..180 or none, and that an angle text gives a finite value or none.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "ExivPhotoTags.h"
#include "FuzzCheck.h"

using velmora::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Short inputs go to the angle reader as text, the rest to exiv2 as a file.
    if (size < 64) {
        const std::optional<double> angle =
            velmora::ParseXmpGpsAngle(std::string_view(reinterpret_cast<const char*>(data), size));
        if (angle) Check(std::isfinite(*angle), "angle not finite");
        return 0;
    }
    velmora::TPhotoTags tags;
    if (velmora::ReadPhotoTags(data, size, tags) && tags.Gps) {
        Check(std::fabs(tags.Gps->Lat) <= 90, "latitude out of range");
        Check(std::fabs(tags.Gps->Long) <= 180, "longitude out of range");
        if (tags.Gps->Altitude) Check(std::isfinite(*tags.Gps->Altitude), "altitude not finite");
    }
    return 0;
}
