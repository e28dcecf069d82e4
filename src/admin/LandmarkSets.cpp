/*
 * Converts between landmark lists and position-data tables, and copies landmark sets between
 * databases. LandmarkSetTable lays a set out in a fixed column order that SaveLandmarkSet stores.
 * LandmarksFromTable goes the other way, finding columns by their headers so that any
 * position-data table can be read. NumberOr and TimeOf turn absent or unreadable cells into
 * defaults.
 */
#include "LandmarkSets.h"

#include <cmath>
#include <cstdio>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "KVL_Math1.h"
#include "KVL_Tr.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {

namespace {

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// A negative column means the table lacks it; that, or a cell that does not read as a number,
// gives the fallback.
double NumberOr(const TPosDataTable& table, int col, int row, double otherwise) {
    double v = 0;
    return col >= 0 && PosDataCellNumber(table.Cell(col, row), v) ? v : otherwise;
}

// A reported scan error and a thrown conversion error both give 0, which LandmarkSetTable writes
// back as an empty cell.
double TimeOf(const TPosDataTable& table, int col, int row) {
    if (col < 0) return 0;
    int error = 0;
    try {
        const double t = ScanDateTime(table.Cell(col, row), "yyyy-MM-dd HH:mm:ss", 1, error);
        return error == 0 ? t : 0;
    } catch (const EConvertError&) {
        return 0;
    }
}

// Entry numbers run from 1 to NumEntries. Any other number, or a closed database, is refused
// before RetrieveBLOB is asked.
bool HasEntry(TGeoDB& db, int n) { return db.IsOpen() && n >= 1 && n <= db.NumEntries(); }

}  // namespace

TPosDataTable LandmarkSetTable(const std::vector<TLandMark>& landmarks) {
    TPosDataTable table;
    for (const char* head : {"###", "Name", "Latitude", "Longitude", "Altitude", "Time", "Symbol"})
        table.AddColumn(head);
    for (const TLandMark& m : landmarks) {
        const int row = table.AddRow();
        char number[16];
        // Cells are addressed from column 1 in the order the headers were added. The row number is
        // padded to five digits, e.g. row 7 as 00007.
        std::snprintf(number, sizeof number, "%05d", row);
        table.SetCell(1, row, number);
        table.SetCell(2, row, m.Name);
        table.SetCell(3, row, Fixed(m.Latitude, 6));
        table.SetCell(4, row, Fixed(m.Longitude, 6));
        table.SetCell(5, row, Fixed(m.Altitude, 0));
        // A landmark without a time gets an empty cell rather than the day count's origin.
        table.SetCell(6, row, m.TimeStamp != 0 ? FormatOleDate(m.TimeStamp) : std::string());
        table.SetCell(7, row, std::to_string(m.SymbolNr));
    }
    return table;
}

TPosDataSaved SaveLandmarkSet(TGeoDB& db, std::string_view name, const std::vector<TLandMark>& landmarks,
                              TBabelfish2000& translator, double now) {
    return SavePosDataEntry(db, name, LandmarkSetTable(landmarks), translator, now);
}

std::string DefaultLandmarkSetName(TBabelfish2000& translator, double now) {
    return translator.Translate(Tr("Untitled Landmarks")) + " (" + FormatOleDate(now) + ")";
}

std::vector<TLandMark> LandmarksFromTable(const TPosDataTable& table, TBabelfish2000& translator,
                                          const TSymbolRepository& symbols) {
    const TPosDataColumns cols = FindPosDataColumns(table, translator);
    std::vector<TLandMark> landmarks;
    landmarks.reserve(static_cast<size_t>(table.RowCount()));
    // Rows are counted from 1 up to RowCount inclusive.
    for (int row = 1; row <= table.RowCount(); ++row) {
        // A missing or unreadable symbol cell gives 1 before clamping.
        const uint8_t symbol = ClampSymbolNr(NumberOr(table, cols.Symbol, row, 1));
        const std::string name = cols.Name >= 0 ? table.Cell(cols.Name, row) : std::string();
        landmarks.push_back(MakeLandmark(NumberOr(table, cols.Lat, row, 0), NumberOr(table, cols.Long, row, 0),
                                         NumberOr(table, cols.Height, row, 0), symbol, name,
                                         TimeOf(table, cols.Date, row), symbols));
    }
    return landmarks;
}

std::vector<int> CopyLandmarkSets(TGeoDB& db, TGeoDB& other, const std::vector<int>& entries) {
    std::vector<int> copied;
    for (int n : entries) {
        TMemoryStream stream;
        TBlobHeader header;
        if (!HasEntry(other, n) || !other.RetrieveBLOB(n, stream, header)) continue;
        const TGeoDBEntry e = other.GetEntry(n);
        TEntryFields f;
        f.Tag = btPositionData;
        f.StateFlags = e.StateFlags;
        f.Altitude = e.Altitude;
        f.DateTime = e.DateTime;
        f.LowLat = e.LowLat;
        f.HighLat = e.HighLat;
        f.LowLong = e.LowLong;
        f.HighLong = e.HighLong;
        // New entry numbers keep the order of the given entries. The source's kind is not checked:
        // every copy is stored as position data.
        copied.push_back(db.AddBlobFromStream(e.Name, stream, f, header));
    }
    return copied;
}

}  // namespace velmora
