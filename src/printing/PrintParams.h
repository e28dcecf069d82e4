#pragma once
// The print setup's parameters and their file (".vlmprt"): an INI text with
// the one section "TV_PrtSetup". Lengths are millimetres on the paper.
// docs/file-formats.md describes the file. No Qt.
#include <array>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr const char* kPrintParamsSection = "TV_PrtSetup";
inline constexpr const char* kPrintParamsExtension = ".vlmprt";
inline constexpr const char* kPrintParamsFilter = "Printer Setup|*.vlmprt";

// The scale denominators of the scale choices 0 to 5; choice 6 is custom.
inline constexpr std::array<int, 6> kPrintScales{25000, 50000, 100000, 200000, 500000, 1000000};
inline constexpr int kCustomPrintScale = 6;
// Upper limits of the whole-number fields.
inline constexpr int kMaxPrintLength = 999;
inline constexpr int kMaxPrintOverlap = 99;
inline constexpr int kMaxCustomPrintScale = 99999999;

// The print setup window's starting values.
struct TPrintParams {
    std::string Title;
    std::string SubTitle;  // several lines, "\n" between them
    std::string Footnote;  // several lines
    int Orientation = 0;   // 0 portrait, 1 landscape
    int RangeSel = 0;      // 0 the visible part of the map, 1 the whole map
    int PrintScale = 4;    // index into kPrintScales, kCustomPrintScale for CustPrtScale
    int CustPrtScale = 300000;
    int TitSpace = 25;
    int SubTitSpace = 10;
    int SideMargin = 15;
    int FootNoteHeight = 20;
    int TitleTop = 15;
    int PageOverlap = 10;  // percent
    bool PageNumbers = false;
};

// What a key missing from a parameter file gives; differs from the starting
// values in the title, the custom scale and the page numbers.
TPrintParams MissingKeyPrintParams();

// The scale denominator of the chosen scale: the table's, or the custom
// field for kCustomPrintScale (and for an index outside the table).
int PrintScaleDenominator(const TPrintParams& params);

// Reads the section from an INI text; keys that are missing or hold no
// whole number (a radio index outside its choices, a boolean that is
// neither true nor false) take MissingKeyPrintParams()'s value.
TPrintParams ParsePrintParams(std::string_view iniText);
// `iniText` with the section's keys set to `params`; other sections, other
// keys and comments stay as they were.
std::string FormatPrintParams(std::string_view iniText, const TPrintParams& params);

// A file that does not exist or cannot be read gives MissingKeyPrintParams().
TPrintParams LoadPrintParams(const std::string& path);
// The name the parameters are saved under: `chosen` cut at the first dot of
// its file name, plus ".vlmprt" ("plan.a4.txt" -> "plan.vlmprt").
std::string PrintParamsFileName(const std::string& chosen);
// Writes the keys into PrintParamsFileName(chosen), keeping what else the
// file holds, and returns that name. Raises EInOutError when the file
// cannot be written.
std::string SavePrintParams(const std::string& chosen, const TPrintParams& params);

}  // namespace velmora
