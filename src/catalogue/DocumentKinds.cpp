/*
 * Maps a Tag to its display key or value name, with a fallback for any Tag outside the tables.
 */
#include "DocumentKinds.h"

namespace velmora {

std::string_view BlobTypeDisplayName(int32_t tag) {
    if (tag < 0 || tag >= kBlobTypeCount) return Tr("Unknown");
    return kBlobTypeDisplayNames[static_cast<size_t>(tag)];
}

std::string_view BlobTypeValueName(int32_t tag) {
    if (tag < 0 || tag >= kBlobTypeCount) return kBlobTypeValueNames[btUnknown];
    return kBlobTypeValueNames[static_cast<size_t>(tag)];
}

}  // namespace velmora
