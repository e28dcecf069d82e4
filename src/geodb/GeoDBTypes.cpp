/*
 * Turns database records, the data-file header and BLOB headers into fixed little-endian byte
 * layouts and back, field by field at fixed offsets. Short string fields hold a length byte
 * followed by text. DecodeText reads that text as UTF-8 when it is valid and as Windows-1252
 * otherwise. EncodeText writes UTF-8 cut to the field's capacity, and falls back to Windows-1252
 * only for text that fits that way and decodes back unchanged. StoredText chains the two, so
 * callers can keep in memory exactly what a later read will return, and PayloadBytes gives the
 * span each entry occupies in the data file.
 */
#include "GeoDBTypes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora {

// The bit_cast conversions below rely on these sizes to match the 4- and 8-byte fields.
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

std::string_view ItemTypeName(int itemType) {
    static constexpr std::string_view names[] = {"Border", "Town",  "City", "Lake",     "River",
                                                 "Road",   "Route", "BLOB", "Undefined"};
    // Indexes 0..8 follow the TItemType values, and any other type gives an empty view.
    return itemType >= 0 && itemType <= 8 ? names[itemType] : std::string_view{};
}

void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }
void PutF32(uint8_t* p, float v) { PutU32(p, std::bit_cast<uint32_t>(v)); }
float GetF32(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }
// The low 32 bits go first, making the 8 bytes little-endian like the 32-bit fields.
void PutF64(uint8_t* p, double v) {
    auto u = std::bit_cast<uint64_t>(v);
    PutU32(p, uint32_t(u));
    PutU32(p + 4, uint32_t(u >> 32));
}
double GetF64(const uint8_t* p) {
    return std::bit_cast<double>(uint64_t(GetU32(p)) | uint64_t(GetU32(p + 4)) << 32);
}

// text[n] is read only when text is longer than maxBytes, so n stays in range. For "aé" (61 C3 A9)
// cut to 2 bytes, the byte at index 2 is a continuation byte, so n steps back to 1 and "a" is
// returned.
std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t n = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

namespace {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<uint8_t>(s[i]);
        // The lead byte gives the length: 0xxxxxxx means 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
        // A stray continuation byte or 11111xxx gives 0 and fails.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        if (len == 2 && c < 0xC2) return false;  // overlong
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
        if (len == 3) {
            auto c1 = static_cast<uint8_t>(s[i + 1]);
            // E0 followed by a byte below A0 is an overlong three-byte form, and ED followed by A0
            // or more encodes a UTF-16 surrogate.
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;
        } else if (len == 4) {
            auto c1 = static_cast<uint8_t>(s[i + 1]);
            // A lead byte above F4, or F4 followed by 90 or more, lies beyond U+10FFFF, and F0
            // followed by a byte below 90 is overlong.
            if (c > 0xF4 || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return false;
        }
        i += len;
    }
    return true;
}


// Windows-1252 code points of 0x80..0x9F; undefined ones map to themselves.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Code points up to 0x7F take one byte, up to 0x7FF two, up to 0xFFFF three, and all others four.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Valid UTF-8 passes unchanged. Otherwise every byte is one Windows-1252 character: 0x80..0x9F go
// through the table, and every other byte becomes the code point of the same value.
std::string DecodeText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    // Each input byte yields at most three UTF-8 bytes, so the reserve is only a first guess.
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto c = static_cast<uint8_t>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

namespace {

// Next code point of valid UTF-8 text.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    auto c = static_cast<uint8_t>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte's payload mask shrinks with length: 0x1F for two bytes, 0x0F for three and
    // 0x07 for four. A text that ends inside a character returns the bits read so far.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    uint32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && i < s.size()) cp = cp << 6 | (static_cast<uint8_t>(s[i++]) & 0x3F);
    return cp;
}

// The text in Windows-1252, when every character has a byte there.
bool ToCp1252(std::string_view utf8, std::string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = NextCodePoint(utf8, i);
        // Code points below 0x80 and from 0xA0 to 0xFF have the same byte in Windows-1252. Only
        // the 0x80..0x9F range needs the table, whose index i stands for byte 0x80 + i.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        const uint16_t* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), cp);
        if (hit == std::end(kCp1252High)) return false;
        out += char(0x80 + (hit - std::begin(kCp1252High)));
    }
    return true;
}

}  // namespace

std::string EncodeText(std::string_view text, size_t capacity) {
    if (text.size() <= capacity) return std::string(text);
    // A name read from an older file may be longer in UTF-8 than its field:
    // it goes back in the code page it came in rather than being cut.
    std::string legacy;
    // The round trip rejects a Windows-1252 form that happens to be valid UTF-8, since DecodeText
    // would then read it as UTF-8 and give different text.
    if (ToCp1252(text, legacy) && legacy.size() <= capacity && DecodeText(legacy) == text) return legacy;
    return std::string(CutUtf8(text, capacity));
}

