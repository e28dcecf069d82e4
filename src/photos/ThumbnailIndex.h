#pragma once
// The thumbnail index "photoindex.ctn": one record per photo that has a
// thumbnail, in the order the thumbnails were made. Little-endian: the
// record count (int32), then per record the name and CR LF, the ItemId
// (int32), the photo file's date as an 80-bit extended number (day count),
// the height and the width (int32 each; height first).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentNames.h"

namespace velmora {

class TGeoDB;

inline constexpr std::string_view kThumbnailIndexEntry = kThumbnailIndexName;

struct TThumbRecord {
    std::string Name;
    int32_t ItemId = 0;
    double Date = 0;
    int32_t Width = 0, Height = 0;
    bool operator==(const TThumbRecord&) const = default;
};

// The 80-bit extended form of `value` (x87 layout, little-endian) and back.
// Values beyond the range of a double read as infinity; NaN stays NaN.
std::array<uint8_t, 10> ToExtended(double value);
double FromExtended(const uint8_t* bytes);

std::vector<uint8_t> SerializeThumbnailIndex(const std::vector<TThumbRecord>& records);
// A name ends at its LF; CR and other bytes below 32 but TAB are dropped. A
// truncated index yields the records read before its end; a negative or
// absurd count reads what is there.
std::vector<TThumbRecord> ParseThumbnailIndex(const uint8_t* data, size_t size);

// "photoindex.ctn" of the open database: the records (empty when there is no
// such entry), and writing them (replacing the entry or adding it as a
// system entry with the current time).
std::vector<TThumbRecord> LoadThumbnailIndex(TGeoDB& db);
void SaveThumbnailIndex(TGeoDB& db, const std::vector<TThumbRecord>& records);

}  // namespace velmora
