#include "NameSearch.h"

#include <algorithm>
#include <cstring>

#include "GeoDBTypes.h"

namespace velmora {

void TNameSearch::Clear() {
    names_.clear();
    exact_.clear();
    packed_.clear();
    offsets_.clear();
    packedValid_ = false;
}

void TNameSearch::Append(std::string_view name) {
    names_.push_back(LowerAscii(name));
    exact_[names_.back()].push_back(static_cast<int32_t>(names_.size() - 1));
    if (packedValid_) {
        offsets_.push_back(packed_.size());
        packed_ += names_.back();
        packed_ += '\0';
    }
}

void TNameSearch::RemoveFromMap(const std::string& name, int32_t pos) {
    auto it = exact_.find(name);
    if (it == exact_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), pos), v.end());
    if (v.empty()) exact_.erase(it);
}

void TNameSearch::Set(int32_t pos, std::string_view name) {
    std::string lower = LowerAscii(name);
    if (lower == names_[pos]) return;
    RemoveFromMap(names_[pos], pos);
    names_[pos] = std::move(lower);
    exact_[names_[pos]].push_back(pos);
    packedValid_ = false;
}

void TNameSearch::MoveLastTo(int32_t pos) {
    auto last = static_cast<int32_t>(names_.size() - 1);
    RemoveFromMap(names_[pos], pos);
    if (pos != last) {
        RemoveFromMap(names_[last], last);
        names_[pos] = std::move(names_[last]);
        exact_[names_[pos]].push_back(pos);
    }
    names_.pop_back();
    packedValid_ = false;
}

int32_t TNameSearch::FindExact(const std::string& lowerName, int32_t start,
                               const std::function<bool(int32_t)>& accept) const {
    auto it = exact_.find(lowerName);
    if (it == exact_.end()) return -1;
    int32_t best = -1;
    for (int32_t pos : it->second)
        if (pos >= start && (best < 0 || pos < best) && accept(pos)) best = pos;
    return best;
}

void TNameSearch::Pack() {
    packed_.clear();
    offsets_.clear();
    offsets_.reserve(names_.size());
    for (const auto& n : names_) {
        offsets_.push_back(packed_.size());
        packed_ += n;
        packed_ += '\0';
    }
    packedValid_ = true;
}

int32_t TNameSearch::FindSubstring(std::string_view pattern, int32_t start,
                                   const std::function<bool(int32_t)>& accept) {
    const auto count = static_cast<int32_t>(names_.size());
    if (start >= count) return -1;
    if (pattern.find('\0') != std::string_view::npos) {
        // A separator could be matched: compare name by name instead.
        for (int32_t pos = start; pos < count; ++pos)
            if (names_[pos].find(pattern) != std::string::npos && accept(pos)) return pos;
        return -1;
    }
    if (!packedValid_) Pack();
    size_t from = offsets_[start];
    while (from < packed_.size()) {
        const void* hit = memmem(packed_.data() + from, packed_.size() - from, pattern.data(), pattern.size());
        if (!hit) return -1;
        size_t at = static_cast<const char*>(hit) - packed_.data();
        auto pos = static_cast<int32_t>(std::upper_bound(offsets_.begin(), offsets_.end(), at) - offsets_.begin() - 1);
        if (accept(pos)) return pos;
        // Go on behind this name.
        if (pos + 1 >= count) return -1;
        from = offsets_[pos + 1];
    }
    return -1;
}

}  // namespace velmora
