#pragma once
// Name lookups over the entry table with the results of a plain scan in
// entry-number order, made fast for large databases:
// - lower-cased names stand in one array of 64-byte slots (up to 63 bytes,
//   padded with NUL, the last byte always NUL, so that a substring search runs
//   over the whole array at once and never matches across two names); longer
//   names, which only older files produce, are kept whole beside it;
// - exact names go through an open-addressing hash table of (hash, position).
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TNameSearch {
public:
    void Clear();
    void Reserve(size_t count);
    // Names are given as stored (they are lower-cased here).
    void Append(std::string_view name);
    void Set(int32_t pos, std::string_view name);
    // Moves the last name to `pos` and drops the last place.
    void MoveLastTo(int32_t pos);
    size_t Size() const { return lengths_.size(); }

    // First position >= start whose lower-cased name equals `lowerName` and
    // that `accept(pos)` admits; -1 when none.
    template <class Accept>
    int32_t FindExact(std::string_view lowerName, int32_t start, Accept&& accept) const;
    // The same for names that contain `lowerPattern` (not empty).
    template <class Accept>
    int32_t FindSubstring(std::string_view lowerPattern, int32_t start, Accept&& accept) const;

private:
    static constexpr size_t kSlot = 64, kInline = 63;

    static uint32_t Hash(std::string_view s);
    std::string_view NameAt(int32_t pos) const;
    void Store(int32_t pos, const std::string& lower);
    void TableInsert(uint32_t hash, int32_t pos);
    void TableRemove(uint32_t hash, int32_t pos);
    void Grow();

    std::vector<char> slots_;
    std::vector<uint16_t> lengths_;
    std::vector<uint32_t> hashes_;
    std::map<int32_t, std::string> long_;  // names longer than a slot
    std::vector<uint64_t> table_;          // hash << 32 | (pos + 1); 0 is empty
};

template <class Accept>
int32_t TNameSearch::FindExact(std::string_view lowerName, int32_t start, Accept&& accept) const {
    if (table_.empty()) return -1;
    const uint32_t hash = Hash(lowerName);
    const size_t mask = table_.size() - 1;
    int32_t best = -1;
    for (size_t i = hash & mask; table_[i] != 0; i = (i + 1) & mask) {
        if (static_cast<uint32_t>(table_[i] >> 32) != hash) continue;
        const auto pos = static_cast<int32_t>((table_[i] & 0xFFFFFFFFu) - 1);
        if (pos >= start && (best < 0 || pos < best) && NameAt(pos) == lowerName && accept(pos)) best = pos;
    }
    return best;
}

template <class Accept>
int32_t TNameSearch::FindSubstring(std::string_view pattern, int32_t start, Accept&& accept) const {
    const auto count = static_cast<int32_t>(Size());
    if (pattern.find('\0') != std::string_view::npos) {
        // The padding could match: compare name by name.
        for (int32_t pos = std::max(start, 0); pos < count; ++pos)
            if (NameAt(pos).find(pattern) != std::string_view::npos && accept(pos)) return pos;
        return -1;
    }
    for (int32_t from = std::max(start, 0); from < count;) {
        const char* base = slots_.data();
        const void* found = memmem(base + static_cast<size_t>(from) * kSlot,
                                   static_cast<size_t>(count - from) * kSlot, pattern.data(), pattern.size());
        const int32_t hit = found ? static_cast<int32_t>((static_cast<const char*>(found) - base) / kSlot) : count;
        // Long names before the hit may hold the pattern beyond their slot.
        for (auto it = long_.lower_bound(from); it != long_.end() && it->first < hit; ++it)
            if (it->second.find(pattern) != std::string::npos && accept(it->first)) return it->first;
        if (hit >= count) return -1;
        if (accept(hit)) return hit;
        from = hit + 1;
    }
    return -1;
}

}  // namespace velmora
