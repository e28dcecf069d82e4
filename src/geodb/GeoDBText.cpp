// Position texts and the diagnostic listing of a database.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {
namespace {

const char* const kDegree = "\xC2\xB0";

// Right-aligns v in at least width characters with decimals digits after the point; a width of 0
// adds no padding.
std::string Fixed(double v, int decimals, int width = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

// Expects a non-negative angle, as both callers pass an absolute value. Format 1 gives degrees and
// decimal minutes, 2 gives degrees, minutes and seconds, 3 gives a bare number, and any other
// value gives decimal degrees with the degree mark.
std::string AngleText(int format, int decimals, double a) {
    decimals = std::clamp(decimals, 0, 8);
    // Values a hair below a whole number must not split into 59.99... minutes.
    if (std::fabs(a - std::round(a)) < 3e-12) a = std::round(a);
    const double whole = std::floor(a);
    switch (format) {
        case 1:
            // The minutes width is decimals + 3, so whole minutes take two columns: 12.5 with 2
            // decimals prints 12, the degree mark and "30.00'", and 5.5 minutes print as " 5.50".
            return Fixed(whole, 0) + kDegree + " " + Fixed((a - whole) * 60.0, decimals, decimals + 3) + "'";
        case 2: {
            // Minutes get the same snap as degrees. For example, 12.5125 gives 30.75 minutes,
            // which prints as 30' and 45.00 seconds.
            double minutes = (a - whole) * 60.0;
            if (std::fabs(minutes - std::round(minutes)) < 3e-12) minutes = std::round(minutes);
            const double wholeMin = std::floor(minutes);
            return Fixed(whole, 0) + kDegree + " " + Fixed(wholeMin, 0, 2) + "' " +
                   Fixed((minutes - wholeMin) * 60.0, decimals, decimals + 3) + "\"";
        }
        case 3:
            return Fixed(a, decimals);
        default:
            return Fixed(a, decimals) + kDegree;
    }
}

std::string PositionText(int format, int decimals, double value, double limit, const char* pos,
                         const char* neg) {
    // NaN prints as 0 and out-of-range values as the limit, and zero counts as the positive side,
    // so 0 gives N or E. A latitude of -33.5 in format 0 with 4 decimals gives 33.5000, the degree
    // mark and S.
    if (std::isnan(value)) value = 0;
    value = std::clamp(value, -limit, limit);
    return AngleText(format, decimals, std::fabs(value)) + " " + (value >= 0 ? pos : neg);
}

std::string Right(long long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, v);
    return buf;
}

// Counts UTF-8 characters by counting every byte that is not a continuation byte (10xxxxxx).
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// First `count` characters of a UTF-8 text.
std::string Chars(const std::string& s, size_t count) {
    // Stops at the lead byte of character number count. For "héllo" and count 2 it stops at 'l',
    // byte 3, and keeps "hé"; a shorter text is kept whole.
    size_t i = 0;
    for (size_t seen = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == count) break;
    }
    return s.substr(0, i);
}

// Width is counted in characters, not bytes, so names with accents still line up. The text is cut
// first, so the padding count never goes negative.
std::string PadCut(const std::string& s, size_t width) {
    std::string out = CodePoints(s) > width ? Chars(s, width) : s;
    return out + std::string(width - CodePoints(out), ' ');
}

std::string Hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

}  // namespace

std::string AngleToText(int format, int decimals, double value) {
    if (std::isnan(value)) value = 0;
    // The sign goes in front of the whole text, so -12.5 in format 1 prints "-12" followed by the
    // minutes.
    return (value < 0 ? "-" : "") + AngleText(format, decimals, std::fabs(value));
}

std::string LatToText(int format, int decimals, double value) {
    return PositionText(format, decimals, value, 90.0, "N", "S");
}

std::string LongToText(int format, int decimals, double value) {
    return PositionText(format, decimals, value, 180.0, "E", "W");
}

// Builds the whole listing in memory with CRLF line ends and writes it with one call at offset 0.
// The DBEntry column counts from 1, while index positions print as stored.
void TGeoDB::DumpToText(const std::string& fileName) {
    const auto& idx = Indexes();
    std::string out;
    const char* nl = "\r\n";
    out += "Number of Elements: " + std::to_string(NumEntries()) + nl + nl;
    out += std::string(" DBEntry   ItemId Index ") + nl;
    for (size_t k = 0; k < idx.ItemId.size(); ++k)
        out += Right(static_cast<long long>(k + 1), 8) + " " + Right(idx.ItemId[k].ItemId, 8) + " " +
               std::to_string(idx.ItemId[k].Pos) + nl;
    out += nl;
    static const char* const heads[4] = {" DBEntry  LowLatit. Index: ", " DBEntry HighLatit. Index: ",
                                         " DBEntry LowLongit. Index: ", " DBEntry  HighLong. Index: "};
    for (int c = 0; c < 4; ++c) {
        out += std::string(heads[c]) + nl;
        for (size_t k = 0; k < idx.Coord[c].size(); ++k)
            out += Right(static_cast<long long>(k + 1), 8) + " " + Fixed(idx.Coord[c][k].Key, 5, 10) + " " +
                   std::to_string(idx.Coord[c][k].Pos) + nl;
        out += nl;
    }
    out += std::string("Summary Data: ") + nl;
    out += std::string(" DBEntry   ItemId ItemType      Size  Name                             Altitude "
                       "CFg      Tag BlobOffs Date/Time           Stateflg Latitudes/Longitudes") + nl;
    long long total = 0;
    for (int n = 1; n <= NumEntries(); ++n) {
        const auto& e = entries_[n - 1];
        std::string size;
        // Size means points for polygons and bytes for BLOBs, and other types print "-".
        if (IsPolygonType(e.ItemType)) size = "np=" + std::to_string(e.Size);
        else if (e.ItemType == itBLOB) size = Right(e.Size, 8);
        else size = "-";
        // The total counts BLOB data bytes only, without the 1024-byte headers.
        if (e.ItemType == itBLOB) total += e.Size;
        // A name over 30 characters keeps 28 and gains "..", which exactly fills the 30-character
        // column.
        std::string name = CodePoints(e.Name) > 30 ? Chars(e.Name, 28) + ".." : e.Name;
        // BlobOffs prints as eight hex digits, so -1 appears as FFFFFFFF.
        out += Right(n, 8) + " " + Right(e.ItemId, 8) + " " + PadCut(std::string(ItemTypeName(e.ItemType)), 10) +
               " " + PadCut(size, 9) + PadCut(name, 30) + " " + Fixed(e.Altitude, 2, 10) + " " +
               Right(e.CFg, 3) + " " + Right(e.Tag, 8) + " " + Hex8(static_cast<uint32_t>(e.BlobOffs)) + " " +
               FormatOleDate(e.DateTime) + " " + Hex8(e.StateFlags) + " " + LatToText(0, 4, e.LowLat) +
               " / " + LatToText(0, 4, e.HighLat) + " / " + LongToText(0, 4, e.LowLong) + " / " +
               LongToText(0, 4, e.HighLong) + nl;
    }
    out += "        Total BLOB Size = " + Right(total, 11) + nl;
    auto f = fs_.Open(fileName, TOpenMode::omCreate);
    f->Write(0, out.data(), out.size());
}

}  // namespace velmora
