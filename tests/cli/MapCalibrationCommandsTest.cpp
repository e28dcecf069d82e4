// "maps calibrate", "maps check" and "maps convert" in-process, on a map
// across 180° with one mistyped point, and the point lists they refuse.
#include <filesystem>
#include <sstream>

#include "CliFixture.h"
#include "Imaging.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Plate carrée from 170° E across 180° to 170° W, 10 N to 10 S, 50 pixels
// a degree (1000 x 1000); point 7 (10 N, 180°) is 8 pixels off to the right.
std::string PacificPoints() {
    // The header row names the columns as latitude, longitude, x and y.
    std::string text = "lat\tlon\tx\ty\n";
    int number = 0;
    // Five longitudes times three latitudes give 15 points, numbered column by column; point 7 is
    // the first point of the third column: latitude 10, longitude 180, pixel 508,0.
    for (int lon = 170; lon <= 190; lon += 5)
        for (int lat : {10, 0, -10}) {
            const int x = (lon - 170) * 50 + (++number == 7 ? 8 : 0);
            // Longitudes past 180 are written as negative values, for example 185 becomes -175.
            text += std::to_string(lat) + "\t" + std::to_string(lon > 180 ? lon - 360 : lon) + "\t" +
                    std::to_string(x) + "\t" + std::to_string((10 - lat) * 50) + "\n";
        }
    return text;
}

class MapCalibrationCommandsTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        CreateDb(P("maps"));
        const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(1000, 1000, 3), 80);
        // The space in "scan 1.jpg" tests that file names with spaces get through as arguments.
        WriteFileBytes(P("scan 1.jpg"), std::string(jpeg.begin(), jpeg.end()));
    }
    // Writes the point list to points.tsv and calibrates the scan as "Pacific"; the model defaults
    // to biquadraticpn.
    TRun Calibrate(const std::string& points, const std::string& model = "biquadraticpn") {
        WriteFileBytes(P("points.tsv"), points);
        return RunCliInProcess({"maps", "calibrate", P("maps"), P("scan 1.jpg"), "--points", P("points.tsv"),
                                "--model", model, "--name", "Pacific"});
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline stops at the end of the text, so a final newline adds no empty last line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The line of point `n` in a residual listing.
std::string PointLine(const std::string& out, int n) {
    // Searching for a newline plus the number plus a tab matches only a line that begins with that
    // exact number, so 7 cannot match 17.
    const size_t at = out.find("\n" + std::to_string(n) + "\t");
    // When no newline follows, npos minus the start is a huge count, and substr then simply ends
    // at the end of the text.
    return at == std::string::npos ? std::string() : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

TEST_F(MapCalibrationCommandsTest, CalibrateCheckAndConvertAcross180) {
    TRun r = Calibrate(PacificPoints());
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("calibration entry: 1\n"), std::string::npos) << r.Out;
    // Giving --name renames "scan 1.jpg" in its folder to Pacific.jpg.
    EXPECT_NE(r.Out.find("image renamed: " + P("Pacific.jpg")), std::string::npos) << r.Out;
    EXPECT_TRUE(fs::exists(P("Pacific.jpg")));
    // The mistyped point is the worst, and far worse left out.
    const std::string seventh = PointLine(r.Out, 7);
    // Comparing rfind at position 0 with 0 tests that the line starts with the point's position
    // and its mistyped pixel, 508,0.
    EXPECT_EQ(seventh.rfind("7\t10.000000\t180.000000\t508\t0\t", 0), 0u) << r.Out;
    EXPECT_NE(seventh.find("\tworst"), std::string::npos) << r.Out;
    EXPECT_EQ(PointLine(r.Out, 1).find("worst"), std::string::npos);

    TRun check = RunCliInProcess({"maps", "check", P("maps"), "Pacific"});
    ASSERT_EQ(check.Status, 0) << check.Err;
    EXPECT_EQ(check.Out.rfind("model: biquadraticpn\npoint\tlat\tlong\tx\ty\terror_px\terror_m\tleave_one_out_px\n", 0),
              0u)
        << check.Out;
    EXPECT_EQ(PointLine(check.Out, 7), seventh);

    // The map is found by the lower-case name as well; the last option uses "=" so that its
    // leading minus is not read as an option.
    r = RunCliInProcess({"maps", "convert", P("maps"), "pacific.xml", "--to-pixel", "0,-175", "--to-position",
                         "750,500", "--to-pixel=-5,179.5"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 3u) << r.Out;
    // Latitude 0, longitude -175 (that is 185) gives x = (185 - 170) * 50 = 750 and y = 500.
    EXPECT_EQ(lines[0].rfind("to-pixel\t0,-175\t75", 0), 0u) << lines[0];  // x about 750
    EXPECT_EQ(lines[1].rfind("to-position\t750,500\t", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(",-17"), std::string::npos) << lines[1];  // reported in -180..180
    // Latitude -5, longitude 179.5 gives x = (179.5 - 170) * 50 = 475 and y = 750.
    EXPECT_EQ(lines[2].rfind("to-pixel\t-5,179.5\t4", 0), 0u) << lines[2];  // x about 475

    // The entry's box runs from the west edge to the east edge across 180°;
    // the stored corners hold positions on both sides of it.
    const TRun list = RunCliInProcess({"maps", "list", P("maps")});
    // The listed longitude runs from about 170 in the west to about -170 in the east.
    EXPECT_NE(list.Out.find("\t-10.000000..10.000000\t169.9"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("..-169.9"), std::string::npos) << list.Out;
    // The "--" ends the options so that -175 is read as a longitude; both sides of 180 lie on the
    // map, while 0,0 is off it and gives status 1.
    EXPECT_EQ(RunCliInProcess({"maps", "find", P("maps"), "--", "0", "-175"}).Status, 0);
    EXPECT_EQ(RunCliInProcess({"maps", "find", P("maps"), "0", "175"}).Status, 0);
    EXPECT_EQ(RunCliInProcess({"maps", "find", P("maps"), "0", "0"}).Status, 1);
}

TEST_F(MapCalibrationCommandsTest, PointListsThatFitNoModelAreRefused) {
    const struct {
        const char* Points;
        const char* Message;
    } cases[] = {
        {"47\t11\t0\t0\n46\t12\t100\t100\n", "at least three points"},
        {"47\t11\t0\t0\n46\t12\t100\t100\n45\t200\t300\t300\n", "longitude is not within -180..180"},
        {"47\t11\t0\t0\n-95\t12\t100\t100\n45\t13\t300\t300\n", "latitude is not within -90..90"},
        {"47\t11\t0\t0\n46\t12\t100\t100\n45\t13\t100\t100\n", "points 2 and 3 lie at the same pixel"},
        {"47\t11\t0\t0\n46\t12\t100\t100\n47\t11\t300\t300\n", "points 1 and 3 have the same position"},
        {"47\t11\t0\t0\n47\t12\t100\t100\n47\t13\t300\t300\n", "all points lie on one parallel"},
        {"47\t11\t0\t0\n46\t11\t100\t100\n45\t11\t300\t300\n", "all points lie on one meridian"},
        {"47\t11\t0\t0\n46\t12\t100\t100\n45\t13\t1300\t300\n", "outside the image"},
        {"47\t11\t0\n", "line 1: expected latitude, longitude, x and y"},
        {"47 11 0 0\n", "line 1: expected"},
    };
    for (const auto& c : cases) {
        const TRun r = Calibrate(c.Points);
        EXPECT_EQ(r.Status, 2) << c.Points;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    }
    // The parabolicip model refuses the Pacific points as well; only the status is checked.
    EXPECT_EQ(Calibrate(PacificPoints(), "parabolicip").Status, 2);
    EXPECT_TRUE(fs::exists(P("scan 1.jpg")));  // nothing renamed, nothing stored
    // After all these refusals the database lists no map, and convert cannot find Pacific.
    EXPECT_EQ(RunCliInProcess({"maps", "list", P("maps")}).Out, "");
    EXPECT_EQ(RunCliInProcess({"maps", "convert", P("maps"), "Pacific"}).Status, 2);
}

}  // namespace
}  // namespace velmora::test
