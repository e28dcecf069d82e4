#pragma once
// The kinds of documents the application keeps: an entry's Tag.
#include <array>
#include <cstdint>
#include <string_view>

#include "KVL_Tr.h"

namespace velmora {

enum TBlobType : int32_t {
    btUnknown = 0,
    btMapCal = 1,
    btMapImg = 2,
    btPhoto = 3,
    btPositionData = 4,
    btImportFilter = 5,
    btThumbnail = 6,
    btSystem = 7,
    btSlideShow = 8,
    btComment = 9,
    btBorder = 10,
    btTown = 11,
    btCity = 12,
    btLake = 13,
    btRoad = 14,
    btRiver = 15,
    btRoute = 16,
    btPhotoOrg = 17,
};

inline constexpr int kBlobTypeCount = 18;

// Display names by Tag (English keys of the translator); index 0 also names
// the selection that admits every kind.
inline constexpr std::array<std::string_view, kBlobTypeCount> kBlobTypeDisplayNames = {
    Tr("All Data"),      Tr("Map Calibration Data"), Tr("Map Image"),   Tr("Photo"),
    Tr("Position Data"), Tr("Import Filter"),        Tr("Thumbnail Photo"), Tr("System Data"),
    Tr("Slide Show"),    Tr("Comment"),              Tr("Border"),      Tr("Town"),
    Tr("City"),          Tr("Lake"),                 Tr("Road"),        Tr("River"),
    Tr("Route"),         Tr("Original Photo")};

// The display name of `tag`; "Unknown" outside 0..17.
std::string_view BlobTypeDisplayName(int32_t tag);

// Value names by Tag, as the metadata export writes the kind.
inline constexpr std::array<std::string_view, kBlobTypeCount> kBlobTypeValueNames = {
    "btUnknown", "btMapCal",  "btMapImg", "btPhoto", "btPositionData", "btImportFilter",
    "btThumbnail", "btSystem", "btSlideShow", "btComment", "btBorder", "btTown",
    "btCity",    "btLake",    "btRoad",   "btRiver", "btRoute",        "btPhotoOrg"};

// The value name of `tag`; "btUnknown" outside 0..17, since such a Tag is
// shown as unknown too.
std::string_view BlobTypeValueName(int32_t tag);

}  // namespace velmora
