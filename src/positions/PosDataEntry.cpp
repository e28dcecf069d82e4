/*
 * Turns position data into database entries. SavePosDataEntry drops a table's invalid rows and
 * measures its bounding box with PosDataBounds. It then writes the stored XML straight into a
 * memory stream's buffer and either updates the position-data entry of the same stored name or
 * adds one. AddPosDataXmlFile stores a file unchanged once a line of it looks like a replist
 * document. The remaining functions prepare input: reading cell numbers, building a table from a
 * filter's rows, splitting decoded text into lines and giving the current time as a day count.
 */
#include "PosDataEntry.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <stdexcept>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "NmeaImport.h"
#include "OleDate.h"
#include "ShellFiles.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

}  // namespace

// Trims blanks and tabs at both ends and one leading '+', which from_chars does not take; the
// whole rest must be the number. from_chars also reads "nan" and "inf", so callers range-test the
// result.
bool PosDataCellNumber(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

TPosDataBounds PosDataBounds(const TPosDataTable& table, TBabelfish2000& translator) {
    TPosDataBounds b;
    const TPosDataColumns cols = FindPosDataColumns(table, translator);
    if (cols.Lat < 0 || cols.Long < 0) return b;
    // Rows are 1-based. The first accepted point sets all four bounds and later points only widen
    // them, so a single point gives a box of zero size.
    for (int row = 1; row <= table.RowCount(); ++row) {
        if (table.RowInvalid(row)) continue;
        double lat = 0, lon = 0;
        // Written so that NaN fails the range tests.
        if (!PosDataCellNumber(table.Cell(cols.Lat, row), lat) || !(lat >= -90 && lat <= 90)) continue;
        if (!PosDataCellNumber(table.Cell(cols.Long, row), lon) || !(lon >= -180 && lon <= 180)) continue;
        if (b.Points++ == 0) {
            b.LowLat = b.HighLat = lat;
            b.LowLong = b.HighLong = lon;
            continue;
        }
        b.LowLat = std::min(b.LowLat, lat);
        b.HighLat = std::max(b.HighLat, lat);
        b.LowLong = std::min(b.LowLong, lon);
        b.HighLong = std::max(b.HighLong, lon);
    }
    return b;
}

TPosDataSaved SavePosDataEntry(TGeoDB& db, std::string_view name, TPosDataTable table,
                               TBabelfish2000& translator, double dateTime) {
    if (name.empty()) throw std::invalid_argument("a position-data entry needs a name");
    // The table arrives by value, so dropping invalid rows here leaves the caller's table as it
    // was; the row count and bounds describe what is stored.
    table.DropInvalidRows();
    TPosDataSaved saved;
    saved.Rows = table.RowCount();
    saved.Bounds = PosDataBounds(table, translator);

    TMemoryStream stream;
    // Straight into the store's buffer: a copy of a large track's text cost
    // as much as writing it.
    WritePosDataTable(table, stream.Data);
    TEntryFields fields;
    fields.Tag = btPositionData;
    fields.DateTime = dateTime;
    fields.LowLat = static_cast<float>(saved.Bounds.LowLat);
    fields.HighLat = static_cast<float>(saved.Bounds.HighLat);
    fields.LowLong = static_cast<float>(saved.Bounds.LowLong);
    fields.HighLong = static_cast<float>(saved.Bounds.HighLong);
    TBlobHeader header;
    header.Clear();

    // The name as the store keeps it, so that a long name finds the entry
    // an earlier save made of it.
    const std::string stored = StoredText(name, kNameCapacity);
    // Only position data is replaced: a photo or map of the same name must
    // not lose its payload to a track.
    const int existing = FindDocument(db, stored, btPositionData);
    // A result above 0 is an existing entry number; anything else adds a new entry.
    if (existing > 0) {
        db.UpdateBlobFromStream(existing, stored, stream, fields, header);
        saved.Entry = existing;
        saved.Replaced = true;
    } else {
        saved.Entry = db.AddBlobFromStream(stored, stream, fields, header);
    }
    return saved;
}

double PosDataNow() {
    // duration_cast truncates to whole seconds since the epoch before the conversion.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return UnixToOleLocal(seconds.count());
}

TPosDataTable PosDataTableFromFilter(const TFilterTable& filtered, std::string commonHeader) {
    TPosDataTable table;
    table.CommonHeader = std::move(commonHeader);
    for (const std::string& h : filtered.Headers) table.AddColumn(h);
    for (size_t r = 0; r < filtered.Rows.size(); ++r) {
        const int row = table.AddRow();
        const auto& cells = filtered.Rows[r];
        // Cells beyond the header count are dropped, and a row missing from Invalid counts as
        // valid.
        const size_t n = std::min(cells.size(), filtered.Headers.size());
        for (size_t c = 0; c < n; ++c) table.SetCell(static_cast<int>(c) + 1, row, cells[c]);
        table.SetRowInvalid(row, r < filtered.Invalid.size() && filtered.Invalid[r]);
    }
    return table;
}

std::vector<std::string> PosDataTextLines(std::string_view bytes) {
    const std::string text = DecodeNmeaText(bytes);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // Example: "a\r\nb\rc\n" gives "a", "b", "c": CR LF is taken as one end, and the loop
        // stops once start reaches the size, so the final LF adds no empty line; "a\n\nb" keeps
        // its empty middle line.
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(DecodeText(std::string_view(text).substr(start)));
            break;
        }
        lines.push_back(DecodeText(std::string_view(text).substr(start, end - start)));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

int AddPosDataXmlFile(TGeoDB& db, const std::string& path) {
    // The whole file is read for the test, and AddBlobFromFile is then handed the path to store
    // it.
    if (!IsPosDataText(ReadWholeFile(path))) return 0;
    TEntryFields fields;
    fields.Tag = btPositionData;
    TBlobHeader header;
    header.Clear();
    return db.AddBlobFromFile(path, fields, header);
}

}  // namespace velmora
