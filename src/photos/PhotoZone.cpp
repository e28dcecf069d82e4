/*
 * Finds the time-zone text a photo's EXIF gives for its capture time, from an already read
 * TImageInfo or from stored photo entries. For stored entries, each payload is fetched, its type
 * decided by its first bytes and handed to a TimgData reader under a matching file name. The zone
 * is then taken from the reader's image info. One result slot is made per requested entry, in the
 * same order.
 */
#include "PhotoZone.h"

#include <span>

#include "DocumentKinds.h"
#include "GeoDBTypes.h"
#include "ImgData.h"
#include "KVL_GeoDB.h"

namespace velmora {
namespace {

constexpr uint16_t kOffsetTime = 0x9010, kOffsetTimeOriginal = 0x9011;

std::optional<std::string> ExifText(const TImageInfo& info, uint16_t tag) {
    for (const TTagEntry& e : info.Tags) {
        if (e.Kind != dkExif || e.Tag != tag) continue;
        std::string text = e.Value;
        while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
        if (!text.empty()) return text;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ExifZoneText(const TImageInfo& info) {
    // OffsetTimeOriginal wins even when OffsetTime is also present.
    if (auto text = ExifText(info, kOffsetTimeOriginal)) return text;
    return ExifText(info, kOffsetTime);
}

std::vector<std::optional<std::string>> StoredPhotoZoneTexts(TGeoDB& db, const std::vector<int>& entries) {
    std::vector<std::optional<std::string>> zones;
    for (const int n : entries) {
        zones.emplace_back();
        // The slot stays nullopt for a closed database, an out-of-range number, a non-photo tag, a
        // missing or short payload, or a reader with no image info.
        if (!db.IsOpen() || n < 1 || n > db.NumEntries() || db.GetEntry(n).Tag != btPhoto) continue;
        TMemoryStream stream;
        TBlobHeader header;
        if (!db.RetrieveBLOB(n, stream, header) || stream.Data.size() < 4) continue;
        // The reader tells JPEG from TIFF by the name; the bytes decide here.
        const bool jpeg = stream.Data[0] == 0xFF && stream.Data[1] == 0xD8;
        TimgData reader(kListTags);
        reader.ProcessBytes(jpeg ? "photo.jpg" : "photo.tif", std::span<const uint8_t>(stream.Data));
        if (const TImageInfo* info = reader.ImageInfo()) zones.back() = ExifZoneText(*info);
    }
    return zones;
}

}  // namespace velmora