std::string StoredText(std::string_view text, size_t capacity) { return DecodeText(EncodeText(text, capacity)); }

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A BLOB of 10 bytes spans 1034 bytes, and a polygon of 10 points spans 80.
uint64_t PayloadBytes(const TGeoDBEntry& e) {
    const auto size = static_cast<uint64_t>(std::max<int32_t>(e.Size, 0));
    if (e.ItemType == itBLOB) return size + kBlobHeaderSize;
    if (IsPolygonType(e.ItemType)) return size * kPolygonPointSize;
    return 0;
}

void TBlobHeader::Clear() {
    // Only the length bytes are reset, and the string bytes behind them keep their old values.
    for (size_t off : {kSlot0, kSlot1, kSourcePath, kSlot3, kSlot4}) Bytes[off] = 0;
}

std::string TBlobHeader::GetString(size_t offset, size_t capacity) const {
    // A damaged length byte larger than the slot's capacity is limited to that capacity, so
    // reading never runs into the next slot.
    size_t len = std::min<size_t>(Bytes[offset], capacity);
    return DecodeText({reinterpret_cast<const char*>(&Bytes[offset + 1]), len});
}

// Bytes after the new text keep what was there before, in line with Clear.
void TBlobHeader::SetString(size_t offset, size_t capacity, std::string_view text) {
    auto cut = CutUtf8(text, capacity);
    Bytes[offset] = static_cast<uint8_t>(cut.size());
    std::memcpy(&Bytes[offset + 1], cut.data(), cut.size());
}

void EncodeEntry(const TGeoDBEntry& e, uint8_t* out) {
    // Zeroing first fills the gaps between fields, at bytes 69..71, 109..111 and 117..119.
    std::memset(out, 0, kEntrySize);
    PutI32(out + 0, e.ItemId);
    const std::string name = EncodeText(e.Name, kNameCapacity);
    out[4] = static_cast<uint8_t>(name.size());
    // The 59-byte name field is padded with spaces behind the text, and its length byte says how
    // much of it counts.
    std::memset(out + 5, ' ', kNameCapacity);
    std::memcpy(out + 5, name.data(), name.size());
    PutF32(out + 64, e.Altitude);
    out[68] = e.CFg;
    PutI32(out + 72, e.Tag);
    PutI32(out + 76, e.BlobOffs);
    PutF64(out + 80, e.DateTime);
    PutU32(out + 88, e.StateFlags);
    PutF32(out + 92, e.LowLat);
    PutF32(out + 96, e.HighLat);
    PutF32(out + 100, e.LowLong);
    PutF32(out + 104, e.HighLong);
    out[108] = e.ItemType;
    PutI32(out + 112, e.Size);
    out[116] = e.PolyAttr;
}

TGeoDBEntry DecodeEntry(const uint8_t* in) {
    TGeoDBEntry e;
    e.ItemId = GetI32(in);
    // The length is limited to 59 so that a damaged byte cannot read into the altitude at offset
    // 64.
    size_t len = std::min<size_t>(in[4], kNameCapacity);
    e.Name = DecodeText({reinterpret_cast<const char*>(in + 5), len});
    e.Altitude = GetF32(in + 64);
    e.CFg = in[68];
    e.Tag = GetI32(in + 72);
    e.BlobOffs = GetI32(in + 76);
    e.DateTime = GetF64(in + 80);
    e.StateFlags = GetU32(in + 88);
    e.LowLat = GetF32(in + 92);
    e.HighLat = GetF32(in + 96);
    e.LowLong = GetF32(in + 100);
    e.HighLong = GetF32(in + 104);
    e.ItemType = in[108];
    e.Size = GetI32(in + 112);
    e.PolyAttr = in[116];
    return e;
}

// The layout is the counter at 0, the format word at 4, the description at 8..71, the revision at
// 72 and the reserved bytes at 76..259, for 260 bytes in all.
void EncodeHeader(const TDBHeader& h, uint8_t* out) {
    PutI32(out, h.ItemCounter);
    PutI32(out + 4, h.FormatWord);
    std::memcpy(out + 8, h.Description.data(), h.Description.size());
    PutI32(out + 72, h.Revision);
    std::memcpy(out + 76, h.Reserved.data(), h.Reserved.size());
}

TDBHeader DecodeHeader(const uint8_t* in) {
    TDBHeader h;
    h.ItemCounter = GetI32(in);
    h.FormatWord = GetI32(in + 4);
    std::memcpy(h.Description.data(), in + 8, h.Description.size());
    h.Revision = GetI32(in + 72);
    std::memcpy(h.Reserved.data(), in + 76, h.Reserved.size());
    return h;
}

}  // namespace velmora
