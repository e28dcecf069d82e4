#pragma once
// Landmark sets stored as position-data entries: the grid a set is saved
// as, the landmarks read back from any position-data table, and copying
// sets between databases. No Qt; the map page and velmora-cli share these.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Landmarks.h"
#include "PosDataEntry.h"
#include "PosDataTable.h"

namespace velmora {

class TBabelfish2000;
class TGeoDB;

// The grid of a set: columns "###", "Name", "Latitude", "Longitude",
// "Altitude", "Time", "Symbol"; row numbers in five digits, positions with
// six decimals, altitude without decimals, time as "YYYY-MM-DD HH:NN:SS"
// (empty for a time stamp of 0).
TPosDataTable LandmarkSetTable(const std::vector<TLandMark>& landmarks);

// Saves the set as position-data entry `name` (an entry of exactly that
// name is replaced), dated `now`.
TPosDataSaved SaveLandmarkSet(TGeoDB& db, std::string_view name, const std::vector<TLandMark>& landmarks,
                              TBabelfish2000& translator, double now);

// The proposed name of a new set: "Untitled Landmarks" translated, a blank
// and "(YYYY-MM-DD HH:NN:SS)".
std::string DefaultLandmarkSetName(TBabelfish2000& translator, double now);

// Every row of a table as a landmark, columns found by their headers:
// symbol number from the rounded symbol cell clamped to 1..255 (1 without
// a symbol column), time read as "yyyy-MM-dd HH:mm:ss" (0 when it does not
// read), altitude 0 without an altitude column, the symbol's look. Cells
// that hold no number give 0.
std::vector<TLandMark> LandmarksFromTable(const TPosDataTable& table, TBabelfish2000& translator,
                                          const TSymbolRepository& symbols);

// Copies position-data entries of `other` into `db` with name, payload,
// header, state flags, altitude, date, bounds and kind. Returns the new
// entry numbers (entries that cannot be read are left out).
std::vector<int> CopyLandmarkSets(TGeoDB& db, TGeoDB& other, const std::vector<int>& entries);

}  // namespace velmora
