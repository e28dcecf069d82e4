/*
 * Selects and locates photos for the map. PhotoPositions collects the placed photo entries that
 * pass a filter, and PhotoPassesPositionFilter checks one entry. Both read the BLOB header only
 * for the three filters that look at caption, keywords or comment. NearestPhotos and NearestPhoto
 * compare squared degree differences, with the longitude taken the shorter way round.
 */
#include "PhotoPositions.h"

#include <cmath>
#include <cstdio>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "TBabelfish2000.h"

namespace velmora {

std::string PhotoPlacedReport(TBabelfish2000& bf, const TGeoDBEntry& photo) {
    char lat[32], lon[32];
    std::snprintf(lat, sizeof lat, "%.5f", photo.LowLat);
    std::snprintf(lon, sizeof lon, "%.5f", photo.LowLong);
    return bf.Translate("MSG_PHOTO_PLACED", {photo.Name, lat, lon});
}

bool HasNoPosition(const TGeoDBEntry& photo) {
    // This is an exact comparison, so a photo at (0.000001, 0) counts as placed.
    return photo.LowLat == 0 && photo.LowLong == 0;
}

namespace {

constexpr uint32_t kPublishedBit = 1;
constexpr uint32_t kAlbumBit = 2;
// With longitude wrapped, a squared distance is at most 180² + 180² = 64800, so any photo beats
// this start value.
constexpr double kNoDistance = 1e10;
constexpr double kSamePosition = 1e-8;

bool NeedsHeader(int filter) {
    return filter == pfWithoutTitle || filter == pfWithoutKeywords || filter == pfWithoutComment;
}

// For a photo at longitude 179 and a cursor at -179, |179 - (-179)| = 358 > 180 gives 2.
double SquaredDegrees(const TPhotoPosition& p, double lat, double lon) {
    const double dLat = p.Lat - lat;
    // Across 180° the nearer way round counts.
    double dLong = std::fabs(p.Long - lon);
    if (dLong > 180) dLong = 360 - dLong;
    return dLat * dLat + dLong * dLong;
}

}  // namespace

bool PhotoPassesPosFilter(const TGeoDBEntry& entry, const TBlobHeader* header, int filter) {
    // Only bits 0 and 1 count. An album photo that is not published is neither published nor
    // unpublished here, since pfUnpublished needs both bits clear.
    const uint32_t flags = entry.StateFlags & (kPublishedBit | kAlbumBit);
    switch (filter) {
    case pfAllPhotos: return true;
    case pfPublished: return (flags & kPublishedBit) != 0;
    case pfUnpublished: return flags == 0;
    case pfAlbum: return (flags & kAlbumBit) != 0;
    case pfPublishedNotAlbum: return flags == kPublishedBit;
    // Without a header these filters pass nothing, even for a photo that truly has no caption.
    case pfWithoutTitle: return header != nullptr && Caption(*header).empty();
    case pfWithoutKeywords: return header != nullptr && Keywords(*header).empty();
    case pfWithoutComment: return header != nullptr && Comment(*header).empty();
    default: return false;
    }
}

bool PhotoPassesPositionFilter(TGeoDB& db, int entry, int filter) {
    if (!db.IsOpen() || entry < 1 || entry > db.NumEntries()) return false;
    TBlobHeader header;
    // When the header read fails, nullptr is passed, so the three header filters then reject the
    // entry.
    const bool haveHeader = NeedsHeader(filter) && db.ReadBlobHeader(entry, header);
    return PhotoPassesPosFilter(db.GetEntry(entry), haveHeader ? &header : nullptr, filter);
}

std::vector<TPhotoPosition> PhotoPositions(TGeoDB& db, int filter) {
    std::vector<TPhotoPosition> photos;
    if (!db.IsOpen()) return photos;
    const bool needsHeader = NeedsHeader(filter);
    TGeoDB::TReadSession session(db);
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.ItemType != itBLOB || e.Tag != btPhoto || HasNoPosition(e)) continue;
        TBlobHeader header;
        const bool haveHeader = needsHeader && db.ReadBlobHeader(n, header);
        if (!PhotoPassesPosFilter(e, haveHeader ? &header : nullptr, filter)) continue;
        photos.push_back({n, e.LowLat, e.LowLong});
    }
    return photos;
}

TNearestPhotos NearestPhotos(const std::vector<TPhotoPosition>& photos, double lat, double lon) {
    TNearestPhotos nearest;
    // The first photo met always starts the list, because its distance is below the 1e10 start.
    // Under an exact tie, the photo scanned first (the highest in list order) stays Entries[0].
    for (auto p = photos.rbegin(); p != photos.rend(); ++p) {
        const double d = SquaredDegrees(*p, lat, lon);
        // A distance smaller by less than 1e-8 still takes this branch and starts a new list,
        // dropping the photos gathered so far.
        if (d < nearest.Distance) {
            nearest.Distance = d;
            nearest.Entries.assign(1, p->Entry);
        } else if (std::fabs(d - nearest.Distance) < kSamePosition && !nearest.Entries.empty() &&
                   nearest.Entries.size() < kMaxNearestPhotos) {
            nearest.Entries.push_back(p->Entry);
        }
    }
    return nearest;
}

int NearestPhoto(const std::vector<TPhotoPosition>& photos, double lat, double lon) {
    double best = kNoDistance;
    int entry = 0;
    for (const TPhotoPosition& p : photos) {
        const double d = SquaredDegrees(p, lat, lon);
        // Strict less keeps the earliest photo on a tie; an empty list returns 0.
        if (d < best) {
            best = d;
            entry = p.Entry;
        }
    }
    return entry;
}

}  // namespace velmora
