// Fuzz target for the calibration file readers.
//
// Input: any bytes, read by ParseCalibData and by LoadCalibration (with an
// empty identifier, so the first element counts). Both may raise their own
// error; nothing else. What they read stays within the record's capacities
// and converts without raising. A record that parses is written and parsed
// again; after that first trip the text is stable (numbers are rounded to
// what the file form keeps, names lower-cased), so a second trip gives the
// same bytes. Names holding characters the file form cannot carry (quotes,
// line breaks, "<", ">") are left out of that check.
#include <cstdint>
#include <string>
#include <string_view>

#include "CalibrationFile.h"
#include "FuzzCheck.h"

namespace {

using velmora::fuzz::Check;

bool Carriable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == '"' || c == '<' || c == '>' || c == '[' || c == ']') return false;
    return true;
}

void CheckCapacities(const velmora::TCalibData& d) {
    Check(d.NumGratLines >= 0 && d.NumGratLines <= velmora::kMaxGratLines, "line count beyond capacity");
    Check(d.NumCalPoints >= 0 && d.NumCalPoints <= velmora::kMaxCalPoints, "point count beyond capacity");
    for (const auto& line : d.GratLines)
        Check(line.NumPoints >= 0 && line.NumPoints <= velmora::kMaxGratLinePoints, "line beyond capacity");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    velmora::TCalibData parsed;
    int model = 0;
    bool found = false;
    try {
        found = velmora::ParseCalibData(text, "", parsed, model);
    } catch (const velmora::EKVLGeoMapError&) {
        found = false;
    }
    CheckCapacities(parsed);
    Check(model >= -1 && model <= 3, "model index out of range");

    velmora::TCalibration calibration;
    calibration.SetImageSize(1000, 800);
    try {
        velmora::LoadCalibration(calibration, text, "");
    } catch (const velmora::EKVLGeoMapError&) {
    }
    CheckCapacities(calibration.Data());
    int x = 0, y = 0;
    bool valid = false;
    calibration.LatLongToPixel(47.5, 11.5, x, y);
    calibration.PixelToLat(500, 400, valid);
    calibration.PixelToLong(500, 400, valid);
    double h = 0, v = 0;
    calibration.CalcCalibQuality(h, v);
    calibration.GraticuleLines(0, {0, 0}, {999, 799});

    if (!found || !Carriable(parsed.MapName) || !Carriable(parsed.Caption)) return 0;
    const auto m = static_cast<velmora::TCalibModel>(model < 0 ? 1 : model);
    std::string once;
    velmora::WriteCalibData(once, true, "fuzz", m, parsed);
    velmora::TCalibData again;
    int model2 = 0;
    Check(velmora::ParseCalibData(once, "fuzz", again, model2), "written calibration not found");
    Check(model2 == m, "model changed");
    std::string twice;
    velmora::WriteCalibData(twice, true, "fuzz", m, again);
    velmora::TCalibData third;
    Check(velmora::ParseCalibData(twice, "fuzz", third, model2), "rewritten calibration not found");
    std::string thrice;
    velmora::WriteCalibData(thrice, true, "fuzz", m, third);
    Check(thrice == twice, "calibration text not stable");
    return 0;
}
