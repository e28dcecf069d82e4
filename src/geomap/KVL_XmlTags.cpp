/*
 * Reads calibration and landmark text held in memory. TTextSource owns the one read position;
 * ReadLine and ReadNextTag both advance it, so a caller can read lines to find its start and then
 * read tags from the same place. ReadNextTag returns a tag code and hands back content and
 * attribute text, which GetAttributeValue, ScanFloat and ScanInteger take apart with their own
 * positions. Letter case is folded for ASCII only, whatever the locale.
 */
#include "KVL_XmlTags.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <limits>
#include <system_error>
#include <vector>

#include "GeoDBTypes.h"

namespace velmora {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Only the blank character is trimmed, while tabs and line breaks stay; text of blanks alone gives
// an empty view.
std::string_view TrimBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerChar(x) == LowerChar(y); });
}

// Position of the first occurrence of the lower-case `pattern` in `text`
// compared in lower case, or npos. Knuth-Morris-Pratt, so that a long tag
// name over a long content cannot make the reader quadratic.
size_t FindLowered(std::string_view text, size_t from, std::string_view pattern) {
    // The pattern must already be lower case, since only the text is lowered.
    if (pattern.empty()) return from;
    std::vector<size_t> fail(pattern.size(), 0);
    // fail[i] is the length of the longest proper prefix of pattern[0..i] that is also its suffix;
    // for "aab" it is 0, 1, 0. After a mismatch k falls back to it, so no text byte is read twice.
    for (size_t i = 1, k = 0; i < pattern.size(); ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = fail[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        fail[i] = k;
    }
    for (size_t i = from, k = 0; i < text.size(); ++i) {
        const char c = LowerChar(text[i]);
        while (k > 0 && c != pattern[k]) k = fail[k - 1];
        if (c == pattern[k]) ++k;
        if (k == pattern.size()) return i + 1 - k;
    }
    return std::string_view::npos;
}

bool IsSeparator(char c, int mode) {
    return (c == '.' && (mode & smPoint) != 0) || (c == ',' && (mode & smComma) != 0);
}

}  // namespace

bool TTextSource::ReadLine(std::string& line) {
    line.clear();
    if (AtEnd()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    for (size_t i = pos_; i < end; ++i) {
        const char c = text_[i];
        // The unsigned cast keeps bytes 0x80 and above, so multibyte UTF-8 characters pass
        // unchanged.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line += c;
    }
    // At the end of the text the position stays at the end, so the next call returns false.
    pos_ = end < text_.size() ? end + 1 : end;
    return true;
}

int ReadNextTag(TTextSource& source, std::span<const std::string_view> tagList, std::string& content,
                std::string& attributes) {
    content.clear();
    attributes.clear();
    const std::string_view text = source.Text();
    const size_t open = text.find('<', source.Position());
    if (open == std::string_view::npos) {
        // Moving to the end makes every later call return xtInvalid at once, so a read loop ends.
        source.SetPosition(text.size());
        return xtInvalid;
    }
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
        // A tag cut off by the end of the text is no tag: a truncated file
        // must not yield a half-read element.
        source.SetPosition(text.size());
        return xtInvalid;
    }
    // The position moves past ">" before any content search, so a start tag whose closing tag is
    // missing still consumes its own text.
    source.SetPosition(close + 1);
    const std::string_view tag = text.substr(open + 1, close - open - 1);

    std::string name;
    // A trailing "/" marks an empty element and is removed before the name is split off. Only a
    // space ends the name, so a tab or line break after it stays part of the name.
    if (!tag.empty() && tag.back() == '/') {
        const std::string_view inner = tag.substr(0, tag.size() - 1);
        const size_t blank = inner.find(' ');
        name = LowerAscii(inner.substr(0, blank));
        if (blank != std::string_view::npos) attributes = TrimBlanks(inner.substr(blank + 1));
    } else {
        const size_t blank = tag.find(' ');
        name = LowerAscii(tag.substr(0, blank));
        if (blank != std::string_view::npos) attributes = TrimBlanks(tag.substr(blank + 1));
        // A closing tag such as "/geomap", or an empty name, reads no content.
        if (!name.empty() && name[0] != '/') {
            const std::string closing = "</" + name + ">";
            const size_t from = source.Position();
            // The pattern is built from the lowered name, as FindLowered requires. Elements nested
            // in the content stay inside it and are not returned by later calls on this source.
            const size_t found = FindLowered(text, from, closing);
            if (found == std::string_view::npos) {
                content = text.substr(from);
                source.SetPosition(text.size());
            } else {
                content = text.substr(from, found - from);
                source.SetPosition(found + closing.size());
            }
        }
    }
    // Unknown start tags have already consumed their content up to their closing tag.
    for (size_t i = 0; i < tagList.size(); ++i)
        if (tagList[i] == name) return static_cast<int>(i);
    return xtInvalid;
}

