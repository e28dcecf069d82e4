/*
 * Builds the text of an XML metadata file for one exported document, with fixed elements in a
 * fixed order and CR LF line ends. EscapeMetaText turns markup characters into entities and every
 * non-ASCII UTF-8 character into a numeric reference. Dates become fourteen digits or "date
 * unknown", and the position is four numbers with six decimals.
 */
#include "MetaFile.h"

#include <cstdio>

#include "OleDate.h"
#include "VersionText.h"

namespace velmora {

namespace {

constexpr double kDateUnknown = -9999.0;

// The code point of the UTF-8 sequence at `i` and its length; an invalid
// sequence gives its first byte.
std::pair<uint32_t, size_t> DecodeAt(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b = byte(i);
    // Lead bytes F0..F7 start four bytes, E0..EF three and C2..DF two. Continuation bytes, C0, C1
    // and F8 upward get length 0 and come back as one byte.
    size_t length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the text is also taken byte by byte.
    if (length == 0 || i + length > s.size()) return {b, 1};
    // The mask keeps the lead byte's payload bits: for two bytes 0x7F>>2 is 0x1F, so C3 A9 gives
    // 0x03<<6 | 0x29 = 0xE9.
    uint32_t code = b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {b, 1};
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    return {code, length};
}

std::string Element(std::string_view name, std::string_view content) {
    std::string line = "<" + std::string(name) + ">";
    line += content;
    line += "</" + std::string(name) + ">\r\n";
    return line;
}

std::string Fixed6(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string DateText(double value) {
    TDateParts p;
    // The unknown marker and any value DecodeOleDate rejects both give "date unknown". Otherwise,
    // for example, 2024-05-01 10:00:00 becomes 20240501100000.
    if (value == kDateUnknown || !DecodeOleDate(value, p)) return "date unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                  p.Second);
    return text;
}

}  // namespace

namespace {

std::string EscapeAttribute(std::string_view text) {
    std::string out;
    // Element escaping runs first, so only the double quote needs adding for an attribute value.
    for (char c : EscapeMetaText(text)) out += c == '"' ? std::string("&quot;") : std::string(1, c);
    return out;
}

}  // namespace

std::string EscapeMetaText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '<') {
            out += "&lt;";
            ++i;
        } else if (c == '>') {
            out += "&gt;";
            ++i;
        } else if (c == '&') {
            // Unescaped, a text holding "&lt;" would read back as "<".
            out += "&amp;";
            ++i;
        } else if (static_cast<uint8_t>(c) < 0x80) {
            out += c;
            ++i;
        } else {
            const auto [code, length] = DecodeAt(text, i);
            // A byte from an invalid sequence becomes a reference to its own value; for example, a
            // stray 0xA9 gives &#169;.
            out += "&#" + std::to_string(code) + ";";
            i += length;
        }
    }
    return out;
}

std::string MetaVersion(std::string_view version) {
    return DecimalVersionText(version);
}

std::string MetaFileText(const TMetaRecord& r, std::string_view version, int32_t revision,
                         std::string_view dbPath) {
    char id[16], code[16];
    // The item id is zero-padded to eight decimal digits, and the state flags are written as eight
    // hex digits.
    std::snprintf(id, sizeof id, "%08d", r.ItemId);
    std::snprintf(code, sizeof code, "%08X", r.StateFlags);
    std::string text = "<?xml version=\"1.0\"?>\r\n<!-- Velmora Database Meta Information -->\r\n";
    text += "<tv_tmxrec id=\"velmoradb\" vers=\"" + std::string(version) + "\" rev=\"" + std::to_string(revision) +
            "\" dbpath=\"" + EscapeAttribute(dbPath) + "\">\r\n";
    text += Element("tv_version", "4");
    text += Element("tv_fileid", id);
    text += Element("tv_orgfname", EscapeMetaText(r.Name));
    text += Element("tv_orgfpath", EscapeMetaText(r.OriginalPath));
    text += Element("tv_title", EscapeMetaText(r.Caption));
    text += Element("tv_indexkwd", EscapeMetaText(r.Keywords));
    text += Element("tv_comment", EscapeMetaText(r.Comment));
    text += Element("tv_descriptor", EscapeMetaText(r.Descriptor));
    text += "<tv_state code=\"" + std::string(code) + "\">" + EscapeMetaText(r.FlagText) + "</tv_state>\r\n";
    text += Element("tv_dtcreation", DateText(r.DateTime));
    text += Element("tv_itemkind", r.KindName);
    text += Element("tv_position",
                    Fixed6(r.LowLat) + " " + Fixed6(r.LowLong) + " " + Fixed6(r.HighLat) + " " + Fixed6(r.HighLong));
    text += "</tv_tmxrec>\r\n";
    return text;
}

}  // namespace velmora
