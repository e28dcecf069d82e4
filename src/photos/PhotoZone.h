#pragma once
// The time zone a photo names for its capture time: EXIF
// OffsetTimeOriginal (0x9011), else OffsetTime (0x9010), as the camera wrote
// it ("+02:00"). Geotagging turns it into seconds.
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class TGeoDB;
class TImageInfo;

// The text of the tag; nullopt when the EXIF directory has neither.
std::optional<std::string> ExifZoneText(const TImageInfo& info);

// The same for stored photo entries, read from their stored files (JPEG or
// TIFF); nullopt for an entry that is no photo or names no zone.
std::vector<std::optional<std::string>> StoredPhotoZoneTexts(TGeoDB& db, const std::vector<int>& entries);

}  // namespace velmora
