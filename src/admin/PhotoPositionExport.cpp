/*
 * Turns an export mode into its word and back, and writes a photo entry's stored position into the
 * exported file's EXIF GPS tags or into a sidecar beside it. It returns the target and exiv2's
 * outcome.
 */
#include "PhotoPositionExport.h"

#include "DocumentKinds.h"
#include "ExivGps.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"

namespace velmora {

namespace {
constexpr std::string_view kWords[] = {"none", "exif", "xmp"};
}

// Indexes the table by the enum value, so the table's order must follow None=0, ExifTags=1,
// XmpSidecar=2.
std::string_view PositionExportWord(TPositionExport mode) { return kWords[static_cast<int>(mode)]; }

std::optional<TPositionExport> PositionExportFromWord(std::string_view word) {
    // The match is exact and case-sensitive, so "EXIF" gives nullopt.
    for (int k = 0; k < 3; ++k)
        if (word == kWords[k]) return static_cast<TPositionExport>(k);
    return std::nullopt;
}

std::optional<TPositionWrite> WriteExportedPhotoPosition(const TGeoDBEntry& e, const std::string& file,
                                                         TPositionExport mode) {
    if (mode == TPositionExport::None || e.ItemType != itBLOB || e.Tag != btPhoto || HasNoPosition(e))
        return std::nullopt;
    TGpsTags tags;
    // The low corner of the entry's box is written as the photo's position.
    tags.Lat = e.LowLat;
    tags.Long = e.LowLong;
    // The store keeps no "unknown" altitude; 0 is what a photo without one has.
    if (e.Altitude != 0) tags.Altitude = e.Altitude;
    TPositionWrite w;
    const bool sidecar = mode == TPositionExport::XmpSidecar;
    // The sidecar name keeps the file's extension, so "a.jpg" gets "a.jpg.xmp".
    w.Target = sidecar ? file + ".xmp" : file;
    w.Written = sidecar ? WriteXmpSidecarGps(w.Target, tags, &w.Error) : WriteExifGps(w.Target, tags, &w.Error);
    return w;
}

}  // namespace velmora
