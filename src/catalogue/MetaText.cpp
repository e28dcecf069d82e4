/*
 * Reads and writes the numbered fields of a BLOB header's meta text. ReadMetaField first turns the
 * older "&#60;" and "&#62;" forms into plain brackets across the whole text, then takes the first
 * "<n=" and unescapes everything up to the next ">". WriteMetaField removes every copy of the
 * field and appends the escaped value. When a capacity is given, it tries shorter and shorter
 * whole-character prefixes of the value until StoredText leaves the result unchanged. ReplaceEach
 * does every conversion in a single left-to-right pass.
 */
#include "MetaText.h"

#include <algorithm>
#include <vector>

#include "GeoDBTypes.h"

namespace velmora {

namespace {

// Replaces each `from[i]` by `to[i]` in one pass, so that a replacement is
// never matched again.
template <size_t N>
std::string ReplaceEach(std::string_view text, const std::string_view (&from)[N],
                        const std::string_view (&to)[N]) {
    std::string out;
    out.reserve(text.size());
    // At each position the first pattern in `from` order that matches wins; in the tables used
    // here no pattern is a prefix of another, so that order never decides.
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (size_t k = 0; k < N; ++k) {
            // compare clips the count at the end of the text, so a pattern cut off by the end does
            // not match and its bytes are copied as they are.
            if (text.compare(i, from[k].size(), from[k]) == 0) {
                out += to[k];
                i += from[k].size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// For n = 1 this gives "<1="; because "=" follows the digits, "<12=" never matches field 1.
std::string FieldStart(int n) {
    return "<" + std::to_string(n) + "=";
}

// Gives the byte length of the UTF-8 sequence from its lead byte (0xC3 gives 2). A stray
// continuation byte counts as 1, and a sequence cut off at the end is clamped to the bytes left.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(len, s.size() - i);
}

}  // namespace

std::string EscapeMetaValue(std::string_view value) {
    static constexpr std::string_view from[] = {"<", ">"}, to[] = {"&lt;", "&gt;"};
    return ReplaceEach(value, from, to);
}

std::string UnescapeMetaValue(std::string_view value) {
    static constexpr std::string_view from[] = {"&lt;", "&gt;"}, to[] = {"<", ">"};
    return ReplaceEach(value, from, to);
}

std::string ReadMetaField(std::string_view text, int n) {
    if (n < 0) return {};
    static constexpr std::string_view from[] = {"&#60;", "&#62;"}, to[] = {"<", ">"};
    const std::string plain = ReplaceEach(text, from, to);
    const std::string start = FieldStart(n);
    const size_t at = plain.find(start);
    if (at == std::string::npos) return {};
    const size_t begin = at + start.size();
    // Stored values have their ">" escaped, so the first ">" after the start closes the field.
    size_t end = plain.find('>', begin);
    if (end == std::string::npos) end = plain.size();
    return UnescapeMetaValue(std::string_view(plain).substr(begin, end - begin));
}

std::string WriteMetaField(std::string_view text, int n, std::string_view value, size_t capacity) {
    if (n < 0) return std::string(text);
    const std::string start = FieldStart(n);
    std::string rest(text);
    // Every copy goes: one left behind would be read in place of the new value.
    for (size_t at = rest.find(start); at != std::string::npos; at = rest.find(start, at)) {
        const size_t close = rest.find('>', at + start.size());
        rest.erase(at, close == std::string::npos ? std::string::npos : close - at + 1);
    }
    if (value.empty()) return rest;

    const auto fits = [&](const std::string& t) {
        return capacity == std::string::npos || StoredText(t, capacity) == t;
    };
    std::string whole = rest + start + EscapeMetaValue(value) + ">";
    if (fits(whole)) return whole;

    // Every character takes at least one stored byte: nothing beyond
    // `capacity` characters can fit.
    std::vector<size_t> ends;  // byte length of each prefix of whole characters
    // ends[k] is the byte length of the first k+1 characters, collected for at most `capacity`
    // characters.
    for (size_t i = 0; i < value.size() && ends.size() < capacity;) {
        i += Utf8Length(value, i);
        ends.push_back(i);
    }
    // Longest prefix first, down to a single character; an empty prefix is never tried, so when
    // even one character does not fit the field is left out.
    for (size_t k = ends.size(); k-- > 0;) {
        whole = rest + start + EscapeMetaValue(value.substr(0, ends[k])) + ">";
        if (fits(whole)) return whole;
    }
    return rest;
}

}  // namespace velmora
