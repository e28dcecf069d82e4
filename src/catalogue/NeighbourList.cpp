/*
 * Lists every placed photo with its distance from the current photo. NeighbourRows makes one row
 * per photo entry, the current one included, with the caption or a bracketed name as title and
 * either a formatted distance or the self marker. It then orders the rows with ShellSortOrder and
 * CompareCellTexts on the distance text, and moves them into a new vector in that order.
 */
#include "NeighbourList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"
#include "ViewSort.h"

namespace velmora {

namespace {

bool IsPhoto(const TGeoDBEntry& e) {
    return e.ItemType == itBLOB && e.Tag == btPhoto;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx); when the 61st character
// begins, the name is cut just before it, keeping 60 whole characters.
std::string CutName(const std::string& name) {
    size_t seen = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (seen++ == 60) return name.substr(0, i);
    }
    return name;
}

}  // namespace

double NeighbourDistanceKm(double lat1, double long1, double lat2, double long2) {
    constexpr double rad = std::numbers::pi / 180.0;
    const double c = std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::cos((long2 - long1) * rad) +
                     std::sin(lat1 * rad) * std::sin(lat2 * rad);
    // Rounding can push c slightly outside [-1, 1] (two equal points, for one), where acos gives
    // NaN. The radius is in metres, hence /1000. For example, 1° of longitude on the equator gives
    // about 111.317 km.
    return kNeighbourEarthRadius * std::acos(std::clamp(c, -1.0, 1.0)) / 1000.0;
}

std::vector<TNeighbourRow> NeighbourRows(TGeoDB& db, int entry) {
    std::vector<TNeighbourRow> rows;
    // An entry number outside 1 to NumEntries gives no rows.
    if (entry < 1 || entry > db.NumEntries()) return rows;
    const TGeoDBEntry current = db.GetEntry(entry);
    // Without a position there is nothing to measure from; unplaced photos
    // are nobody's neighbours (they are not at 0 N 0 E).
    if (!IsPhoto(current) || HasNoPosition(current)) return rows;
    TGeoDB::TReadSession session(db);
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (!IsPhoto(e) || (n != entry && HasNoPosition(e))) continue;
        TNeighbourRow row;
        row.Entry = n;
        TBlobHeader header;
        if (db.ReadBlobHeader(n, header)) row.Title = Caption(header);
        // This is used when the header cannot be read or its caption is empty.
        if (row.Title.empty()) row.Title = "[" + CutName(e.Name) + "]";
        if (n == entry) {
            row.Distance = kNeighbourSelf;
        } else {
            char text[32];
            // "%10.3f" pads with leading spaces to at least ten characters.
            std::snprintf(text, sizeof text, "%10.3f",
                          NeighbourDistanceKm(current.LowLat, current.LowLong, e.LowLat, e.LowLong));
            row.Distance = text;
        }
        rows.push_back(std::move(row));
    }
    const std::vector<size_t> order = ShellSortOrder(rows.size(), [&](size_t i, size_t j) {
        return CompareCellTexts(rows[i].Distance, rows[j].Distance);
    });
    std::vector<TNeighbourRow> sorted;
    sorted.reserve(rows.size());
    // order holds row indexes; each row is moved out once, so rows is not read afterwards.
    for (size_t i : order) sorted.push_back(std::move(rows[i]));
    return sorted;
}

}  // namespace velmora
