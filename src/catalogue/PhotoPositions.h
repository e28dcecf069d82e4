#pragma once
// Photos as the map shows them: the photo entries with a position that pass
// the map page's position filter, and the photos nearest to a position.
// Distances here are squared degree differences, which is all the cursor
// needs: it only compares them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KVL_Tr.h"

namespace velmora {

class TGeoDB;
class TBabelfish2000;
struct TGeoDBEntry;
struct TBlobHeader;

// A photo keeps its position in LowLat and LowLong; both 0 means it has
// none (a photo taken exactly at (0, 0) counts as unplaced).
bool HasNoPosition(const TGeoDBEntry& photo);

// The status line's report after a photo got a position by hand:
// MSG_PHOTO_PLACED with its name, latitude and longitude (five decimals).
std::string PhotoPlacedReport(TBabelfish2000& bf, const TGeoDBEntry& photo);

// The position filter, in the order the map page lists it.
enum TPhotoPosFilter : int {
    pfAllPhotos = 0,
    pfPublished,
    pfUnpublished,
    pfAlbum,
    pfPublishedNotAlbum,
    pfWithoutTitle,
    pfWithoutKeywords,
    pfWithoutComment,
};
inline constexpr int kPhotoPosFilterCount = 8;
// clang-format off
inline constexpr std::string_view kPhotoPosFilterCaptions[kPhotoPosFilterCount] = {
    Tr("show all photos"),
    Tr("show all published photos"),
    Tr("show all unpublished photos"),
    Tr("show photos marked by \"album\""),
    Tr("show published photos which are not in album"),
    Tr("show photos without titles"),
    Tr("show photos without keywords"),
    Tr("show photos without any comment")};
// clang-format on

// Whether a photo passes `filter` (bit 0 of the state flags: published, bit
// 1: album). `header` is needed by the last three filters only; without it
// they pass nothing. A filter outside the list passes nothing.
bool PhotoPassesPosFilter(const TGeoDBEntry& entry, const TBlobHeader* header, int filter);
// The same for entry number `entry` of `db`, reading its state flags and,
// for the last three filters, its BLOB header. False for an entry number
// outside the database and for a filter outside the list.
bool PhotoPassesPositionFilter(TGeoDB& db, int entry, int filter);

struct TPhotoPosition {
    int Entry = 0;
    double Lat = 0, Long = 0;
};

// The photo entries whose position is not (0, 0) and that pass `filter`, in
// entry order.
std::vector<TPhotoPosition> PhotoPositions(TGeoDB& db, int filter);

// The list of photos at the position nearest to the cursor never grows past
// this.
inline constexpr size_t kMaxNearestPhotos = 500;

struct TNearestPhotos {
    // Entries[0] is the nearest photo; the others lie at the same position
    // (within 1e-8 squared degrees). Empty when there are no photos.
    std::vector<int> Entries;
    double Distance = 1e10;
};

// Scans `photos` from the last to the first: a strictly smaller distance
// starts a new list, one within 1e-8 of the smallest so far joins it (up to
// kMaxNearestPhotos entries).
TNearestPhotos NearestPhotos(const std::vector<TPhotoPosition>& photos, double lat, double lon);

// The first photo (in list order) with the strictly smallest distance below
// 1e10; 0 when there is none.
int NearestPhoto(const std::vector<TPhotoPosition>& photos, double lat, double lon);

}  // namespace velmora
