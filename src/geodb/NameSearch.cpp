/*
 * Keeps the parallel arrays behind TNameSearch: for each position a 64-byte slot with the start of
 * the lower-cased name, its length and its hash, plus the full string in long_ for names that do
 * not fit a slot. An open-addressing table of (hash, position + 1) entries serves FindExact. Every
 * change to a position removes the old table entry before storing and inserts the new one
 * afterwards, so the table always agrees with hashes_. The table is linearly probed, has a
 * power-of-two size, grows to stay at most about half full, and deletes by shifting later entries
 * back instead of leaving tombstones.
 */
#include "NameSearch.h"

#include "GeoDBTypes.h"

namespace velmora {

uint32_t TNameSearch::Hash(std::string_view s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

void TNameSearch::Clear() {
    slots_.clear();
    lengths_.clear();
    hashes_.clear();
    long_.clear();
    table_.clear();
}

void TNameSearch::Reserve(size_t count) {
    slots_.reserve(count * kSlot);
    lengths_.reserve(count);
    hashes_.reserve(count);
}

// Lengths are capped at 0xFFFF, but any name longer than a slot is read whole from long_, so the
// cap never cuts a returned name short.
std::string_view TNameSearch::NameAt(int32_t pos) const {
    if (lengths_[pos] > kInline) return long_.at(pos);
    return {slots_.data() + static_cast<size_t>(pos) * kSlot, lengths_[pos]};
}

// The slot is zeroed first, so the bytes after the name are NUL, and with at most 63 bytes copied
// the last byte stays NUL. A 100-byte name keeps its first 63 bytes here, length 100, and the
// whole string in long_. The erase drops a stale long entry when a position is reused for a short
// name.
void TNameSearch::Store(int32_t pos, const std::string& lower) {
    char* slot = slots_.data() + static_cast<size_t>(pos) * kSlot;
    std::memset(slot, 0, kSlot);
    std::memcpy(slot, lower.data(), std::min(lower.size(), kInline));
    lengths_[pos] = static_cast<uint16_t>(std::min<size_t>(lower.size(), 0xFFFF));
    if (lower.size() > kInline) long_[pos] = lower;
    else long_.erase(pos);
    hashes_[pos] = Hash(lower);
}

// The arrays are extended with placeholders first because Store writes by index.
void TNameSearch::Append(std::string_view name) {
    const auto pos = static_cast<int32_t>(Size());
    slots_.resize(slots_.size() + kSlot);
    lengths_.push_back(0);
    hashes_.push_back(0);
    Store(pos, LowerAscii(name));
    TableInsert(hashes_[pos], pos);
}

// An unchanged name returns before any table work. The old entry is removed with the old hash,
// before Store overwrites it.
void TNameSearch::Set(int32_t pos, std::string_view name) {
    const std::string lower = LowerAscii(name);
    if (NameAt(pos) == lower) return;
    TableRemove(hashes_[pos], pos);
    Store(pos, lower);
    TableInsert(hashes_[pos], pos);
}

// Table entries encode positions, so the entries for both pos and last are removed before the move
// and last is reinserted under pos. long_ at pos is erased first so that a short last name does
// not inherit pos's long string.
void TNameSearch::MoveLastTo(int32_t pos) {
    const auto last = static_cast<int32_t>(Size() - 1);
    TableRemove(hashes_[pos], pos);
    if (pos != last) {
        TableRemove(hashes_[last], last);
        std::memcpy(slots_.data() + static_cast<size_t>(pos) * kSlot,
                    slots_.data() + static_cast<size_t>(last) * kSlot, kSlot);
        lengths_[pos] = lengths_[last];
        hashes_[pos] = hashes_[last];
        long_.erase(pos);
        if (auto it = long_.find(last); it != long_.end()) long_[pos] = std::move(it->second);
        TableInsert(hashes_[pos], pos);
    }
    long_.erase(last);
    slots_.resize(slots_.size() - kSlot);
    lengths_.pop_back();
    hashes_.pop_back();
}

// Sizes start at 16 and double, staying powers of two so the mask works. Entries are reinserted
// from their home slot, taken from the hash bits stored in their upper half.
void TNameSearch::Grow() {
    std::vector<uint64_t> old;
    old.swap(table_);
    table_.assign(std::max<size_t>(16, old.size() * 2), 0);
    const size_t mask = table_.size() - 1;
    for (uint64_t v : old) {
        if (!v) continue;
        size_t i = (v >> 32) & mask;
        while (table_[i]) i = (i + 1) & mask;
        table_[i] = v;
    }
}

void TNameSearch::TableInsert(uint32_t hash, int32_t pos) {
    // Keep the table at most half full so that probe runs stay short.
    if ((Size() + 1) * 2 > table_.size()) Grow();
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i]) i = (i + 1) & mask;
    // The position is stored plus one so that a zero word can mark an empty slot.
    table_[i] = static_cast<uint64_t>(hash) << 32 | static_cast<uint32_t>(pos + 1);
}

// Removing an entry that is absent does nothing.
void TNameSearch::TableRemove(uint32_t hash, int32_t pos) {
    if (table_.empty()) return;
    const size_t mask = table_.size() - 1;
    const uint64_t value = static_cast<uint64_t>(hash) << 32 | static_cast<uint32_t>(pos + 1);
    size_t i = hash & mask;
    while (table_[i] && table_[i] != value) i = (i + 1) & mask;
    if (!table_[i]) return;
    // Backward-shift deletion: move later members of the run into the gap.
    size_t gap = i;
    for (size_t j = (i + 1) & mask; table_[j]; j = (j + 1) & mask) {
        const size_t home = (table_[j] >> 32) & mask;
        // Move j into the gap unless its home lies cyclically in (gap, j].
        const bool stays = gap <= j ? (home > gap && home <= j) : (home > gap || home <= j);
        if (!stays) {
            table_[gap] = table_[j];
            gap = j;
        }
    }
    table_[gap] = 0;
}

}  // namespace velmora
