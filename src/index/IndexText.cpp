/*
 * Tests whether text is UTF-8 and reads characters from it, falling back to Windows-1252 one byte
 * at a time; it also counts characters, lowers keywords, and trims or cuts text. Utf8Sequence is
 * the one validity test behind all of these. Cp1252Table is built once, on first use, from the
 * store's DecodeText, so both map high bytes alike.
 */
#include "IndexText.h"

#include <array>

#include "GeoDBTypes.h"
#include "TGrep.h"

namespace velmora {

namespace {

// Code points of the Windows-1252 bytes, taken from the store's decoder so
// that both read old texts alike.
const std::array<char32_t, 256>& Cp1252Table() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::string utf8 = DecodeText(std::string_view(&byte, 1));
            size_t length = 0;
            t[b] = b < 0x80 ? char32_t(b) : CodePointAt(utf8, 0, true, length);
        }
        return t;
    }();
    return table;
}

// Length and value of the valid UTF-8 sequence at `pos`; 0 when none.
size_t Utf8Sequence(std::string_view s, size_t pos, char32_t& cp) {
    // Returns 0 for a lead byte that cannot start a sequence (0x80 to 0xC1, 0xF5 and above), a
    // truncated tail or a byte that is not a continuation byte. For example, C3 A9 gives (0x03 <<
    // 6) | 0x29 = 0xE9 with length 2. pos must be below s.size().
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t n = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, cp = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, cp = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, cp = b0 & 0x07, min = 0x10000;
    else return 0;
    if (pos + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. Surrogates and
    // values past U+10FFFF are rejected too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool IsBlank(char c) {
    // Every byte up to the space, control characters included, counts as blank; bytes of 0x80 and
    // above never do.
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

bool IsUtf8Text(std::string_view text) {
    char32_t cp = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t n = Utf8Sequence(text, pos, cp);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

char32_t CodePointAt(std::string_view text, size_t pos, bool utf8, size_t& length) {
    char32_t cp = 0;
    if (utf8 && (length = Utf8Sequence(text, pos, cp)) > 0) return cp;
    length = 1;
    return Cp1252Table()[static_cast<unsigned char>(text[pos])];
}

size_t CharacterCount(std::string_view text) {
    size_t count = 0;
    char32_t cp = 0;
    // An invalid byte counts as one character, so "a\xFFb" counts 3.
    for (size_t pos = 0; pos < text.size(); ++count) {
        const size_t n = Utf8Sequence(text, pos, cp);
        pos += n == 0 ? 1 : n;
    }
    return count;
}

std::string LowerKeyword(std::string_view text) {
    std::string out;
    LowerKeywordInto(text, out);
    return out;
}

void LowerKeywordInto(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    char32_t cp = 0;
    for (size_t pos = 0; pos < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        // ASCII is lowered in place. Other valid sequences are lowered by TGrep's code point
        // mapping and re-encoded, so the byte length may change. Invalid bytes are copied
        // unchanged.
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 0x20) : static_cast<char>(b));
            ++pos;
            continue;
        }
        const size_t n = Utf8Sequence(text, pos, cp);
        if (n == 0) {
            out.push_back(static_cast<char>(b));
            ++pos;
            continue;
        }
        AppendUtf8(out, TGrep::LowerCodePoint(cp));
        pos += n;
    }
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view CutText(std::string_view text, size_t maxBytes) {
    return CutUtf8(text, maxBytes);
}

}  // namespace velmora
