#pragma once
// What a photo file says about itself, taken into its entry at import: the
// EXIF capture time (read as the date command reads it), the GPS position
// and altitude, and the IPTC/XMP keywords and caption (read through exiv2).
// A photo that brings a position needs no track.
#include <optional>
#include <string>
#include <vector>

#include "ExifPosition.h"

namespace velmora {

class TBabelfish2000;
struct TBlobHeader;
struct TEntryFields;

struct TPhotoOwnMetadata {
    std::optional<double> CaptureTime;  // day count, the camera's clock
    // None for (0, 0), which the store cannot tell from "no position" and
    // which cameras without a fix write.
    std::optional<TExifPosition> Position;
    std::vector<std::string> Keywords;  // UTF-8, as stored (whole keywords that fit)
    std::string Caption;                // UTF-8, as stored (cut to the field)
    bool Empty() const { return !CaptureTime && !Position && Keywords.empty() && Caption.empty(); }
};

// Reads `file`; what it lacks or holds unreadably stays empty, so a file
// without metadata (or one exiv2 does not know) gives an empty result.
// Texts that are not valid UTF-8 are read as Windows-1252 (IPTC is often
// Latin-1). Keywords are kept while they fit the keyword field together.
TPhotoOwnMetadata ReadPhotoOwnMetadata(const std::string& file);

// The keyword field's text: the keywords joined by ", ".
std::string JoinedKeywords(const std::vector<std::string>& keywords);

// Puts the position of `m` into a new entry's fields and its keywords and
// caption into its header; the rest stays as it is. The capture time is the
// caller's to set once the entry is stored: the store dates a payload from a
// file by the file's modification time.
void ApplyOwnMetadata(const TPhotoOwnMetadata& m, TEntryFields& fields, TBlobHeader& header);

// The import report's text for one photo: "Capture time 2023-10-06
// 22:53:51, Position 40.40007, -3.71465, Altitude 634 m, Keywords (3),
// Caption", or "No metadata of its own". Translated through `bf` when given.
std::string OwnMetadataText(const TPhotoOwnMetadata& m, TBabelfish2000* bf = nullptr);

}  // namespace velmora
