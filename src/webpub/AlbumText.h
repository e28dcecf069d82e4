#pragma once
// Texts of a web album: escaping for pages and for the data, layer and meta
// files, names of the files, titles, dates and degree texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KVL_Error.h"
#include "TextLines.h"

namespace velmora {

// The publication's own failures ("[#randominsert#] tag refers to invalid
// file", a map tag naming a map the database does not hold).
class ETVError : public EKVLError {
public:
    using EKVLError::EKVLError;
};

// & < > " ' as character references: safe in element text and in quoted
// attribute values.
std::string HtmlEscape(std::string_view text);
// The data, layer and meta files: "<" and ">" as references and every
// character outside ASCII as "&#" + its code point + ";" (a byte that is not
// UTF-8 as its own value).
std::string FileEscape(std::string_view text);
// The same plus "&" as "&amp;" first, so that the layer file stays XML.
std::string XmlFileEscape(std::string_view text);

// The part of the data and layer file names made of COUNTRY and LOCATION:
// every byte but A-Z, a-z, 0-9 and ! # $ % & ' ( ) - . ^ _ ` { } ~ @ as "_".
std::string SafeLayerName(std::string_view text);

// N: the entry name cut at its first ".". A name that would not stay a plain
// file name (empty, a path separator, a control character) is made one with
// the store's safe-name rule, so that no page lands outside the album.
std::string AlbumBaseName(std::string_view entryName);

// The caption, else the keywords, else "[" + name + "]".
std::string TitleOf(std::string_view caption, std::string_view keywords, std::string_view name);
// The title conventions: backslash n as "<BR>", backslash f with a signed
// whole number as "<FONT SIZE=+n>" or "<FONT SIZE=-n>", closed at the end.
std::string ApplyTitleCodes(std::string_view title);

// An entry date in a pattern of the letters YYYY, YY, MM, DD, HH, NN, SS
// (any case; other characters copied); "unknown" for a date that is none.
std::string FormatAlbumDate(double oleDate, std::string_view pattern);
// The current local time as entries are dated.
double AlbumNow();

// Colours as the map tag writes them: hexadecimal, red in the lowest byte.
// False for a text that is no hexadecimal number of at most 8 digits.
bool ParseTagColour(std::string_view text, uint32_t& colour);

}  // namespace velmora
