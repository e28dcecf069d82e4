#pragma once
// The position-data table: a grid of text cells that position-data entries
// store as their payload (format "mmd_posdata", below), and
// the recognition of its point columns by their headers.
//
// Layout in memory: rows 1..RowCount(), columns 1..ColCount(), plus column
// 0 in every row, which the importers leave empty. Every cell is text.
// Check-box columns keep the tick in the first character of each cell ('1'
// ticked, '0' not), followed by the cell's text.
//
// Stored form (each line ends with CR LF):
//   <?xml version="1.0"?>
//   (empty line)
//   <!-- TRLData / KVL Component Suite -->
//   <replist sig="KVLCSuite" vers="900" id="mmd_posdata">
//   <comment>...</comment>
//   <numcols>6</numcols>
//   <numrows>2</numrows>
//   <commonheader>a &lt;b&gt; &#228;</commonheader>     "<", ">" and non-ASCII escaped
//   <colname ix="1">Latitude</colname>                 one per column
//   <columnformat ix="3">0.00</columnformat>           columns with a format
//   <checkedcolumn ix="4" />                           check-box columns
//   <cell ix="1" iy="1">48.117300</cell>               non-empty cells, row by row
//   <cell ix="4" iy="1" checked="">text</cell>         a ticked check-box cell
//   </replist>
// Cell texts, headers, formats and the comment are written as they are.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TBabelfish2000;

class TPosDataTable {
public:
    static constexpr std::string_view kPosDataId = "mmd_posdata";
    static constexpr char kTicked = '1';
    static constexpr char kUnticked = '0';

    std::string Identifier{kPosDataId};
    std::string Comment;
    std::string CommonHeader;
    // Display formats and check-box columns by column index.
    std::map<int, std::string> ColumnFormats;
    std::set<int> CheckBoxColumns;

    int ColCount() const { return static_cast<int>(headers_.size()) - 1; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Grows or shrinks; new cells and headers are empty.
    void SetColCount(int count);
    void SetRowCount(int count);
    // Appends a column with this header; returns its index.
    int AddColumn(std::string header);
    // Appends an empty row; returns its index (1-based).
    int AddRow();

    // Header of column 1..ColCount() (column 0 has an empty one).
    const std::string& Header(int col) const { return headers_.at(col); }
    void SetHeader(int col, std::string text) { headers_.at(col) = std::move(text); }
    // First column (1..ColCount()) with exactly this header; -1 if none.
    int FindColumn(std::string_view header) const;

    // Cells: col 0..ColCount(), row 1..RowCount(); out-of-range raises std::out_of_range.
    const std::string& Cell(int col, int row) const { return rows_.at(row - 1).cells.at(col); }
    std::string& Cell(int col, int row) { return rows_.at(row - 1).cells.at(col); }
    void SetCell(int col, int row, std::string text) { Cell(col, row) = std::move(text); }

    // Invalid rows stay in the table until DropInvalidRows() removes them,
    // keeping the order of the others.
    bool RowInvalid(int row) const { return rows_.at(row - 1).invalid; }
    void SetRowInvalid(int row, bool invalid) { rows_.at(row - 1).invalid = invalid; }
    int DropInvalidRows();

    void Clear();

private:
    struct TRow {
        std::vector<std::string> cells;
        bool invalid = false;
    };
    std::vector<std::string> headers_{std::string()};  // [0] belongs to column 0
    std::vector<TRow> rows_;
};

// The stored form above, byte for byte.
std::string WritePosDataTable(const TPosDataTable& table);
void WritePosDataTable(const TPosDataTable& table, std::string& out);
void WritePosDataTable(const TPosDataTable& table, std::vector<uint8_t>& out);

// True when a line holds both "<replist" and "kvlcsuite" (any case): the test
// by which XML position-data files are accepted; the identifier is not checked.
bool IsPosDataText(std::string_view bytes);

// Reads the stored form (any identifier; table.Identifier tells which).
// Elements are found by name, so their order and unknown elements do not
// matter; cells beyond numcols or numrows widen the table. Valid UTF-8 is
// taken as it is, other bytes as Windows-1252 (older files).
// False, with a reason in *error, when no replist line exists or the table
// would exceed the limits (kMaxPosDataColumns, or far more cells than it
// has filled: empty rows cost memory but nothing in the stored form);
// `table` is then unspecified. Whatever reads, reads back after writing.
constexpr int kMaxPosDataColumns = 4096;
bool ReadPosDataTable(std::string_view bytes, TPosDataTable& table, std::string* error = nullptr);

// The point columns of a table, recognised by their headers through the
// translated keys "$COLLAT1$".."$COLLAT4$" (and $COLLONG, $COLHGT, $COLDATE,
// $COLNAME, $COLSYMBOL), tried in the order 1 to 4. -1: no such column.
struct TPosDataColumns {
    int Lat = -1, Long = -1, Height = -1, Date = -1, Name = -1, Symbol = -1;
};
TPosDataColumns FindPosDataColumns(const TPosDataTable& table, TBabelfish2000& translator);

}  // namespace velmora
