// Maps that do not cross 180°: the conversions of the biquadratic, Miller
// and interpolation models must stay exactly as they were before the
// longitude unwrapping and the conic search came in. The expected figures
// are in data/calibration_baseline.txt; VELMORA_WRITE_CALIB_BASELINE=FILE
// writes them anew (only after checking that a change is meant).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Calibration.h"
#include "CalibrationFile.h"

using namespace velmora;

namespace {
namespace baseline {

// Resolves a name against the compile-time VELMORA_SOURCE_DIR, so the test finds its data in the
// source tree whatever the working directory is.
std::filesystem::path SourceFile(const char* name) {
    return std::filesystem::path(VELMORA_SOURCE_DIR) / name;
}

std::filesystem::path ProjFolder() {
    // The environment variable wins only when it is set and non-empty; an empty value falls back
    // to the built-in VELMORA_SHARED_DATA path.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return std::filesystem::path(env) / "proj";
    return std::filesystem::path(VELMORA_SHARED_DATA) / "proj";
}

// Formats two doubles into a fixed 128-byte buffer (snprintf cuts longer text). With "%.17g" a
// double prints with enough digits to round-trip, so a change in its last bit shows as a different
// line.
void Line(std::ostringstream& out, const char* format, double a, double b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    out << text << '\n';
}

// Every conversion a map page makes, over positions and pixels on and far
// off the map (far longitudes included: they must not be wrapped).
void Describe(std::ostringstream& out, const std::string& title, TCalibration& c) {
    // The heading carries the model's file name, so the sections of one map under different models
    // stay apart in the baseline.
    out << "# " << title << ' ' << CalibModelFileName(c.CalibModel()) << '\n';
    // Corners are recomputed for the model now set before they are read, so each section shows
    // that model's corners.
    c.CalcMapCorners();
    for (const TLatLong& corner : c.Data().Corners) Line(out, "corner %.17g %.17g", corner.Lat, corner.Long);
    // Line always takes two values; the 0 only fills the second slot.
    Line(out, "resolution %.17g %.0f", c.Data().Resolution, 0.0);
    // Nine latitudes (-80..80 by 20) times fifteen longitudes (-175..175 by 25) give 135 pixel
    // lines, most of them far off the map.
    for (double lat = -80; lat <= 80; lat += 20)
        for (double lon = -175; lon <= 175; lon += 25) {
            int x = 0, y = 0;
            // Both the success flag and the pixel are recorded, so a change in whether a
            // conversion succeeds also shows.
            const bool ok = c.LatLongToPixel(lat, lon, x, y);
            char text[96];
            std::snprintf(text, sizeof text, "pixel %g %g %d %d %d", lat, lon, ok ? 1 : 0, x, y);
            out << text << '\n';
        }
    // The floor of 100 keeps the step h/4 and w/4 above zero when no image size is set. Example:
    // for h = 100, y runs from -50 to 150 by 25, which is nine rows.
    const int w = std::max(c.ImageWidth(), 100), h = std::max(c.ImageHeight(), 100);
    for (int y = -h / 2; y <= h * 3 / 2; y += h / 4)
        for (int x = -w / 2; x <= w * 3 / 2; x += w / 4) {
            bool v1 = false, v2 = false;
            const double lat = c.PixelToLat(x, y, v1), lon = c.PixelToLong(x, y, v2);
            // -999 marks a failed conversion, so a position that stops being valid differs from
            // any real value.
            Line(out, "position %.17g %.17g", v1 ? lat : -999, v2 ? lon : -999);
        }
    const auto lines = c.LabelledGraticuleLines(0, {0, 0}, {c.ImageWidth() - 1, c.ImageHeight() - 1});
    for (const TGraticuleLine& line : lines)
        Line(out, "graticule %.17g %.17g", line.Value,
             line.Points.empty() ? -1.0 : double(line.Points.front().X) * 100000 + line.Points.front().Y);
}

std::string Baseline() {
    std::ostringstream out;
    const struct {
        const char* Name;
        int Width, Height;
    } maps[] = {{"lcc_europe", 1461, 1922}, {"miller_world", 2000, 1467}, {"equirect_europe", 2000, 1500}};
    for (const auto& map : maps) {
        std::ifstream in(ProjFolder() / (std::string(map.Name) + "_calibration.tsv"));
        std::string row;
        // Skips the header row of the sample file.
        std::getline(in, row);
        TCalibration c;
        c.SetImageSize(map.Width, map.Height);
        c.SetCalibModel(cmBiquadraticPn);
        while (std::getline(in, row)) {
            std::istringstream fields(row);
            int id = 0;
            TCalibPoint p;
            // Rows that do not parse as five numbers are skipped; the two extra columns of each
            // row are left unread.
            if (fields >> id >> p.Lat >> p.Long >> p.X >> p.Y) c.AddCalibPoint(p.X, p.Y, p.Lat, p.Long);
        }
        for (TCalibModel model : {cmBiquadraticPn, cmMillerCylindrical}) {
            c.SetCalibModel(model);
            Describe(out, map.Name, c);
        }
    }
    TCalibData zones;
    int model = 0;
    // The time_zones section appears only when the file parses; otherwise the output is shorter
    // and the comparison reports missing lines.
    if (ParseCalibDataFile(SourceFile("data/time_zones.xml").string(), "", zones, model)) {
        TCalibration c;
        c.SetImageSize(2048, 1024);
        for (TCalibModel m : {cmBiquadraticPn, cmMillerCylindrical}) {
            // The parsed model number is not used: each section takes the model of the loop.
            c.SetData(zones, m);
            Describe(out, "time_zones", c);
        }
    }
    // Digitized lines of a slightly bent plate carrée map, 0.01° a pixel.
    TCalibration lines;
    lines.SetImageSize(1000, 800);
    lines.SetCalibModel(cmParabolicIp);
    for (double lon : {11.0, 14.0, 17.0})
        for (int k = 0; k < 4; ++k)
            lines.AddCalibPoint(gkMeridian, lon, int((lon - 10) * 100) + k * k, 100 + k * 200);
    for (double lat : {49.0, 46.0, 44.0})
        for (int k = 0; k < 4; ++k)
            lines.AddCalibPoint(gkParallel, lat, 100 + k * 250, int((50 - lat) * 100) + k);
    Describe(out, "lines", lines);
    return out.str();
}

}  // namespace baseline

TEST(CalibrationBaseline, MapsNotCrossing180KeepTheirResults) {
    const auto folder = baseline::ProjFolder();
    // Without the sample maps there is nothing to compare, so the test is skipped rather than
    // failed.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "sample folder absent: " << folder;
    const std::string now = baseline::Baseline();
    // In write mode the new figures replace the file and the test is skipped without comparing.
    if (const char* file = std::getenv("VELMORA_WRITE_CALIB_BASELINE"); file && *file) {
        std::ofstream(file) << now;
        GTEST_SKIP() << "written: " << file;
    }
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "tests" / "geomap" / "data" /
                     "calibration_baseline.txt");
    ASSERT_TRUE(in.good());
    std::stringstream expected;
    expected << in.rdbuf();
    std::istringstream a(expected.str()), b(now);
    std::string lineA, lineB;
    int number = 0, differences = 0;
    // Compares line by line; every difference is counted but only the first ten are reported.
    while (std::getline(a, lineA)) {
        ++number;
        // When the current output is shorter, the missing lines compare as "(missing)".
        if (!std::getline(b, lineB)) lineB = "(missing)";
        if (lineA != lineB && ++differences <= 10) ADD_FAILURE() << "line " << number << ": " << lineA << " | " << lineB;
    }
    EXPECT_EQ(differences, 0);
    // Output lines beyond the end of the stored baseline also fail the test.
    EXPECT_FALSE(std::getline(b, lineB)) << "extra line " << lineB;
}

}  // namespace
