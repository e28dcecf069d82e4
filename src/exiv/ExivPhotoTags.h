#pragma once
// What a photo file says about itself beyond its capture time: the position
// of its EXIF GPS tags (or of its XMP, for files that only carry that), and
// the keywords and caption of its IPTC and XMP blocks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExivGps.h"

namespace velmora {

struct TPhotoTags {
    std::optional<TGpsTags> Gps;
    // IPTC keywords first, then XMP dc:subject entries not among them (case
    // ignored); empty entries left out. Bytes as the file holds them: IPTC
    // often is Latin-1, so the caller decodes.
    std::vector<std::string> Keywords;
    // IPTC Caption-Abstract, else XMP dc:description (x-default); empty when
    // neither. EXIF ImageDescription is not taken: cameras fill it with
    // their own name.
    std::string Caption;
};

// Reads the tags of `file`. False, with exiv2's message in *error, when the
// file can't be read or is no image exiv2 knows; `tags` is then empty.
// A GPS position needs latitude and longitude with their references, nonzero
// denominators and values inside -90..90 / -180..180; the altitude is taken
// when it reads (reference 1: below sea level).
bool ReadPhotoTags(const std::string& file, TPhotoTags& tags, std::string* error = nullptr);
// The same over a file's bytes in memory.
bool ReadPhotoTags(const unsigned char* data, size_t size, TPhotoTags& tags, std::string* error = nullptr);

// An XMP GPS angle in degrees: "DDD,MM.mmmmK" or "DDD,MM,SSK" with K one of
// N, S, E, W (S and W negative). nullopt for anything else, minutes or
// seconds of 60 or more included. No range check: the caller knows the axis.
//   "40,24.004167N" -> 40.400069...   "3,42,52.73W" -> -3.714647...
//   "40.4N", "40,24.0", "40,61.0N", "-40,1.0N" -> nullopt
std::optional<double> ParseXmpGpsAngle(std::string_view text);

}  // namespace velmora
