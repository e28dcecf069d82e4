/*
 * Text helpers for album pages and data files: escaping for HTML and for the data, layer and meta
 * files, turning entry names into page names, title codes, date patterns and map-tag colours. Each
 * function stands alone and reads no state, except AlbumNow, which reads the clock. FileEscape
 * relies on NextCodePoint to turn UTF-8 into numeric references.
 */
#include "AlbumText.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {
namespace {

// The code point of the UTF-8 sequence at `i`, advancing `i`; a byte that
// starts no valid sequence is taken as its own value.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Lead bytes F0 to F4 announce three continuation bytes, other bytes from E0 two, and C2 to DF
    // one; ASCII, continuation bytes, C0 and C1 announce none.
    int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    // A sequence cut off by the end of the text is not decoded: its lead byte stands alone, and
    // the next call starts at the following byte.
    if (b < 0x80 || extra == 0 || i + extra >= s.size()) {
        ++i;
        return b;
    }
    // The lead byte keeps only its payload bits (0x3F >> extra gives 0x1F, 0x0F or 0x07); C3 A9
    // gives 0x03, then (3 << 6) | 0x29 = 233.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // A byte that is not a continuation byte abandons the sequence after its lead byte only,
        // so the offending byte is examined on its own at the next call.
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Only the last two digits are kept: 7 gives "07" and 123 gives "23", so YY drops the century.
std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string FileEscape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // '&' and all other ASCII pass unchanged; only bytes from 0x80 go through NextCodePoint,
        // which moves i past the whole sequence.
        if (c == '<') out += "&lt;", ++i;
        else if (c == '>') out += "&gt;", ++i;
        else if (static_cast<unsigned char>(c) < 0x80) out += c, ++i;
        else out += "&#" + std::to_string(NextCodePoint(text, i)) + ";";
    }
    return out;
}

std::string XmlFileEscape(std::string_view text) {
    std::string amp;
    // Ampersands are escaped before FileEscape, not after, so the '&' of the references it adds is
    // not escaped a second time.
    for (char c : text) amp += c == '&' ? std::string("&amp;") : std::string(1, c);
    return FileEscape(amp);
}

std::string SafeLayerName(std::string_view text) { return SafeEntryFileName(text); }

std::string AlbumBaseName(std::string_view entryName) {
    // find returns npos when there is no dot, so the whole name is kept; "a.b.jpg" gives "a".
    std::string n(entryName.substr(0, entryName.find('.')));
    bool plain = !n.empty();
    for (char c : n)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) plain = false;
    if (plain) return n;
    n = SafeEntryFileName(n);
    // An empty safe name, as ".jpg" would give, becomes "_" so the page still has a file name.
    return n.empty() ? "_" : n;
}

std::string TitleOf(std::string_view caption, std::string_view keywords, std::string_view name) {
    if (!caption.empty()) return std::string(caption);
    if (!keywords.empty()) return std::string(keywords);
    return "[" + std::string(name) + "]";
}

std::string ApplyTitleCodes(std::string_view title) {
    std::string out, closing;
    for (size_t i = 0; i < title.size(); ++i) {
        // A backslash without a known code, or one at the end of the title, is copied as it is.
        if (title[i] == '\\' && i + 1 < title.size()) {
            if (title[i + 1] == 'n') {
                out += "<BR>", ++i;
                continue;
            }
            if (title[i + 1] == 'f') {
                size_t j = i + 2;
                const bool negative = j < title.size() && title[j] == '-';
                if (j < title.size() && (title[j] == '-' || title[j] == '+')) ++j;
                const size_t digits = j;
                while (j < title.size() && std::isdigit(static_cast<unsigned char>(title[j]))) ++j;
                // One to three digits are needed. stoi drops leading zeros, so backslash f 007
                // gives SIZE=+7, and an unsigned number gets '+'. Each code adds one closing tag,
                // and all of them are appended at the end of the title.
                if (j > digits && j - digits <= 3) {
                    out += std::string("<FONT SIZE=") + (negative ? "-" : "+") +
                           std::to_string(std::stoi(std::string(title.substr(digits, j - digits)))) + ">";
                    closing += "</FONT>";
                    i = j - 1;
                    continue;
                }
            }
        }
        out += title[i];
    }
    return out + closing;
}

std::string FormatAlbumDate(double oleDate, std::string_view pattern) {
    TDateParts d;
    // Dates at or below -9999 count as unset.
    if (oleDate <= -9999 || !DecodeOleDate(oleDate, d)) return "unknown";
    std::string out;
    auto at = [&](size_t i, std::string_view letters) {
        if (i + letters.size() > pattern.size()) return false;
        for (size_t k = 0; k < letters.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(pattern[i + k])) != letters[k]) return false;
        return true;
    };
    for (size_t i = 0; i < pattern.size();) {
        // YYYY is tried before YY, so four letters give the full year. Matching runs left to right
        // and ignores case, so "dd.mm.yyyy" works; minutes are NN because MM is the month.
        if (at(i, "YYYY")) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04d", d.Year);
            out += buf, i += 4;
        } else if (at(i, "YY")) out += Two(d.Year), i += 2;
        else if (at(i, "MM")) out += Two(d.Month), i += 2;
        else if (at(i, "DD")) out += Two(d.Day), i += 2;
        else if (at(i, "HH")) out += Two(d.Hour), i += 2;
        else if (at(i, "NN")) out += Two(d.Minute), i += 2;
        else if (at(i, "SS")) out += Two(d.Second), i += 2;
        else out += pattern[i++];
    }
    return out;
}

double AlbumNow() {
    const auto now = std::chrono::system_clock::now();
    // Truncated to whole seconds before the conversion.
    return UnixToOleLocal(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

bool ParseTagColour(std::string_view text, uint32_t& colour) {
    // At most 8 hexadecimal digits, so the value fits in 32 bits; "FF" gives 255. On failure,
    // colour is left unchanged.
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    colour = v;
    return true;
}

}  // namespace velmora
