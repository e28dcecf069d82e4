#pragma once
// NMEA 0183 import: GGA and RMC sentences of a receiver log become the points
// of a position-data table with the columns "###", "Latitude", "Longitude",
// "Height", "Time" and "Symbol".
//
// Rules:
// - Every talker counts: "$GPGGA", "$GNGGA", "$GLGGA", "$BDRMC"... (a "$",
//   two capital letters, "GGA" or "RMC" and a comma). A line may hold several
//   sentences; each "$" starts one.
// - A sentence whose checksum "*hh" is present and wrong (or malformed, like
//   "*3)") is skipped; one without "*" is read.
// - GGA (at least 14 fields): time (field 1, "HHmmss"), latitude "ddmm.mmm"
//   with N/S, longitude "dddmm.mmm" with E/W, altitude (field 9) in metres,
//   or feet (x 0.3048) when the unit (field 10) is not "M".
// - RMC (at least 10 fields): date (field 9) and time read together as
//   "ddMMyyHHmmss" (two-digit years by the century window), latitude and
//   longitude. The status is not consulted: void fixes that pair are kept.
// - Empty coordinate and altitude fields read as 0; a field that is not a
//   number, minutes of 60 or more, or a latitude beyond 90 or longitude
//   beyond 180 degrees make the sentence change nothing; a time or date that does not
//   scan (or does not exist) keeps the previous one.
// - After each GGA or RMC, a GGA and an RMC read since the last point whose
//   times of day lie within 1.001 s of each other (across midnight too) give
//   one point: RMC position and date-time, GGA altitude, symbol "1".
// - A log without any GGA sentence (simple loggers write RMC alone; a GGA
//   with a bad checksum still counts as one): each
//   RMC with status "A" whose position, date and time read is a point
//   without height. A log with GGA but no RMC gives no points.
// Input may be ASCII, UTF-8 or UTF-16 with a byte-order mark (LE or BE);
// UTF-16 without a mark is recognised by its zero bytes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "PosDataTable.h"

namespace velmora {

struct TNmeaImportStats {
    size_t Lines = 0;        // lines of the (decoded) text
    size_t Gga = 0;          // GGA sentences with a valid or no checksum
    size_t Rmc = 0;          // RMC sentences with a valid or no checksum
    size_t BadChecksum = 0;  // GGA and RMC sentences skipped for their checksum
    size_t Points = 0;       // points appended
    bool Utf16 = false;      // the input was UTF-16
    bool RmcOnly = false;    // no GGA: the points came from RMC alone
};

// Called with 0..100 as the input is read.
using TNmeaProgress = std::function<void(int percent)>;

// Appends the points of `bytes` to a fresh table (common header
// "Converted Position Data"). `currentYear` 0 takes the clock's year for the
// two-digit years of RMC dates.
TPosDataTable ImportNmea(std::string_view bytes, TNmeaImportStats* stats = nullptr,
                         const TNmeaProgress& progress = {}, int currentYear = 0);

// Reads the file and imports it; raises EInOutError when it cannot be read.
TPosDataTable ImportNmeaFile(const std::string& path, TNmeaImportStats* stats = nullptr,
                             const TNmeaProgress& progress = {}, int currentYear = 0);

// Whether the bytes start like UTF-16: a byte-order mark, or ASCII
// characters each followed (LE) or preceded (BE) by a zero byte.
bool LooksLikeUtf16(std::string_view bytes);

// UTF-16 input (with or without byte-order mark) as UTF-8; anything else
// comes back unchanged with a leading UTF-8 byte-order mark removed.
std::string DecodeNmeaText(std::string_view bytes, bool* wasUtf16 = nullptr);

}  // namespace velmora
