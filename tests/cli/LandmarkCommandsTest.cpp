// velmora-cli "landmarks" and "symbols": sets stored from point tables and
// copied between databases, refusals that leave everything as it was, the
// symbol list, and a set drawn by "maps render --landmarks".
#include <filesystem>

#include "AlpsCalibration.h"
#include "CliFixture.h"
#include "Imaging.h"

#ifdef VELMORA_CLI_RENDER
#include <QImage>
#endif

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class LandmarkCommandsTest : public CliTest {
protected:
    // Each call runs "landmarks save" into the database trip under the set name Walk, so a second
    // call replaces the first set.
    TRun Save(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"landmarks", "save", P("trip"), "Walk"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCliInProcess(args);
    }
};

TEST_F(LandmarkCommandsTest, SaveStoresTheTableAsALandmarkSet) {
    CreateDb(P("trip"));
    // The CSV has a header row; the second name is quoted because it holds a comma, and its time
    // field is empty.
    WriteFileBytes(P("walk.csv"), "name,lat,lon,time\nTop,47.5,11.25,2024-05-01 10:00:00\n\"Hut, north\",47,12,\n");
    const TRun r = Save({"--from", P("walk.csv"), "--symbol", "4"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The ranges cover both rows: latitudes 47 to 47.5 and longitudes 11.25 to 12.
    EXPECT_EQ(r.Out, "entry: 1\nname: Walk\nreplaced: no\nlandmarks: 2\nlatitude: 47.000000 to 47.500000\n"
                     "longitude: 11.250000 to 12.000000\n");
    const TRun shown = RunCliInProcess({"posdata", "show", P("trip"), "Walk"});
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    // Altitude is 0 because the table has none, the second row keeps its empty time, and both rows
    // carry symbol 4.
    EXPECT_EQ(shown.Out,
              "###\tName\tLatitude\tLongitude\tAltitude\tTime\tSymbol\n"
              "00001\tTop\t47.500000\t11.250000\t0\t2024-05-01 10:00:00\t4\n"
              "00002\tHut, north\t47.000000\t12.000000\t0\t\t4\n");
    // Saving again under the same name replaces the set and reports it.
    EXPECT_NE(Save({"--from", P("walk.csv")}).Out.find("replaced: yes"), std::string::npos);
}

TEST_F(LandmarkCommandsTest, BadInputChangesNothing) {
    CreateDb(P("trip"));
    // Without a header row, the two columns are read as latitude and longitude.
    WriteFileBytes(P("good.csv"), "47,11\n");
    WriteFileBytes(P("bad.csv"), "47,11\n95,11\n");
    WriteFileBytes(P("empty.csv"), "lat,lon\n");
    struct TCase {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const TCase cases[] = {
        {{"--from", P("bad.csv")}, 2, "bad.csv\", line 2: the position lies outside"},
        {{"--from", P("empty.csv")}, 2, "holds no points"},
        {{"--from", P("none.csv")}, 2, "cannot read"},
        {{}, 2, "--from FILE.csv is required"},
        {{"--from", P("good.csv"), "--symbol", "256"}, 2, "--symbol must be a whole number from 1 to 255"},
        {{"--from", P("good.csv"), "--symbol", "0"}, 2, "--symbol must be"},
    };
    for (const TCase& c : cases) {
        // The snapshot is taken for each case, so every refusal is checked on its own for leaving
        // the files untouched.
        const auto before = Snapshot();
        const TRun r = Save(c.args);
        EXPECT_EQ(r.Status, c.status) << c.message;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(), before) << c.message;
    }
}

TEST_F(LandmarkCommandsTest, CopyFromTakesNamedSetsOrNothing) {
    CreateDb(P("trip"));
    CreateDb(P("home"));
    WriteFileBytes(P("a.csv"), "47,11,a\n");
    ASSERT_EQ(Save({"--from", P("a.csv")}).Status, 0);
    const auto before = Snapshot();
    // The first database receives and the second is the source; one missing name ("Nothing")
    // refuses the whole copy, so Walk is not copied either.
    TRun r = RunCliInProcess({"landmarks", "copy-from", P("home"), P("trip"), "Walk", "Nothing"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("holds no position data named \"Nothing\""), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(), before);
    // The lower-case name still finds Walk, which is stored under its own spelling as entry 1 of
    // the empty database home.
    r = RunCliInProcess({"landmarks", "copy-from", P("home"), P("trip"), "walk"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "copied: Walk -> entry 1\n");
    EXPECT_EQ(RunCliInProcess({"posdata", "show", P("home"), "Walk"}).Out,
              RunCliInProcess({"posdata", "show", P("trip"), "Walk"}).Out);
    // Copying from a database into itself is refused with status 2.
    EXPECT_EQ(RunCliInProcess({"landmarks", "copy-from", P("home"), P("home"), "Walk"}).Status, 2);
}

TEST_F(LandmarkCommandsTest, SymbolsListShowsTheHomeRepository) {
    const TRun r = RunCliInProcess({"symbols", "list"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The first line of the listing names the symbol file in the home folder.
    EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')), "file: " + H("vlm_symbols.cfg"));
    EXPECT_NE(r.Out.find("\n4\tTriangle\tsize 9\tcolours 00000000 00004080\tfilled\tdir 0\tlength 40\tcategory 3\tSummit\n"),
              std::string::npos)
        << r.Out;
    fs::remove(H("vlm_symbols.cfg"));
    // The file is replaced with text that holds no symbols, and the listing must then fail with
    // status 2.
    WriteFileBytes(H("vlm_symbols.cfg"), "no symbols here");
    EXPECT_EQ(RunCliInProcess({"symbols", "list"}).Status, 2);
}

#ifdef VELMORA_CLI_RENDER

TEST_F(LandmarkCommandsTest, MapRenderDrawsASetWithItsSymbols) {
    CreateDb(P("trip"));
    const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(300, 200, 3), 90);
    WriteFileBytes(P("Alps.jpg"), std::string(jpeg.begin(), jpeg.end()));
    WriteFileBytes(P("Alps.xml"), AlpsCalibrationText("Alps.jpg", 300, 200, "tvcalmap"));
    // Imports a 300 x 200 JPEG with its Alps calibration so that render has a map to draw on.
    ASSERT_EQ(RunCliInProcess({"maps", "import", P("trip"), P("Alps.xml")}).Status, 0);
    // Inside the map, and far outside it.
    WriteFileBytes(P("walk.csv"), "47,11.5\n47.5,12\n10,100\n");
    ASSERT_EQ(Save({"--from", P("walk.csv"), "--symbol", "3"}).Status, 0);
    const TRun r = RunCliInProcess({"maps", "render", P("trip"), "Alps", P("out.png"), "--landmarks", "Walk"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("landmarks drawn: 2 of 3\n"), std::string::npos) << r.Out;
    const QImage picture(QString::fromStdString(P("out.png")), "PNG");
    int yellow = 0;  // symbol 3: a yellow square of half size 7
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) yellow += picture.pixelColor(x, y) == QColor(255, 255, 0);
    // Two symbols drawn, each a 14 x 14 square, make 392 yellow pixels; the count assumes that
    // nothing else in the picture is pure yellow.
    EXPECT_EQ(yellow, 2 * 14 * 14);
    const TRun missing = RunCliInProcess({"maps", "render", P("trip"), "Alps", P("x.png"), "--landmarks", "Nope"});
    // An unknown set name fails with status 2 before any picture file is written.
    EXPECT_EQ(missing.Status, 2);
    EXPECT_FALSE(fs::exists(P("x.png")));
}

#endif

}  // namespace
}  // namespace velmora::test
