#pragma once
// The database view's history of viewed entries, newest first. Each line:
// the ItemId as 8 digits, " [", the name, "]", blanks up to 44 characters,
// two blanks and the caption. Entries are found again by the ItemId at the
// start of a line, so a line survives the renumbering that deletions cause.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr size_t kHistoryLineWidth = 44;
inline constexpr size_t kHistoryNameLength = 60;

// The history line of an entry. Widths count characters (UTF-8 code points).
std::string HistoryLine(int32_t itemId, std::string_view name, std::string_view caption);

// The ItemId at the start of a line (leading blanks skipped); 0 when the
// line does not start with a number.
int32_t HistoryLineItemId(std::string_view line);

class TViewHistory {
public:
    // Puts the entry's line first and drops every older line of the same
    // name ("[" + name + "]", name cut to 60 characters). No length limit.
    void Add(int32_t itemId, std::string_view name, std::string_view caption);
    const std::vector<std::string>& Lines() const { return lines_; }
    // ItemId of line `index` (0-based); 0 outside the list.
    int32_t ItemIdOfLine(size_t index) const;
    // ItemId of the second line, which "Back" goes to; 0 with fewer than two.
    int32_t BackItemId() const { return ItemIdOfLine(1); }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace velmora
