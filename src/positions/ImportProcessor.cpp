/*
 * Holds the helpers and the state behind an import review. The helpers number raw lines, drop
 * duplicate texts, write a symbol number into the symbol column, step through invalid rows,
 * propose a save name, list and read filter entries, and load or rewrite a position-data entry.
 * TImportProcessor keeps the raw lines, the converted table, one problem text per row, the filter
 * options and the last filter text. ApplyFilter rebuilds the table from the lines with their own
 * numbers. RemoveDuplicates runs that filter again, and SetSymbolNumber rewrites the symbol column
 * of the current table.
 */
#include "ImportProcessor.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {

namespace {

// Upper bound of the symbol number in SetSymbolNumber.
constexpr int kMaxSymbol = 256;

}  // namespace

std::string SixDigitNumber(int n) {
    char text[24];
    std::snprintf(text, sizeof text, "%06d", n);
    return text;
}

// Taken by value so each text can be moved into its TRawLine.
std::vector<TRawLine> NumberLines(std::vector<std::string> lines, const std::function<void(int percent)>& progress) {
    std::vector<TRawLine> numbered;
    numbered.reserve(lines.size());
    // At least 1, so short inputs still report: with 250 lines the step is 2, giving calls at i =
    // 0, 2, 4 … with percent i * 100 / 250.
    const size_t step = std::max<size_t>(1, lines.size() / 100);
    for (size_t i = 0; i < lines.size(); ++i) {
        numbered.push_back({static_cast<int>(i) + 1, std::move(lines[i])});
        if (progress && i % step == 0) progress(static_cast<int>(i * 100 / lines.size()));
    }
    if (progress) progress(100);
    return numbered;
}

TDuplicateRemoval RemoveDuplicateLines(std::vector<TRawLine>& lines) {
    // Keeping the first occurrence in file order gives the same lines as
    // sorting by text and numbering the survivors again, and a track keeps
    // its order whatever a sort would do with equal keys.
    std::vector<bool> keep(lines.size(), false);
    {
        // The views point into lines[i].Text, which stay in place until the move loop below; the
        // set is scoped to die before the texts are moved out.
        std::unordered_set<std::string_view> seen;
        seen.reserve(lines.size());
        // insert yields false for a text seen before, so only its first line is kept.
        for (size_t i = 0; i < lines.size(); ++i) keep[i] = seen.insert(lines[i].Text).second;
    }
    std::vector<TRawLine> kept;
    for (size_t i = 0; i < lines.size(); ++i)
        if (keep[i]) kept.push_back(std::move(lines[i]));
    TDuplicateRemoval result;
    // With 10 lines of which 3 repeat earlier ones, Removed is 3 and Kept 7.
    result.Removed = static_cast<int>(lines.size() - kept.size());
    result.Kept = static_cast<int>(kept.size());
    lines = std::move(kept);
    return result;
}

bool WriteSymbolNumber(TPosDataTable& table, int symbol, const std::vector<std::string>& symbolHeaders) {
    int column = -1;
    // Columns are 1-based; the loop stops at the first header found in the list.
    for (int c = 1; c <= table.ColCount() && column < 0; ++c)
        if (std::find(symbolHeaders.begin(), symbolHeaders.end(), table.Header(c)) != symbolHeaders.end())
            column = c;
    if (column < 0) return false;
    const std::string text = std::to_string(symbol);
    for (int row = 1; row <= table.RowCount(); ++row) table.SetCell(column, row, text);
    return true;
}

int NextInvalidRow(const TPosDataTable& table, int after) {
    const int rows = table.RowCount();
    // With 5 rows and after 3 the search runs 4, 5, then 1, 2, 3. Row `after` is tested last, and
    // an `after` beyond the table starts over at row 1.
    const int start = std::clamp(after, 0, rows);
    for (int row = start + 1; row <= rows; ++row)
        if (table.RowInvalid(row)) return row;
    for (int row = 1; row <= start; ++row)
        if (table.RowInvalid(row)) return row;
    return 0;
}

std::string PosDataNameProposal(std::string_view path, double dateTime) {
    std::string_view name = FileNamePart(path);
    // The cut is at the first dot: "log.backup.txt" gives "log".
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name) + "  (" + FormatOleDate(dateTime) + ")";
}

std::vector<std::string> SymbolColumnHeaders(TBabelfish2000& translator) {
    std::vector<std::string> headers;
    for (int k = 1; k <= 4; ++k) headers.push_back(translator.Translate("$COLSYMBOL" + std::to_string(k) + "$"));
    return headers;
}

std::vector<TFilterChoice> ImportFilterChoices(TGeoDB& db) {
    std::vector<TFilterChoice> choices;
    if (!db.IsOpen()) return choices;
    // Entries are numbered from 1; a closed database gives an empty list.
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.ItemType == itBLOB && e.Tag == btImportFilter)
            choices.push_back({n, e.Name, "[" + SixDigitNumber(n) + "] " + e.Name});
    }
    return choices;
}

