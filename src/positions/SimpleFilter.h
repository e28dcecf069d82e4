#pragma once
// Simple import filters: the settings of the form-filling filter dialog,
// their text form, and their application to lines of a text file.
//
// Text form (CR LF line ends, in this order):
//   # [Nicename=NAME]
//   [#wizzard#] - DO NOT EDIT MANUALLY!
//   Skip=N
//   Separator=TEXT            at most 8 bytes
//   Columns=LAT,LONG,ALT,DATE,TIME,TEXT    field numbers 1-20, 0 for none
//   Conversion=0|1|2          none, feet to metres, metres to feet
//   DateFmt=PATTERN
//   TimeFmt=PATTERN
//   StartTrig=REGEX
//   StopTrig=REGEX
// Reading looks for the keys in every line, case as written. A line holds one
// setting: the key found earliest in it, so that a trigger such as
// "StartTrig=Skip=" does not also set Skip. A value runs to the end of the
// line (blanks kept: a blank separator is legal), the name to the next "]".
// Bad numbers keep the default; column numbers outside 0-20 are 0.
//
// Separator escapes: "\#" + decimal code is that character (U+code), so
// "\#9" is a tab. "\#129" anywhere in the separator selects blank separation
// (split at runs of blanks and tabs), "\#130" column alignment (split at runs
// of blanks and tabs that hold two blanks or a tab); in both, blanks at the
// line's start and end are ignored. An empty separator leaves the line whole.
// Triggers use TGrep patterns, case ignored (catalogue/TGrep.h).
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::string_view kWizardMark = "[#wizzard#]";
inline constexpr int kMaxSeparatorBytes = 8;
inline constexpr int kMaxFieldNumber = 20;

enum TAltitudeConversion : int { acNone = 0, acFeetToMetres = 1, acMetresToFeet = 2 };

// Index into TSimpleFilter::Columns.
enum TSimpleColumn : int { scLatitude, scLongitude, scAltitude, scDate, scTime, scText };

struct TSimpleFilter {
    std::string Name;
    int Skip = 0;
    std::string Separator = ",";
    std::array<int, 6> Columns{0, 0, 0, 0, 0, 0};
    int Conversion = acNone;
    std::string DateFmt = "yyyy-MM-dd HH:mm:ss";
    std::string TimeFmt = "H:m:s";
    std::string StartTrig;
    std::string StopTrig;
};

// Whether a filter text is a simple filter (holds "[#wizzard#]").
bool IsSimpleFilterText(std::string_view filterText);

std::string SimpleFilterToText(const TSimpleFilter& filter);
TSimpleFilter SimpleFilterFromText(std::string_view filterText);

// How a separator splits.
struct TSeparator {
    enum TMode { smPlain, smBlanks, smColumns } Mode = smPlain;
    std::string Text;  // smPlain: the separator with escapes replaced
};
TSeparator DecodeSeparator(std::string_view separator);

// Fields of `line`, numbered from 1 (element 0 is field 1).
std::vector<std::string> SplitFields(std::string_view line, const TSeparator& separator);

// One line through a simple filter, without skip and triggers.
struct TSimpleLineResult {
    std::vector<std::string> Fields;
    // Headers and converted texts of the columns in use, in the order
    // "Latitude", "Longitude", "Altitude", "Date", "Add.Text".
    std::vector<std::string> Headers;
    std::vector<std::string> Values;
    bool Valid = false;
    std::string Error;  // why the line is invalid
};

// The result headers of `filter` (columns in use).
std::vector<std::string> SimpleFilterHeaders(const TSimpleFilter& filter);

TSimpleLineResult ApplySimpleFilterToLine(const TSimpleFilter& filter, std::string_view line);

}  // namespace velmora
