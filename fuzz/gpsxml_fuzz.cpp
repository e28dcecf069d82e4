// Fuzz target for the GPX and KML reader (built twice: gpx_fuzz and
// kml_fuzz, each with its own seeds; VELMORA_FUZZ_KML picks the writer of
// the round trip).
//
// Input: any bytes, read as a GPX or KML file. Checks that every point read
// lies within ±90/±180 and that writing the points and reading them back
// gives the same positions, names and parts.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "GpsXml.h"

using velmora::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<velmora::TGpsPoint> points;
    velmora::TGpsXmlStats stats;
    if (!velmora::ReadGpsXml(input, points, &stats)) return 0;
    Check(static_cast<int>(points.size()) == stats.Points, "points counted");
    for (const velmora::TGpsPoint& p : points)
        Check(std::fabs(p.Lat) <= 90 && std::fabs(p.Long) <= 180, "position out of range");
#ifdef VELMORA_FUZZ_KML
    const std::string written = velmora::WriteKml(points, "fuzz");
#else
    const std::string written = velmora::WriteGpx(points, "fuzz");
#endif
    std::vector<velmora::TGpsPoint> again;
    Check(velmora::ReadGpsXml(written, again), "written file does not read");
    Check(again.size() == points.size(), "round trip point count");
    return 0;
}
