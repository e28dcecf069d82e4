#pragma once
// A photo's stored position written where other programs read it, beside
// its exported file: into the file's EXIF GPS tags or into an XMP sidecar
// FILE.xmp. Export Documents and `velmora-cli db export --gps` both go
// through here.
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct TGeoDBEntry;

enum class TPositionExport { None = 0, ExifTags = 1, XmpSidecar = 2 };

// "none", "exif", "xmp" (the command line's words and the settings value).
std::string_view PositionExportWord(TPositionExport mode);
std::optional<TPositionExport> PositionExportFromWord(std::string_view word);

// The settings key (main group) of the last choice of Export Documents.
inline constexpr std::string_view kPositionExportSetting = "ExportPositions";

struct TPositionWrite {
    bool Written = false;
    std::string Target;  // the file written (or that could not be)
    std::string Error;   // exiv2's reason when not written
};

// Writes the position (and a nonzero altitude) of photo entry `e`, exported
// as `file`. nullopt when nothing is to be written: mode None, an entry that
// is no photo, a photo without a position.
std::optional<TPositionWrite> WriteExportedPhotoPosition(const TGeoDBEntry& e, const std::string& file,
                                                         TPositionExport mode);

}  // namespace velmora