int ReadNextTag(TTextSource& source, std::string& content, std::string& attributes) {
    return ReadNextTag(source, kGeoMapTags, content, attributes);
}

std::optional<std::string_view> GetAttributeValue(std::string_view attributes, std::string_view name) {
    const std::string_view& text = attributes;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos) break;
        // The attribute's name is the last word before "=": in a whole line
        // the tag name comes first ("<geomap sig=").
        size_t nameEnd = eq;
        while (nameEnd > pos && IsSpace(text[nameEnd - 1])) --nameEnd;
        size_t nameStart = nameEnd;
        while (nameStart > pos && !IsSpace(text[nameStart - 1])) --nameStart;
        const std::string_view attrName = text.substr(nameStart, nameEnd - nameStart);

        size_t v = eq + 1;
        while (v < text.size() && IsSpace(text[v])) ++v;
        std::string_view value;
        // Example: in `a = "x" id=y` the first pass takes name "a" and value x and moves past the
        // closing quote; the second finds "id" with the unquoted value y.
        if (v < text.size() && text[v] == '"') {
            size_t q = text.find('"', v + 1);
            if (q == std::string_view::npos) q = text.size();
            value = text.substr(v + 1, q - v - 1);
            pos = q + 1;
        } else {
            size_t e = v;
            while (e < text.size() && !IsSpace(text[e]) && text[e] != '>') ++e;
            value = text.substr(v, e - v);
            // e is never before eq + 1, so each pass moves pos beyond the current "=" and the loop
            // ends.
            pos = e > eq ? e : eq + 1;
        }
        if (EqualsIgnoreCase(attrName, name)) return value;
    }
    return std::nullopt;
}

double ScanFloat(std::string_view text, bool exponentAllowed, int separatorMode, size_t& pos) {
    size_t i = std::min(pos, text.size());
    while (i < text.size() && text[i] == ' ') ++i;

    std::string number;  // the accepted digits with a point as separator, no sign
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool mantissaDigits = false;
    bool separator = false;
    int firstNonZero = -1;  // among the mantissa digits
    int integerDigits = 0;
    int digitCount = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            // firstNonZero and integerDigits locate the decimal order of the first significant
            // digit for the range check below.
            if (c != '0' && firstNonZero < 0) firstNonZero = digitCount;
            ++digitCount;
            if (!separator) ++integerDigits;
            mantissaDigits = true;
            number += c;
        } else if (!separator && IsSeparator(c, separatorMode)) {
            separator = true;
            number += '.';
        } else {
            break;
        }
    }
    bool exponent = false;
    bool exponentDigits = false;
    bool exponentNegative = false;
    int exponentValue = 0;
    if (exponentAllowed && i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        exponent = true;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        // Beyond 4200 every double has over- or underflowed; the bound keeps
        // the exponent's own arithmetic in range however many digits follow.
        while (i < text.size() && IsDigit(text[i]) && exponentValue <= 4200) {
            exponentValue = exponentValue * 10 + (text[i] - '0');
            exponentDigits = true;
            ++i;
        }
    }
    pos = i;
    if (!mantissaDigits || (exponent && !exponentDigits)) return 0;
    // from_chars gets only digits, a point and an exponent: the sign is applied at the end and a
    // comma separator was stored as a point.
    if (number.back() == '.') number += '0';
    const int exponentSigned = exponentNegative ? -exponentValue : exponentValue;
    if (exponent) number += "e" + std::to_string(exponentSigned);

    double value = 0;
    const auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // The decimal order of the first significant digit tells overflow
        // from underflow.
        const int order = firstNonZero < 0 ? -1 : integerDigits - 1 - firstNonZero + exponentSigned;
        value = order > 0 ? DBL_MAX : 0.0;
    } else if (ec != std::errc()) {
        value = 0;
    }
    // Clamps an infinite result as well.
    if (value > DBL_MAX) value = DBL_MAX;
    return negative ? -value : value;
}

int32_t ScanInteger(std::string_view text, size_t& pos) {
    size_t i = std::min(pos, text.size());
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number so that INT32_MIN itself fits.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Example: "2147483648" reaches −2147483648, below −INT32_MAX, so it saturates to
        // INT32_MAX, while "-2147483648" returns INT32_MIN exactly.
        value = value * 10 - (text[i] - '0');
        // Resetting to kMin − 1 after each digit keeps value·10 within int64 however many digits
        // follow.
        if (value < kMin) value = kMin - 1;  // saturated; still below the range
    }
    pos = i;
    if (negative) return static_cast<int32_t>(std::max(value, kMin));
    return value < -int64_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                 : static_cast<int32_t>(-value);
}

std::string StripExtension(std::string_view fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // Only "/" separates directories. Example: "dir/.profile" gives "dir/", and a name without "."
    // is returned whole.
    const size_t dot = fileName.find('.', nameStart);
    return std::string(fileName.substr(0, dot));
}

}  // namespace velmora
