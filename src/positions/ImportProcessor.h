#pragma once
// The state behind the review window of the text and NMEA imports: the raw
// lines of the file with their numbers, the converted table, duplicate
// removal, the symbol number, stepping through invalid rows and the name
// proposed when saving. No window and no Qt: the desktop program shows this,
// velmora-cli shares the filter listing and reading.
//
// In a text import, row r of the converted table belongs to raw line r (the
// filter converts line by line), so both lists mark and scroll to the same
// row. In an NMEA import the rows are points and never invalid.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ImportFilter.h"
#include "PosDataEntry.h"
#include "PosDataTable.h"

namespace velmora {

class TBabelfish2000;
class TGeoDB;

// A line of the source file and its number (1-based, kept through duplicate
// removal so that gaps show what went).
struct TRawLine {
    int Number = 0;
    std::string Text;
};

// n as six digits with leading zeros ("000042"); wider numbers whole.
std::string SixDigitNumber(int n);

// Lines numbered 1, 2, 3 ... `progress` (0..100) is called every
// lines/100 lines.
std::vector<TRawLine> NumberLines(std::vector<std::string> lines,
                                  const std::function<void(int percent)>& progress = {});

struct TDuplicateRemoval {
    int Removed = 0;
    int Kept = 0;
};

// Removes every line whose text (compared byte for byte) equals an earlier
// line's; the first occurrence stays with its number, the order stays.
TDuplicateRemoval RemoveDuplicateLines(std::vector<TRawLine>& lines);

// Writes `symbol` as decimal text into the cell of every row in the first
// column whose header is one of `symbolHeaders`; false when there is none.
bool WriteSymbolNumber(TPosDataTable& table, int symbol, const std::vector<std::string>& symbolHeaders);

// The first invalid row after `after` (1-based; 0 starts at the top),
// searching on to the end and then once from the top; 0 when no row is
// invalid.
int NextInvalidRow(const TPosDataTable& table, int after);

// The name offered when saving an import: the file name (without folder)
// cut at its first ".", two blanks and "(YYYY-MM-DD HH:NN:SS)" of `dateTime`
// (day count).
std::string PosDataNameProposal(std::string_view path, double dateTime);

// The translated headers that count as a symbol column ("$COLSYMBOL1$" to
// "$COLSYMBOL4$").
std::vector<std::string> SymbolColumnHeaders(TBabelfish2000& translator);

// An import filter entry as the filter choice lists it.
struct TFilterChoice {
    int Entry = 0;
    std::string Name;
    std::string Caption;  // "[" + six-digit entry number + "] " + name
};

// Every BLOB entry of kind btImportFilter, in database order.
std::vector<TFilterChoice> ImportFilterChoices(TGeoDB& db);

// The text of filter entry `entry`; nullopt when its payload cannot be read.
std::optional<std::string> ReadImportFilterText(TGeoDB& db, int entry);

// Editing a stored position-data entry (the landmark editor).
// The table of entry `entry`; nullopt, with the reason in *error, when the
// payload cannot be read or holds no position-data table.
std::optional<TPosDataTable> LoadPosDataEntry(TGeoDB& db, int entry, std::string* error = nullptr);
// Writes `table` back as the payload of `entry` (kind btPositionData) dated
// `dateTime`, with the box of PosDataBounds, so that a table without points
// gets 0 rather than an inverted box. The name, the BLOB header, the state
// flags, CFg and Altitude stay as they were.
TPosDataBounds UpdatePosDataEntry(TGeoDB& db, int entry, const TPosDataTable& table, TBabelfish2000& translator,
                                  double dateTime);

enum class TImportMode { imText, imNmea };

// One review: the raw lines and the converted table. A text import starts
// with the columns "###" and "Unknown" and no rows, and cannot be saved
// until a filter has been applied; an NMEA import arrives converted.
class TImportProcessor {
public:
    explicit TImportProcessor(TImportMode mode = TImportMode::imText);

    TImportMode Mode() const { return mode_; }
    void SetLines(std::vector<TRawLine> lines) { lines_ = std::move(lines); }
    const std::vector<TRawLine>& Lines() const { return lines_; }
    // The NMEA import's points.
    void SetTable(TPosDataTable table);
    const TPosDataTable& Table() const { return table_; }
    // Why each row is invalid (empty when it is not, or nothing is known).
    const std::vector<std::string>& Problems() const { return problems_; }
    bool CanSave() const { return canSave_; }

    // Options for filter runs; the symbol number and line numbers are set
    // by the processor itself.
    TFilterOptions& FilterOptions() { return options_; }
    std::string CommonHeader = "Converted Position Data";

    // Converts every line with `filterText` (see ApplyImportFilter, whose
    // exceptions pass through, leaving the table as it was); returns the
    // number of invalid rows.
    int ApplyFilter(std::string_view filterText);
    bool FilterApplied() const { return filter_.has_value(); }

    // Removes duplicate lines; an applied filter runs again over what is
    // left so that rows still belong to lines.
    TDuplicateRemoval RemoveDuplicates();

    int SymbolNumber() const { return options_.SymbolNumber; }
    // Clamped to 1..256; written into the symbol column when it changes.
    void SetSymbolNumber(int symbol);

    int InvalidCount() const;
    int NextInvalid(int after) const { return NextInvalidRow(table_, after); }

private:
    void Initial();

    TImportMode mode_;
    std::vector<TRawLine> lines_;
    TPosDataTable table_;
    std::vector<std::string> problems_;
    TFilterOptions options_;
    std::optional<std::string> filter_;
    bool canSave_ = false;
};

}  // namespace velmora
