// Index access and name lookups.
#include "GeoDBInternal.h"
#include "KVL_GeoDB.h"

namespace velmora {

// ---------------------------------------------------------------- indexes and lookups

const TGeoDBIndexes& TGeoDB::Indexes() {
    MaterializeIndexes();
    return indexes_;
}

void TGeoDB::RebuildIndexes() {
    if (!IsOpen()) return;
    indexes_.Rebuild(entries_);
    indexesStale_ = false;
    WriteIndexFiles();
}

int TGeoDB::FindItemId(int32_t itemId) const {
    auto it = idToPos_.find(itemId);
    return it == idToPos_.end() ? 0 : it->second + 1;
}

int TGeoDB::ItemIdIndexPos(int32_t itemId) {
    if (!IsOpen()) return 0;
    return ItemIdInsertPlace(Indexes().ItemId, itemId, nullptr);
}

TItemIdIndexItem TGeoDB::ItemIdIndexItem(int k) {
    if (!IsOpen() || entries_.empty()) return {};
    const auto& idx = Indexes().ItemId;
    const auto& el = idx[Clamp(k) - 1];
    return {el.ItemId, el.Pos + 1};
}

namespace {

// A name pattern, lower-cased into a buffer of its own (lookups are hot).
struct TPattern {
    bool Exact = false;
    char Short[kNameCapacity];
    size_t Length = 0;
    std::string Long;  // an exact name that had to be stored first
    std::string_view Body() const { return Long.empty() ? std::string_view(Short, Length) : Long; }
};

// A leading "=" asks for the exact name. It is dropped before the pattern is
// cut to a name's length, so that names of full length can be found too.
TPattern ParsePattern(std::string_view pattern) {
    TPattern p;
    p.Exact = !pattern.empty() && pattern[0] == '=';
    if (p.Exact) pattern.remove_prefix(1);
    if (p.Exact && pattern.size() > kNameCapacity) {
        // An exact name too long for the field is compared as it would be stored.
        p.Long = LowerAscii(StoredText(pattern, kNameCapacity));
        return p;
    }
    const auto cut = CutUtf8(pattern, kNameCapacity);
    for (char c : cut) p.Short[p.Length++] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return p;
}

}  // namespace

int TGeoDB::FindEntry(std::string_view pattern) {
    if (!IsOpen()) return 0;
    TPattern p = ParsePattern(pattern);
    auto any = [](int32_t) { return true; };
    if (p.Exact) return names_.FindExact(p.Body(), 0, any) + 1;
    if (p.Body().empty()) return 0;
    return names_.FindSubstring(p.Body(), 0, any) + 1;
}

int TGeoDB::FindEntryFiltered(std::string_view pattern, int itemType, int cfg, int start) {
    if (!IsOpen()) return 0;
    const int32_t from = std::max(start, 1) - 1;
    auto accept = [&](int32_t pos) {
        const auto& e = entries_[pos];
        return (cfg == 255 || e.CFg == cfg) && (itemType == itUndefined || e.ItemType == itemType);
    };
    TPattern p = ParsePattern(pattern);
    if (p.Body().empty()) {
        for (int32_t i = from; i < NumEntries(); ++i)
            if (accept(i)) return i + 1;
        return 0;
    }
    if (p.Exact) return names_.FindExact(p.Body(), from, accept) + 1;
    return names_.FindSubstring(p.Body(), from, accept) + 1;
}

}  // namespace velmora
