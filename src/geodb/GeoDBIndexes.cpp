/*
 * Maintains the five sorted indexes, each a vector of key and entry-position pairs, and keeps them
 * in step with the entry table. Rebuild sorts them afresh, and Insert places new elements by
 * binary search. Remove and Renumber locate an entry's elements by key first and by position
 * second. Float keys are compared through KeyLess, so NaN keys sort last and compare equal to each
 * other. ConsistentWith checks the whole structure against the entries.
 */
#include "GeoDBIndexes.h"

#include <algorithm>

namespace velmora {

// Any index number other than 0 to 2 yields HighLong.
float CoordKey(const TGeoDBEntry& e, int coordIndex) {
    switch (coordIndex) {
        case ciLowLat: return e.LowLat;
        case ciHighLat: return e.HighLat;
        case ciLowLong: return e.LowLong;
        default: return e.HighLong;
    }
}

namespace {

int32_t KeyOf(const TIxItemIDRec& r) { return r.ItemId; }
float KeyOf(const TIxLLRec& r) { return r.Key; }

// The store's binary search over the first `count` elements: the place where
// `key` goes, in front of whichever equal element the search meets.
template <class Array, class Less>
size_t SearchPlace(const Array& a, size_t count, Less less) {
    // less returns the sign of the element against the key. The loop stops on the first equal
    // element it probes and returns its place, so the new element goes in front of it; otherwise
    // the final probe decides. Example: for keys 1, 3, 5 and key 4, the probes are 3 (lo moves to
    // 2) and then 5 (hi moves to 1); since 5 is not below 4, the place is 2.
    if (count == 0) return 0;
    long lo = 0, hi = static_cast<long>(count) - 1, mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        int c = less(a[mid]);
        if (c < 0) lo = mid + 1;
        else if (c == 0) break;
        else hi = mid - 1;
    }
    return static_cast<size_t>(mid) + (less(a[mid]) < 0 ? 1 : 0);
}

int Compare(float a, float b) { return KeyLess(a, b) ? -1 : KeyLess(b, a) ? 1 : 0; }
int Compare(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// Finds the element of entry `pos` in a sorted index: first in the run of
// equal keys, then, should the index disagree with the record, by a scan.
template <class Array, class KeyT>
size_t FindElement(const Array& a, KeyT key, int32_t pos) {
    // partition_point needs the index sorted by Compare; it gives the first element that is not
    // below the key.
    auto lower = std::partition_point(a.begin(), a.end(),
                                      [&](const auto& el) { return Compare(KeyOf(el), key) < 0; });
    for (auto it = lower; it != a.end() && Compare(KeyOf(*it), key) == 0; ++it)
        if (it->Pos == pos) return static_cast<size_t>(it - a.begin());
    // Returns size() when no element refers to pos; EraseAt and Renumber then change nothing.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].Pos == pos) return i;
    return a.size();
}

template <class Array>
void EraseAt(Array& a, size_t i) {
    if (i < a.size()) a.erase(a.begin() + static_cast<long>(i));
}

template <class Array, class Key>
bool ArrayConsistent(const Array& a, const std::vector<TGeoDBEntry>& entries, Key key) {
    if (a.size() != entries.size()) return false;
    std::vector<bool> seen(entries.size(), false);
    for (size_t i = 0; i < a.size(); ++i) {
        const auto& el = a[i];
        // With equal sizes, positions in range and none seen twice, the positions form a
        // permutation of the entries.
        if (el.Pos < 0 || static_cast<size_t>(el.Pos) >= entries.size() || seen[el.Pos]) return false;
        seen[el.Pos] = true;
        if (Compare(KeyOf(el), key(entries[el.Pos])) != 0) return false;
        // Adjacent keys may be equal but never descending.
        if (i > 0 && Compare(KeyOf(a[i - 1]), KeyOf(el)) > 0) return false;
    }
    return true;
}

}  // namespace

void TGeoDBIndexes::Clear() {
    ItemId.clear();
    for (auto& c : Coord) c.clear();
}

bool TGeoDBIndexes::ConsistentWith(const std::vector<TGeoDBEntry>& entries) const {
    if (!ArrayConsistent(ItemId, entries, [](const TGeoDBEntry& e) { return e.ItemId; }))
        return false;
    for (int c = 0; c < 4; ++c)
        if (!ArrayConsistent(Coord[c], entries, [c](const TGeoDBEntry& e) { return CoordKey(e, c); }))
            return false;
    return true;
}

void TGeoDBIndexes::Rebuild(const std::vector<TGeoDBEntry>& entries) {
    const auto n = static_cast<int32_t>(entries.size());
    ItemId.resize(entries.size());
    for (int32_t p = 0; p < n; ++p) ItemId[p] = {entries[p].ItemId, p};
    // std::sort is not stable, so elements with equal keys end in no set order; ConsistentWith
    // accepts any such order.
    std::sort(ItemId.begin(), ItemId.end(),
              [](const auto& a, const auto& b) { return a.ItemId < b.ItemId; });
    for (int c = 0; c < 4; ++c) {
        auto& idx = Coord[c];
        idx.resize(entries.size());
        for (int32_t p = 0; p < n; ++p) idx[p] = {CoordKey(entries[p], c), p};
        std::sort(idx.begin(), idx.end(), [](const auto& a, const auto& b) { return KeyLess(a.Key, b.Key); });
    }
}

void TGeoDBIndexes::Insert(int32_t pos, const TGeoDBEntry& e) {
    size_t at = SearchPlace(ItemId, ItemId.size(),
                            [&](const TIxItemIDRec& r) { return Compare(r.ItemId, e.ItemId); });
    ItemId.insert(ItemId.begin() + static_cast<long>(at), {e.ItemId, pos});
    for (int c = 0; c < 4; ++c) {
        float key = CoordKey(e, c);
        auto& idx = Coord[c];
        size_t place = SearchPlace(idx, idx.size(), [&](const TIxLLRec& r) { return Compare(r.Key, key); });
        idx.insert(idx.begin() + static_cast<long>(place), {key, pos});
    }
}

void TGeoDBIndexes::Remove(int32_t pos, const TGeoDBEntry& e) {
    EraseAt(ItemId, FindElement(ItemId, e.ItemId, pos));
    for (int c = 0; c < 4; ++c) EraseAt(Coord[c], FindElement(Coord[c], CoordKey(e, c), pos));
}

void TGeoDBIndexes::Renumber(int32_t from, int32_t to, const TGeoDBEntry& e) {
    size_t i = FindElement(ItemId, e.ItemId, from);
    if (i < ItemId.size()) ItemId[i].Pos = to;
    for (int c = 0; c < 4; ++c) {
        size_t k = FindElement(Coord[c], CoordKey(e, c), from);
        if (k < Coord[c].size()) Coord[c][k].Pos = to;
    }
}

int ItemIdInsertPlace(const TIxItemIDRecArray& index, int32_t itemId, bool* found) {
    size_t at = SearchPlace(index, index.size(),
                            [&](const TIxItemIDRec& r) { return Compare(r.ItemId, itemId); });
    if (found) *found = at < index.size() && index[at].ItemId == itemId;
    // Example: for ItemIds 2, 5, 9, itemId 5 lands at place 1 with found set and is returned as 2.
    // ItemId 6 lands at place 2 with found false, since 9 differs, and is returned as 3.
    return static_cast<int>(at) + 1;
}

}  // namespace velmora
