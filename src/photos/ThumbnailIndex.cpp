/*
 * Writes and reads the thumbnail index, a BLOB entry listing each thumbnail's name, item id, date
 * and size. SaveThumbnailIndex serializes the records and stores them as a btSystem entry,
 * updating it when it exists. LoadThumbnailIndex reads it back through ParseThumbnailIndex. Dates
 * travel as 10-byte extended floats built by ToExtended and read by FromExtended.
 */
#include "ThumbnailIndex.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {

namespace {

void AppendI32(std::vector<uint8_t>& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // Little-endian, with negative values stored in two's complement through the unsigned cast.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

double Now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Seconds since the Unix epoch are turned into a local day count, the form the entry's
    // DateTime field takes.
    return UnixToOleLocal(seconds.count());
}

}  // namespace

// Builds the 80-bit extended form: 64-bit mantissa with an explicit integer bit in bytes 0-7, then
// a 15-bit exponent biased by 16383 with the sign in bit 15, little-endian. Example: 1.0 has frexp
// fraction 0.5 and e = 1, giving mantissa 2^63 (0x8000000000000000) and exponent 0x3FFF, so bytes
// 8-9 are FF 3F. Zero stays all zero apart from the sign of -0.0.
std::array<uint8_t, 10> ToExtended(double value) {
    std::array<uint8_t, 10> out{};
    uint64_t mantissa = 0;
    int exponent = 0;  // biased by 16383
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (value != 0.0) {
        int e = 0;
        const double fraction = std::frexp(std::fabs(value), &e);  // [0.5, 1)
        // 64 significant bits with the integer bit explicit.
        mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
        // frexp's fraction lies in [0.5, 1), so ldexp by 64 sets the top bit; that fraction needs
        // e - 1 as the extended exponent.
        exponent = e - 1 + 16383;
    }
    for (int i = 0; i < 8; ++i) out[size_t(i)] = static_cast<uint8_t>(mantissa >> (8 * i));
    const int top = exponent | (negative ? 0x8000 : 0);
    out[8] = static_cast<uint8_t>(top);
    out[9] = static_cast<uint8_t>(top >> 8);
    return out;
}

double FromExtended(const uint8_t* b) {
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | b[i];
    const int top = b[8] | b[9] << 8;
    const bool negative = (top & 0x8000) != 0;
    const int exponent = top & 0x7FFF;
    double value;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

std::vector<uint8_t> SerializeThumbnailIndex(const std::vector<TThumbRecord>& records) {
    std::vector<uint8_t> out;
    AppendI32(out, static_cast<int32_t>(records.size()));
    // Each record is its name plus CR LF, then 22 fixed bytes: ItemId, the 10-byte date, Height,
    // Width. Height comes before Width.
    for (const TThumbRecord& r : records) {
        out.insert(out.end(), r.Name.begin(), r.Name.end());
        out.push_back('\r');
        out.push_back('\n');
        AppendI32(out, r.ItemId);
        const auto date = ToExtended(r.Date);
        out.insert(out.end(), date.begin(), date.end());
        AppendI32(out, r.Height);
        AppendI32(out, r.Width);
    }
    return out;
}

std::vector<TThumbRecord> ParseThumbnailIndex(const uint8_t* data, size_t size) {
    std::vector<TThumbRecord> records;
    if (size < 4) return records;
    const int32_t count = GetI32(data);
    size_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        TThumbRecord r;
        while (at < size && data[at] != '\n') {
            // Bytes below 32 other than tab are dropped, which removes the CR before the LF.
            if (data[at] >= 32 || data[at] == '\t') r.Name += static_cast<char>(data[at]);
            ++at;
        }
        // A missing LF or fewer than 22 remaining bytes ends parsing. The records read so far are
        // returned, and a negative count gives none.
        if (at >= size) break;
        ++at;  // the LF
        // The 22 bytes are read at offsets 0 (ItemId), 4 (date), 14 (Height) and 18 (Width).
        if (size - at < 22) break;
        r.ItemId = GetI32(data + at);
        r.Date = FromExtended(data + at + 4);
        r.Height = GetI32(data + at + 14);
        r.Width = GetI32(data + at + 18);
        at += 22;
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<TThumbRecord> LoadThumbnailIndex(TGeoDB& db) {
    if (!db.IsOpen()) return {};
    const int n = db.FindEntry("=" + std::string(kThumbnailIndexEntry));
    // A closed database, a missing index entry or an unreadable payload all give an empty list.
    if (n <= 0) return {};
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, stream, header)) return {};
    return ParseThumbnailIndex(stream.Data.data(), stream.Data.size());
}

void SaveThumbnailIndex(TGeoDB& db, const std::vector<TThumbRecord>& records) {
    if (!db.IsOpen()) return;
    TMemoryStream stream;
    stream.Data = SerializeThumbnailIndex(records);
    TEntryFields fields;
    // The index entry is stored as btSystem, dated now, with an empty BLOB header. It replaces the
    // existing entry or is added when there is none.
    fields.Tag = btSystem;
    fields.DateTime = Now();
    const int n = db.FindEntry("=" + std::string(kThumbnailIndexEntry));
    if (n > 0)
        db.UpdateBlobFromStream(n, kThumbnailIndexEntry, stream, fields, TBlobHeader{});
    else
        db.AddBlobFromStream(kThumbnailIndexEntry, stream, fields, TBlobHeader{});
}

}  // namespace velmora
