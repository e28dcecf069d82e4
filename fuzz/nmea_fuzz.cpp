// Fuzz target for the NMEA import.
//
// Input: any bytes, read as a receiver log. Checks that every point has the
// six cells with coordinates in range and a well-formed time, and that the
// point count never exceeds the RMC count (nor the GGA count when there is
// any GGA).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "NmeaImport.h"

namespace {

using velmora::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    velmora::TNmeaImportStats stats;
    const velmora::TPosDataTable t = velmora::ImportNmea(input, &stats, {}, 2026);
    Check(t.ColCount() == 6, "column count");
    Check(static_cast<size_t>(t.RowCount()) == stats.Points, "points counted");
    Check(stats.Points <= stats.Rmc && (stats.RmcOnly || stats.Points <= stats.Gga), "more points than sentences");
    Check(!stats.RmcOnly || stats.Gga == 0, "RMC alone although GGA was read");
    for (int r = 1; r <= t.RowCount(); ++r) {
        const double lat = std::strtod(t.Cell(2, r).c_str(), nullptr);
        const double lon = std::strtod(t.Cell(3, r).c_str(), nullptr);
        Check(lat >= -90 && lat <= 90, "latitude out of range");
        Check(lon >= -180 && lon <= 180, "longitude out of range");
        Check(t.Cell(5, r).size() == 19 && t.Cell(5, r)[4] == '-', "time text");
        Check(t.Cell(6, r) == "1", "symbol");
    }
    return 0;
}
