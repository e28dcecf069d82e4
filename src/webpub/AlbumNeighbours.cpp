/*
 * Lists an album photo's nearest neighbours, taken either from the album's photos or from the
 * database's photo entries that pass the state mask, and orders them by their fixed-width distance
 * text.
 */
#include "AlbumNeighbours.h"

#include <algorithm>
#include <cstdio>

#include "AlbumRun.h"
#include "AlbumText.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "NeighbourList.h"
#include "PhotoPositions.h"

namespace velmora {
namespace {

std::string DistanceText(const TGeoDBEntry& a, const TGeoDBEntry& b) {
    if (HasNoPosition(a) || HasNoPosition(b)) return "..........";
    char buf[32];
    // The width of 10 makes the text sort like the number: distances below 100000 km begin with a
    // space, which sorts before '.', so rows without a position come last.
    std::snprintf(buf, sizeof buf, "%10.3f", NeighbourDistanceKm(a.LowLat, a.LowLong, b.LowLat, b.LowLong));
    return buf;
}

}  // namespace

std::vector<TAlbumNeighbour> AlbumNeighbours(TGeoDB& db, const TAlbumPhoto& photo, int count, bool restrictToAlbum,
                                             const std::vector<const TAlbumPhoto*>& album, uint32_t mask) {
    std::vector<TAlbumNeighbour> rows;
    auto add = [&](const TGeoDBEntry& e, const TBlobHeaderFields& f) {
        rows.push_back({e.Name, TitleOf(f.Caption, f.Keywords, e.Name), DistanceText(photo.Record, e)});
    };
    if (restrictToAlbum) {
        for (const TAlbumPhoto* p : album)
            if (p->Record.ItemId != photo.Record.ItemId) add(p->Record, p->Fields);
    } else {
        TGeoDB::TReadSession session(db);
        for (int n = 1; n <= db.NumEntries(); ++n) {
            const TGeoDBEntry e = db.GetEntry(n);
            if (e.Tag != btPhoto || e.ItemId == photo.Record.ItemId) continue;
            // The value-2 flag bit admits an entry whatever the mask holds.
            if ((e.StateFlags & mask) == 0 && (e.StateFlags & 2u) == 0) continue;
            TBlobHeader header;
            // Entries whose header cannot be read are left out.
            if (!db.ReadBlobHeader(n, header)) continue;
            add(e, ReadHeaderFields(header));
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TAlbumNeighbour& a, const TAlbumNeighbour& b) { return a.Distance < b.Distance; });
    // A negative count keeps no rows.
    if (rows.size() > static_cast<size_t>(std::max(count, 0))) rows.resize(static_cast<size_t>(std::max(count, 0)));
    return rows;
}

}  // namespace velmora
