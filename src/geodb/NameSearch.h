#pragma once
// Fast name lookups over the entry table with the results of a plain scan in
// entry-number order: exact names through a hash map, substrings through one
// packed buffer of all lower-cased names.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

class TNameSearch {
public:
    void Clear();
    // Names are given as stored (they are lower-cased here).
    void Append(std::string_view name);
    void Set(int32_t pos, std::string_view name);
    // Moves the last name to `pos` and drops the last place.
    void MoveLastTo(int32_t pos);
    size_t Size() const { return names_.size(); }

    // First position >= start whose lower-cased name equals `lowerName` and
    // that `accept` admits; -1 when none.
    int32_t FindExact(const std::string& lowerName, int32_t start,
                      const std::function<bool(int32_t)>& accept) const;
    // The same for names that contain `lowerPattern` (not empty).
    int32_t FindSubstring(std::string_view lowerPattern, int32_t start,
                          const std::function<bool(int32_t)>& accept);

private:
    void RemoveFromMap(const std::string& name, int32_t pos);
    void Pack();

    std::vector<std::string> names_;  // lower-cased, by entry position
    std::unordered_map<std::string, std::vector<int32_t>> exact_;
    // Packed names separated by NUL bytes, rebuilt after changes.
    std::string packed_;
    std::vector<size_t> offsets_;
    bool packedValid_ = false;
};

}  // namespace velmora
