#pragma once
// The five sorted indexes of a database (ItemId, LowLat, HighLat, LowLong,
// HighLong) with the store's insertion, removal and renumbering rules.
#include <array>
#include <vector>

#include "GeoDBTypes.h"

namespace velmora {

// Coordinate index numbers, as in the file extensions ".kvlgi1" to ".kvlgi4".
enum TCoordIndex { ciLowLat = 0, ciHighLat = 1, ciLowLong = 2, ciHighLong = 3 };

float CoordKey(const TGeoDBEntry& e, int coordIndex);

// Total order on single keys: NaN sorts after every number, so that damaged
// records can never break sorting or searching.
inline bool KeyLess(float a, float b) { return a < b || (a == a && b != b); }
inline bool KeyEqual(float a, float b) { return !KeyLess(a, b) && !KeyLess(b, a); }

struct TGeoDBIndexes {
    TIxItemIDRecArray ItemId;
    std::array<TIxLLRecArray, 4> Coord;

    void Clear();
    // True when every index holds one element per entry, its positions are a
    // permutation of the entry positions and its keys are the entries' keys in
    // ascending order.
    bool ConsistentWith(const std::vector<TGeoDBEntry>& entries) const;
    // Sorted afresh from the entry table.
    void Rebuild(const std::vector<TGeoDBEntry>& entries);
    // Inserts entry `pos` (0-based) by binary search; equal keys go in front
    // of the equal element the search meets.
    void Insert(int32_t pos, const TGeoDBEntry& e);
    // Removes the elements of entry `pos`, whose current record is `e`.
    void Remove(int32_t pos, const TGeoDBEntry& e);
    // After a deletion: the elements of the entry at `from` (record `e`) now
    // refer to `to`.
    void Renumber(int32_t from, int32_t to, const TGeoDBEntry& e);
};

// 1-based place where `itemId` stands or would be inserted in `index`.
int ItemIdInsertPlace(const TIxItemIDRecArray& index, int32_t itemId, bool* found);

}  // namespace velmora
