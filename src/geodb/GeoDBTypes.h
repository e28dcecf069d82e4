#pragma once
// Records of the geo database and their byte encodings.
// The file layouts are described in docs/file-formats.md; every field is
// encoded explicitly in little-endian order, never by copying a struct.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

constexpr size_t kEntrySize = 120;
constexpr size_t kHeaderSize = 260;
constexpr size_t kBlobHeaderSize = 1024;
constexpr size_t kIndexElementSize = 8;
constexpr size_t kPolygonPointSize = 8;
constexpr size_t kNameCapacity = 59;
constexpr size_t kDescriptionCapacity = 63;
constexpr size_t kDescriptionStoredMax = 60;
constexpr int32_t kFormatWord = 4;
constexpr int32_t kNoBlob = -1;

// Payload kinds (ItemType).
enum TItemType : uint8_t {
    itBorder = 0, itTown = 1, itCity = 2, itLake = 3, itRiver = 4,
    itRoad = 5, itRoute = 6, itBLOB = 7, itUndefined = 8,
};
constexpr bool IsPolygonType(int t) { return t == 0 || (t >= 2 && t <= 6); }
// Name printed by the diagnostic listing; types above 8 have no name.
std::string_view ItemTypeName(int itemType);

// Appends code point `cp` to `out` as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

struct TGeoDBEntry {
    int32_t ItemId = 0;
    std::string Name;        // UTF-8, at most 59 bytes when stored
    float Altitude = 0;      // metres
    uint8_t CFg = 0;
    int32_t Tag = 0;
    int32_t BlobOffs = 0;    // payload offset in the data file, -1 for none
    double DateTime = 0;     // days since 1899-12-30, local time
    uint32_t StateFlags = 0;
    float LowLat = 0, HighLat = 0, LowLong = 0, HighLong = 0;  // degrees
    uint8_t ItemType = 0;
    int32_t Size = 0;        // BLOB bytes or polygon points
    uint8_t PolyAttr = 0;

    bool operator==(const TGeoDBEntry&) const = default;
};

// The 1024-byte header stored in front of every BLOB: five short strings.
// Bytes behind each string's length are kept as they are.
struct TBlobHeader {
    static constexpr size_t kSlot0 = 0, kSlot0Cap = 255;
    static constexpr size_t kSlot1 = 256, kSlot1Cap = 127;
    static constexpr size_t kSourcePath = 384, kSourcePathCap = 127;
    static constexpr size_t kSlot3 = 512, kSlot3Cap = 255;
    static constexpr size_t kSlot4 = 768, kSlot4Cap = 255;

    std::array<uint8_t, kBlobHeaderSize> Bytes{};

    // Sets the five length bytes to 0.
    void Clear();
    std::string GetString(size_t offset, size_t capacity) const;
    // Cuts to the capacity in bytes without splitting a UTF-8 character.
    void SetString(size_t offset, size_t capacity, std::string_view text);
    std::string SourcePath() const { return GetString(kSourcePath, kSourcePathCap); }
    void SetSourcePath(std::string_view path) { SetString(kSourcePath, kSourcePathCap, path); }
    bool operator==(const TBlobHeader&) const = default;
};

struct TGeoPoint {
    float Lat = 0, Long = 0;
    bool operator==(const TGeoPoint&) const = default;
};
using TgdbPolygon = std::vector<TGeoPoint>;

// The 260-byte database header at the start of the data file.
struct TDBHeader {
    int32_t ItemCounter = 0;
    int32_t FormatWord = kFormatWord;
    std::array<uint8_t, 64> Description{};  // short string, capacity 63
    int32_t Revision = 0;
    std::array<uint8_t, 184> Reserved{};
};

struct TIxItemIDRec {
    int32_t ItemId = 0;
    int32_t Pos = 0;  // 0-based entry position
    bool operator==(const TIxItemIDRec&) const = default;
};
struct TIxLLRec {
    float Key = 0;
    int32_t Pos = 0;
    bool operator==(const TIxLLRec&) const = default;
};
using TIxItemIDRecArray = std::vector<TIxItemIDRec>;
using TIxLLRecArray = std::vector<TIxLLRec>;

// Bytes that an entry's payload takes in the data file (BLOB header
// included); 0 for entries without payload. Negative sizes count as 0.
uint64_t PayloadBytes(const TGeoDBEntry& e);

// Encoding and decoding.
void EncodeEntry(const TGeoDBEntry& e, uint8_t* out);
TGeoDBEntry DecodeEntry(const uint8_t* in);
void EncodeHeader(const TDBHeader& h, uint8_t* out);
TDBHeader DecodeHeader(const uint8_t* in);

// Text of a short string field: valid UTF-8 is taken as is, anything else is
// read as Windows-1252 from older files.
std::string DecodeText(std::string_view bytes);
// Longest prefix of at most maxBytes that does not split a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);
// The bytes a text field of `capacity` bytes stores: UTF-8, cut without
// splitting a character, except that text which came from an older file in
// Windows-1252 and fits only that way goes back unchanged.
std::string EncodeText(std::string_view text, size_t capacity);
// The text as it reads back after being stored in such a field.
std::string StoredText(std::string_view text, size_t capacity);
// ASCII-only lower case, as name searches compare.
std::string LowerAscii(std::string_view text);

// Little-endian field access.
inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutI32(uint8_t* p, int32_t v);
int32_t GetI32(const uint8_t* p);
void PutF32(uint8_t* p, float v);
float GetF32(const uint8_t* p);
void PutF64(uint8_t* p, double v);
double GetF64(const uint8_t* p);

}  // namespace velmora
