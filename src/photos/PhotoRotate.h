#pragma once
// Turning a photo entry by 90 degrees: the desktop program's rotate buttons
// and photo pop-up, and `velmora-cli photos rotate`, call RotatePhotoEntry.
#include <string>
#include <vector>

#include "ThumbnailIndex.h"

namespace velmora {

class TGeoDB;

struct TRotateResult {
    bool Lossless = false;  // false: decoded and encoded anew at kRotateQuality
    int Width = 0;          // of the turned photo, as it shows
    int Height = 0;
};

// Turns photo entry n (clockwise or counter-clockwise, as it shows) and
// replaces its payload; name, kind, flags, DateTime, coordinates, altitude
// and BLOB header stay, and so does the entry of the original photo kept
// beside a scaled copy. The thumbnail is made anew from the turned photo, its
// record in `thumbs` (the index of the open database) takes the new size in
// its place, and the index is saved. `workDir` ends with a separator.
// Raises std::invalid_argument for an entry that is no photo and
// EImagingError for a payload that is no JPEG; nothing changes then.
TRotateResult RotatePhotoEntry(TGeoDB& db, int n, bool clockwise, std::vector<TThumbRecord>& thumbs,
                               const std::string& workDir);

}  // namespace velmora
