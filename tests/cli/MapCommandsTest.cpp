// The "maps" commands in-process: importing a calibration file with its
// image, listing, finding the maps that hold a position, exporting.
#include <filesystem>

#include "CalibrationFile.h"
#include "CliFixture.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A calibration of a map over 46..48 N, 10..13 E whose "map" attribute
// names `mapAttribute`.
std::string CalibrationText(const std::string& mapAttribute, const std::string& caption) {
    // The three calibration points lie on image corners: 2 degrees of latitude over 1000 pixels
    // and 3 degrees of longitude over 1500 pixels, which is 500 pixels per degree both ways.
    TCalibData d;
    d.MapName = mapAttribute;
    d.Caption = caption;
    d.Corners = {{{48, 10}, {46, 10}, {46, 13}, {48, 13}}};
    d.Resolution = 150;
    d.NumCalPoints = 3;
    d.CalPoints[0] = {48, 10, 0, 0};
    d.CalPoints[1] = {46, 10, 0, 1000};
    d.CalPoints[2] = {46, 13, 1500, 1000};
    std::string text;
    WriteCalibData(text, true, "tvcalmap", cmBiquadraticPn, d);
    return text;
}

class MapCommandsTest : public CliTest {
protected:
    // Prefixes the "maps" command to the arguments.
    TRun Maps(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"maps"};
        all.insert(all.end(), args.begin(), args.end());
        return RunCliInProcess(all);
    }
};

TEST_F(MapCommandsTest, ImportListFindAndExport) {
    CreateDb(P("maps"));
    fs::create_directories(P("in"));
    // The attribute names a folder that does not exist: the image is found
    // beside the calibration file.
    WriteFileBytes(P("in/Alps.xml"), CalibrationText("/no/such/folder/Alps.JPG", "Alps 1:200000"));
    // The bytes begin with the JPEG start-of-image marker; export must return them byte for byte.
    WriteFileBytes(P("in/Alps.JPG"), "\xFF\xD8\xFF image bytes");
    TRun r = Maps({"import", P("maps"), P("in/Alps.xml")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The import line gives the name, model, latitude range, longitude range and caption, followed
    // by "image" for the map image taken along.
    EXPECT_NE(r.Out.find("Alps.xml\tbiquadraticpn\t46.000000..48.000000\t10.000000..13.000000\tAlps 1:200000\timage"),
              std::string::npos)
        << r.Out;

    r = Maps({"list", P("maps")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("[000001] Alps.xml\t", 0), 0u) << r.Out;

    // 47, 11.5 lies inside 46..48 and 10..13; latitude 50 is outside (status 1, no output);
    // latitude 95 is invalid (status 2).
    r = Maps({"find", P("maps"), "47", "11.5"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("Alps.xml"), std::string::npos);
    r = Maps({"find", P("maps"), "50", "11.5"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(Maps({"find", P("maps"), "95", "0"}).Status, 2);

    // The lower-case name finds Alps.xml; the base name "out" receives both out.jpg and out.xml.
    r = Maps({"export", P("maps"), "alps", P("out")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(P("out.jpg")), "\xFF\xD8\xFF image bytes");
    TCalibData back;
    int model = 0;
    ASSERT_TRUE(ParseCalibDataFile(P("out.xml"), "tvcalmap", back, model));
    // The exported caption is the entry name "Alps.xml", not the caption given at import.
    EXPECT_EQ(back.Caption, "Alps.xml");
    // The map attribute of the exported file points to the out.jpg written beside it.
    EXPECT_TRUE(back.MapName.size() > 8 && back.MapName.substr(back.MapName.size() - 8) == "/out.jpg") << back.MapName;
    EXPECT_EQ(back.Corners[2], (TLatLong{46, 13}));

    // An unknown map name fails with status 2 and writes no calibration file.
    EXPECT_EQ(Maps({"export", P("maps"), "Rhine", P("out2")}).Status, 2);
    EXPECT_FALSE(fs::exists(P("out2.xml")));
}

TEST_F(MapCommandsTest, ImportRefusesFilesItCannotUse) {
    CreateDb(P("maps"));
    // A geomap element without calibration data is refused, and the message names the file.
    WriteFileBytes(P("nocal.xml"), "<geomap id=\"x\">\r\n</geomap>\r\n");
    TRun r = Maps({"import", P("maps"), P("nocal.xml")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("nocal.xml"), std::string::npos) << r.Err;
    // A calibration may name any file: only a map image is taken along.
    WriteFileBytes(P("secret.txt"), "not for the database");
    // The map attribute names a text file, not a map image, so the import is refused and names
    // that file.
    WriteFileBytes(P("greedy.xml"), CalibrationText(P("secret.txt"), "Greedy"));
    r = Maps({"import", P("maps"), P("greedy.xml")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("secret.txt"), std::string::npos) << r.Err;
    // lonely.jpg is not at the named path and not beside the calibration file, so the import is
    // refused.
    WriteFileBytes(P("lonely.xml"), CalibrationText("lonely.jpg", "Lonely"));
    r = Maps({"import", P("maps"), P("lonely.xml")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("lonely.jpg"), std::string::npos) << r.Err;
    TGeoDB geo;
    geo.SetDBName(P("maps"));
    // None of the three refusals left an entry in the database.
    EXPECT_EQ(geo.NumEntries(), 0);
}

}  // namespace
}  // namespace velmora::test
