#pragma once
// Position data as a database entry: the converted table of an import saved
// as a position-data document (kind 4), and XML position-data files stored
// as they are. No window and no Qt: the desktop program's save step and
// velmora-cli share these.
#include <string>
#include <string_view>
#include <vector>

#include "ImportFilter.h"
#include "PosDataTable.h"

namespace velmora {

class TBabelfish2000;
class TGeoDB;

// A cell as a number: blanks around it and a leading "+" allowed, nothing
// else; the C locale's "." whatever the environment says.
bool PosDataCellNumber(std::string_view text, double& value);

// Latitude and longitude range of a table's points. Points are the rows
// whose recognised latitude and longitude cells both hold a number within
// -90..90 and -180..180; other rows (header lines of a track file, a point
// without position, invalid rows) do not count. Without a point the box
// stays 0 rather than the placeholder extremes of an empty search, so the
// entry does not claim the whole world (or a box beyond it) in the
// spatial index.
struct TPosDataBounds {
    int Points = 0;
    double LowLat = 0, HighLat = 0, LowLong = 0, HighLong = 0;
};
TPosDataBounds PosDataBounds(const TPosDataTable& table, TBabelfish2000& translator);

struct TPosDataSaved {
    int Entry = 0;          // entry number
    bool Replaced = false;  // an entry of that name was replaced
    int Rows = 0;           // rows stored
    TPosDataBounds Bounds;
};

// Stores `table` without its invalid rows as a position-data entry named
// `name` (cut to the store's 59 bytes), dated `dateTime` (day count), with an
// empty BLOB header and the bounding box above. A position-data entry of
// that name (ASCII case ignored) gets the new payload and fields; entries of
// other kinds are never replaced: a new entry is added then. `name` must not
// be empty (std::invalid_argument).
TPosDataSaved SavePosDataEntry(TGeoDB& db, std::string_view name, TPosDataTable table,
                               TBabelfish2000& translator, double dateTime);

// The current local time as a day count, as entries are dated.
double PosDataNow();

// The converted table of a filtered text import: columns as the filter
// produced them ("###" first), invalid rows kept and marked.
TPosDataTable PosDataTableFromFilter(const TFilterTable& filtered, std::string commonHeader);

// The lines of a text file for the text import: UTF-16 (with or without a
// byte-order mark) is decoded, each line read as UTF-8 when it is valid and
// as Windows-1252 otherwise. Lines end at LF, CR LF or CR; a final line end
// opens no further line.
std::vector<std::string> PosDataTextLines(std::string_view bytes);

// Adds an XML position-data file unchanged as a position-data entry named
// with its file name, dated with its modification time, its path as source;
// the bounding box stays 0. Returns 0 (storing nothing) when no line of the
// file holds "<replist" and "kvlcsuite" (IsPosDataText). An unreadable file
// raises EInOutError.
int AddPosDataXmlFile(TGeoDB& db, const std::string& path);

}  // namespace velmora