std::optional<std::string> ReadImportFilterText(TGeoDB& db, int entry) {
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(entry, stream, header)) return std::nullopt;
    return std::string(stream.Data.begin(), stream.Data.end());
}

std::optional<TPosDataTable> LoadPosDataEntry(TGeoDB& db, int entry, std::string* error) {
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(entry, stream, header)) {
        if (error != nullptr) *error = "the entry cannot be read";
        return std::nullopt;
    }
    TPosDataTable table;
    // The payload bytes are viewed without a copy; ReadPosDataTable fills *error when they are no
    // table.
    const std::string_view bytes(reinterpret_cast<const char*>(stream.Data.data()), stream.Data.size());
    if (!ReadPosDataTable(bytes, table, error)) return std::nullopt;
    return table;
}

TPosDataBounds UpdatePosDataEntry(TGeoDB& db, int entry, const TPosDataTable& table, TBabelfish2000& translator,
                                  double dateTime) {
    // Read first: its name and fields are written back unchanged except those set below.
    const TGeoDBEntry old = db.GetEntry(entry);
    TMemoryStream stream;
    TBlobHeader header;
    // The header is kept: read it before the payload is replaced.
    if (!db.RetrieveBLOB(entry, stream, header)) header.Clear();
    // The box comes from the new table, before its bytes replace the old payload.
    const TPosDataBounds bounds = PosDataBounds(table, translator);
    const std::string bytes = WritePosDataTable(table);
    stream.Data.assign(bytes.begin(), bytes.end());
    // Rewinds the stream to its first byte before it is handed on.
    stream.Position = 0;
    TEntryFields fields = FieldsOf(old);
    fields.Tag = btPositionData;
    fields.DateTime = dateTime;
    fields.LowLat = static_cast<float>(bounds.LowLat);
    fields.HighLat = static_cast<float>(bounds.HighLat);
    fields.LowLong = static_cast<float>(bounds.LowLong);
    fields.HighLong = static_cast<float>(bounds.HighLong);
    db.UpdateBlobFromStream(entry, old.Name, stream, fields, header);
    return bounds;
}

TImportProcessor::TImportProcessor(TImportMode mode) : mode_(mode) {
    Initial();
    // Initial runs for both modes. Only NMEA may save at once, because its table arrives
    // converted.
    canSave_ = mode_ == TImportMode::imNmea;
}

void TImportProcessor::Initial() {
    table_.Clear();
    table_.CommonHeader = CommonHeader;
    table_.AddColumn("###");
    table_.AddColumn("Unknown");
    problems_.clear();
}

void TImportProcessor::SetTable(TPosDataTable table) {
    table_ = std::move(table);
    problems_.assign(static_cast<size_t>(table_.RowCount()), std::string());
}

int TImportProcessor::ApplyFilter(std::string_view filterText) {
    std::vector<std::string> texts;
    texts.reserve(lines_.size());
    // Rebuilt on each run, so "###" shows the raw numbers that survive duplicate removal.
    options_.LineNumbers.clear();
    for (const TRawLine& line : lines_) {
        texts.push_back(line.Text);
        options_.LineNumbers.push_back(line.Number);
    }
    const TFilterTable filtered = ApplyImportFilter(filterText, texts, options_);
    // Members change only after ApplyImportFilter returns, so an exception leaves filter_ and
    // canSave_ as they were too.
    table_ = PosDataTableFromFilter(filtered, CommonHeader);
    problems_ = filtered.Problems;
    // Keeps one problem entry per table row, whatever row count PosDataTableFromFilter produced.
    problems_.resize(static_cast<size_t>(table_.RowCount()));
    filter_ = std::string(filterText);
    canSave_ = true;
    return filtered.InvalidCount();
}

TDuplicateRemoval TImportProcessor::RemoveDuplicates() {
    const TDuplicateRemoval result = RemoveDuplicateLines(lines_);
    if (filter_) {
        // A copy: ApplyFilter reassigns filter_, so a view into *filter_ would point into the
        // string being replaced.
        const std::string filter = *filter_;
        ApplyFilter(filter);
    }
    return result;
}

void TImportProcessor::SetSymbolNumber(int symbol) {
    // 0 becomes 1 and 300 becomes 256; an unchanged number writes nothing. The stored number also
    // feeds later filter runs even when no symbol column exists.
    symbol = std::clamp(symbol, 1, kMaxSymbol);
    if (symbol == options_.SymbolNumber) return;
    options_.SymbolNumber = symbol;
    WriteSymbolNumber(table_, symbol, options_.SymbolHeaders);
}

int TImportProcessor::InvalidCount() const {
    int count = 0;
    for (int row = 1; row <= table_.RowCount(); ++row) count += table_.RowInvalid(row) ? 1 : 0;
    return count;
}

}  // namespace velmora
