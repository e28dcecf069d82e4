#pragma once
// The small text scanners that the map files are read with: a tag reader for
// the calibration and symbol files (line- and tag-oriented, not a general XML
// parser), attribute lookup, number scanning and StripExtension. The file
// layouts are described in docs/file-formats.md. No Qt.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// A read position in a text held in memory. The calibration and symbol
// readers look for their start line line by line and then read tags from the
// same position, so both kinds of reading share one source.
class TTextSource {
public:
    explicit TTextSource(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    size_t Position() const { return pos_; }
    // Positions beyond the end are kept at the end.
    void SetPosition(size_t pos) { pos_ = pos < text_.size() ? pos : text_.size(); }
    std::string_view Text() const { return text_; }
    // The next byte, or -1 at the end.
    int Get() { return AtEnd() ? -1 : static_cast<unsigned char>(text_[pos_++]); }

    // Reads the bytes up to the next line feed (consumed, not stored). Bytes
    // below a blank other than TAB are dropped, so CR LF and LF lines read
    // alike. The end of the text ends the last line. False, with `line`
    // empty, when the source is already at its end.
    bool ReadLine(std::string& line);

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Codes of the shared tag vocabulary; ReadNextTag returns the index of the
// tag in its list, and xtInvalid for every other tag and at the end.
enum TXmlTag : int {
    xtGeomap = 0,
    xtGeomapEnd = 1,
    xtCalline = 2,
    xtCorners = 3,
    xtResolution = 4,
    xtGmLandmarks = 5,
    xtGmLandmarksEnd = 6,
    xtLandmark = 7,
    xtCalquads = 8,
    xtLmSymbols = 9,
    xtLmSymbolsEnd = 10,
    xtSymbol = 11,
    xtInvalid = 12,
};

// The shared vocabulary of the calibration and landmark files, indexed by
// TXmlTag.
inline constexpr std::array<std::string_view, 13> kGeoMapTags = {
    "geomap",   "/geomap",  "calline",   "corners",    "resolution", "gmlandmarks", "/gmlandmarks",
    "landmark", "calquads", "lmsymbols", "/lmsymbols", "symbol",     "invalidtag",
};

// Reads the next tag from `source`: skips to the next "<" and takes the tag
// text up to the next ">".
//  - An empty element ("<symbol a=\"1\" />"): the name is the text before the
//    first blank (or before "/>"), the attributes the text between that
//    blank and "/>", trimmed of blanks; no content.
//  - Any other tag: the name is the text before the first blank, the
//    attributes the rest up to ">", trimmed. For a start tag (name not empty,
//    not beginning with "/") the content is read on up to the first closing
//    tag "</name>" in any letter case; `content` is the text before it, line
//    breaks included (the rest of the text when it never comes). The closing
//    tag is consumed.
// Names are compared in lower case. Returns the index of the first list
// entry equal to the name, or xtInvalid (12) when none is equal, at the end
// of the text, and for a tag that the text ends inside of. `content` and
// `attributes` are always set (empty when there are none).
int ReadNextTag(TTextSource& source, std::span<const std::string_view> tagList, std::string& content,
                std::string& attributes);
// The same over the shared vocabulary kGeoMapTags.
int ReadNextTag(TTextSource& source, std::string& content, std::string& attributes);

// The value of the attribute `name` (compared without regard to ASCII letter
// case) in an attribute text such as `sig="KVLCSuite" id="x"`, or in a whole
// start-tag line (`<geomap sig="KVLCSuite" ...>`): the text between the
// double quotes after `name=`, not trimmed. The text is walked attribute by
// attribute, so a value that happens to hold `id=` is never taken for an
// attribute. Blanks around "=" are allowed; a value without quotes runs to
// the next blank, one whose closing quote is missing to the end. The first
// attribute of that name wins; nullopt when there is none.
std::optional<std::string_view> GetAttributeValue(std::string_view attributes, std::string_view name);

// Decimal separators that ScanFloat accepts (a bit set).
enum TSeparatorMode : int {
    smPoint = 1,
    smComma = 2,
    smBoth = 3,
};

// Scans a number from text[pos]: blanks are skipped, then an optional sign,
// digits, one decimal separator (by `separatorMode`), digits and, when
// `exponentAllowed`, "E" or "e", an optional sign and exponent digits.
// The number ends at the first byte that does not fit; exponent digits stop
// being taken once the exponent exceeds 4200 in magnitude. A text ending in
// the separator counts as if "0" followed. When the accepted text does not
// form a number (no mantissa digit, or "E" without exponent digits) the
// result is 0. Results beyond the range of a double are clamped to
// +-DBL_MAX. `pos` (0-based) is left on the first byte after the accepted
// text (after the skipped blanks when nothing was accepted).
//   "  12.5x"      -> 12.5, pos on "x"
//   "-3,25" smBoth -> -3.25;  "3,25" smPoint -> 3, pos on ","
//   "7."           -> 7;      "1.2.3" -> 1.2, pos on the second "."
//   "2e3" (exp)    -> 2000;   "2e3" (no exp) -> 2, pos on "e"
//   "12E" (exp)    -> 0, pos after "E";  "-" -> 0;  "abc" -> 0, pos 0
//   "1E99999"      -> DBL_MAX, pos on the last "9"
double ScanFloat(std::string_view text, bool exponentAllowed, int separatorMode, size_t& pos);

// Scans an integer from text[pos]: blanks, an optional "+" or "-", decimal
// digits up to the first non-digit, where `pos` is left. No digits give 0.
// Values beyond the 32-bit range saturate (all digits are still consumed).
int32_t ScanInteger(std::string_view text, size_t& pos);

// The directory part plus the file name cut at its first "." ("dir/a.tar.gz"
// gives "dir/a"; dots in the directory part do not count).
std::string StripExtension(std::string_view fileName);

}  // namespace velmora
