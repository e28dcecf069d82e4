// Fuzz target for the comma-separated point tables of landmark sets.
//
// Checks what must always hold: the reader ends; every point it gives lies
// within -90..90 and -180..180 with a finite time; an error names a line;
// and the points, written back as a table, read back to the same points.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "LandmarkCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    using velmora::fuzz::Check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TCsvPoints read = ReadCsvPoints(text);
    Check(read.Error.empty() || read.Error.rfind("line ", 0) == 0, "errors name a line");
    std::string again = "lat,lon,name\n";
    for (const TCsvPoint& p : read.Points) {
        Check(p.Lat >= -90 && p.Lat <= 90 && p.Long >= -180 && p.Long <= 180, "positions in range");
        Check(std::isfinite(p.Time), "finite time");
        std::string name;
        for (char c : p.Name) {
            if (c == '"') name += '"';
            if (c != '\n' && c != '\r') name += c;
        }
        char pos[80];
        std::snprintf(pos, sizeof pos, "%.17g,%.17g,", p.Lat, p.Long);
        again += pos + ("\"" + name + "\"\n");
    }
    const TCsvPoints back = ReadCsvPoints(again);
    Check(back.Error.empty() && back.Points.size() == read.Points.size(), "written points read back");
    for (size_t i = 0; i < back.Points.size(); ++i)
        Check(back.Points[i].Lat == read.Points[i].Lat && back.Points[i].Long == read.Points[i].Long,
              "positions read back");
    return 0;
}
