#pragma once
// The tagged meta text of a BLOB header: numbered fields, each written as
// "<", the number in decimal, "=", the value and ">". Field 1 is the author.
// In a stored value "<" and ">" are written "&lt;" and "&gt;"; older files
// wrote "&#60;" and "&#62;" instead, which reading accepts anywhere.
//
//   text                     field   reads
//   "<1=Ann Smith><2=x>"     1       "Ann Smith"
//   "<2=x><1=Bob>"           1       "Bob"       (order is free)
//   "<1=A&lt;B&gt;>"         1       "A<B>"
//   "&#60;1=A&#62;"          1       "A"         (older files)
//   "<12=x>"                 1       ""          ("<1=" does not occur)
//   "<1=cut off"             1       "cut off"   (no ">": up to the end)
//   "free text"              1       ""
//   "<1=Ann>"               -1       ""          (no negative numbers)
//
// "&" itself is not escaped, so a value holding the text "&lt;" reads back
// as "<".
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr int kAuthorField = 1;

// Field n of `text`; empty when it is missing or n is negative.
std::string ReadMetaField(std::string_view text, int n);

// `text` with field n set to `value`: every field n is removed, then, unless
// `value` is empty, "<n=" + the escaped value + ">" is appended. When the
// result must be stored in a field of `capacity` bytes (the store's rule:
// EncodeText in GeoDBTypes.h), the value is shortened by whole characters so
// that the field keeps its closing ">"; a field that does not fit at all is
// left out. A negative n leaves `text` unchanged.
std::string WriteMetaField(std::string_view text, int n, std::string_view value,
                           size_t capacity = std::string::npos);

// "<" and ">" as "&lt;" and "&gt;", and back.
std::string EscapeMetaValue(std::string_view value);
std::string UnescapeMetaValue(std::string_view value);

}  // namespace velmora
