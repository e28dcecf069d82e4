#pragma once
// A simple table of points as comma-separated text, for landmark sets made
// outside the program. No Qt.
//
// Grammar: lines end at LF or CR LF; fields are separated by commas, a
// field in double quotes may hold commas and doubled quotes. Empty lines
// are skipped. The first line is a header when it names columns
// ("lat"/"latitude", "lon"/"long"/"longitude", "name", "time"; any case);
// otherwise the columns are latitude, longitude, name, time in that order.
// Latitude and longitude are decimal degrees (C locale, "." as separator)
// within -90..90 and -180..180; the time is "YYYY-MM-DD HH:MM:SS" (a "T" in
// place of the blank is accepted) or empty.
//   legal:   "lat,lon,name,time\n47.1,8.5,Top,2024-05-01 10:00:00\n"
//   legal:   "47.1,8.5\n-33.9,151.2,\"Harbour, north\"\n"
//   illegal: "47.1\n" (no longitude), "95,8\n" (latitude out of range),
//            "47,8,a,yesterday\n" (time), "lat,name\n1,a\n" (no longitude column)
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TCsvPoint {
    double Lat = 0, Long = 0;
    std::string Name;
    double Time = 0;  // day count; 0 when the field was empty
};

struct TCsvPoints {
    std::vector<TCsvPoint> Points;
    std::string Error;  // "line N: ..." for the first bad line; empty when all read
};

// Stops at the first bad line; at most kMaxCsvPoints points.
inline constexpr size_t kMaxCsvPoints = 5'000'000;
TCsvPoints ReadCsvPoints(std::string_view text);

}  // namespace velmora
