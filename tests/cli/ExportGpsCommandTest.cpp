// velmora-cli db export --gps: each photo's position written into the
// exported file's EXIF GPS tags (exiftool reads them; every other tag stays
// as it was) or into an XMP sidecar. Skipped without exiftool.
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "CliFixture.h"

namespace velmora::test {
namespace {

// exiftool's tags of a file as "Group:Tag" -> value, one per line of -a -S -G1
// (-a: the GPS tags are not hidden behind the composite ones of their name).
std::map<std::string, std::string> ExiftoolTags(const std::string& file) {
    const std::string out = file + ".tags";
    const std::string command = "exiftool -q -a -S -G1 -n '" + file + "' > '" + out + "' 2>/dev/null";
    std::map<std::string, std::string> tags;
    if (std::system(command.c_str()) != 0) return tags;
    std::istringstream lines(ReadFileBytes(out));
    for (std::string line; std::getline(lines, line);) {
        // "[Group] Tag: value"
        const size_t close = line.find("] "), colon = line.find(": ");
        if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
        tags[line.substr(1, close - 1) + ":" + line.substr(close + 2, colon - close - 2)] = line.substr(colon + 2);
    }
    return tags;
}

class ExportGpsTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is not installed";
        const TRun demo = RunCliInProcess({"demo", P("demo")});
        ASSERT_EQ(demo.Status, 0) << demo.Err;
        db = P("demo/Velmora demo");
    }
    TRun Export(const std::string& dir, std::vector<std::string> extra) const {
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = {"db", "export", db, dir, "--pattern", "lake_tour_02"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCliInProcess(args);
    }
    std::string db;
};

TEST_F(ExportGpsTest, ExifTagsGetThePositionAndKeepEverythingElse) {
    ASSERT_EQ(Export(P("plain"), {}).Status, 0);
    const TRun r = Export(P("gps"), {"--gps", "exif"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("positions written: 1\n"), std::string::npos) << r.Out;
    const auto before = ExiftoolTags(P("plain/lake_tour_02.jpg"));
    const auto after = ExiftoolTags(P("gps/lake_tour_02.jpg"));
    ASSERT_FALSE(before.empty());
    const TGeoDBEntry photo = PhotoEntry(db, "lake_tour_02.jpg");
    ASSERT_TRUE(after.count("GPS:GPSLatitude")) << "no GPS tags written";
    EXPECT_NEAR(std::stod(after.at("GPS:GPSLatitude")), photo.LowLat, 1e-6);
    EXPECT_NEAR(std::stod(after.at("GPS:GPSLongitude")), photo.LowLong, 1e-6);
    // Every tag of the plain export is still there with its value; what is
    // new is GPS (and the EXIF block that holds it, when there was none).
    const std::set<std::string> changing = {"System:FileSize", "System:FileModifyDate", "System:FileAccessDate",
                                            "System:FileInodeChangeDate", "System:FileName", "System:Directory"};
    for (const auto& [tag, value] : before) {
        if (changing.count(tag) || tag.rfind("Composite:", 0) == 0) continue;
        ASSERT_TRUE(after.count(tag)) << tag << " is gone";
        EXPECT_EQ(after.at(tag), value) << tag;
    }
}

TEST_F(ExportGpsTest, XmpSidecarLeavesThePhotoAlone) {
    ASSERT_EQ(Export(P("plain"), {}).Status, 0);
    const TRun r = Export(P("xmp"), {"--gps", "xmp"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(P("xmp/lake_tour_02.jpg")), ReadFileBytes(P("plain/lake_tour_02.jpg")));
    const auto sidecar = ExiftoolTags(P("xmp/lake_tour_02.jpg.xmp"));
    const TGeoDBEntry photo = PhotoEntry(db, "lake_tour_02.jpg");
    ASSERT_TRUE(sidecar.count("XMP-exif:GPSLatitude")) << ReadFileBytes(P("xmp/lake_tour_02.jpg.xmp"));
    EXPECT_NEAR(std::stod(sidecar.at("XMP-exif:GPSLatitude")), photo.LowLat, 1e-6);
    EXPECT_NEAR(std::stod(sidecar.at("XMP-exif:GPSLongitude")), photo.LowLong, 1e-6);
    EXPECT_EQ(Export(P("bad"), {"--gps", "iptc"}).Status, 2);
}

}  // namespace
}  // namespace velmora::test
