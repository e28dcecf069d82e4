#pragma once
// Applying a data import filter (simple or script) to the lines of a text
// file, giving the converted table of the text import. No database and no
// window here: the caller reads the filter entry and shows the table.
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The converted lines. Headers[0] is "###"; every row has one cell per
// header (a script may add columns late: earlier rows get empty cells).
struct TFilterTable {
    std::vector<std::string> Headers;
    std::vector<std::vector<std::string>> Rows;
    std::vector<bool> Invalid;          // per row
    std::vector<std::string> Problems;  // per row: why it is invalid (error message), else empty

    int InvalidCount() const;
    // Column index of `header`; -1 when absent.
    int Column(std::string_view header) const;
};

struct TFilterOptions {
    // Written into the added "Symbol" column (decimal text).
    int SymbolNumber = 1;
    // Headers that count as a symbol column already (the translated names).
    std::vector<std::string> SymbolHeaders{"Symbol"};
    // The lines' own numbers for "###" (after duplicate removal); empty:
    // 1, 2, 3 ...
    std::vector<int> LineNumbers;
    // Script debug output file (empty: none); see kScriptDebugFileName.
    std::string DebugFileName;
    // Seed of the script functions rand and gauss.
    unsigned RandomSeed = 1;
};

// Applies `filterText` to `lines` (without line ends). A text holding
// "[#wizzard#]" is a simple filter, any other a script. Raises
// EKVLStringlError when a trigger of a simple filter is no valid pattern;
// every other problem only marks lines invalid.
TFilterTable ApplyImportFilter(std::string_view filterText, const std::vector<std::string>& lines,
                               const TFilterOptions& options = {});

// The entry name of a filter file is ImportFilterEntryName (DocumentNames.h).

}  // namespace velmora
