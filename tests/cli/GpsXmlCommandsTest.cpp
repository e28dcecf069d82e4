// velmora-cli's GPX and KML commands (posdata import-gpx|import-kml|
// export-gpx|export-kml, photos export-positions) and the camera-clock
// options of geotag, on the demo database.
#include "CliFixture.h"
#include "GeoDBTypes.h"

namespace velmora::test {
namespace {

class GpsXmlCommandsTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // The demo command writes into P("demo"), and the database the tests open is the "Velmora
        // demo" folder inside it, whose name holds a space; the photos lake_tour_01 to 03 and the
        // track "Lake tour" used below are expected there.
        const TRun demo = RunCliInProcess({"demo", P("demo")});
        // A fatal failure here stops the test before its body runs against a database that was
        // never written.
        ASSERT_EQ(demo.Status, 0) << demo.Err;
        db = P("demo/Velmora demo");
    }
    std::string db;
};

// One waypoint and one track of two segments, with two and then one track points: the importer
// counts 3 track points plus the waypoint as "points: 4", with 1 track and 2 segments.
const char* const kGpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="47.5" lon="8.5"><name>Hut</name></wpt>
 <trk><trkseg>
  <trkpt lat="47.1" lon="8.1"><ele>400</ele><time>2024-05-01T10:00:00Z</time></trkpt>
  <trkpt lat="47.2" lon="8.2"><ele>410</ele><time>2024-05-01T10:01:00Z</time></trkpt>
 </trkseg><trkseg>
  <trkpt lat="47.3" lon="8.3"><ele>420</ele><time>2024-05-01T10:05:00Z</time></trkpt>
 </trkseg></trk>
</gpx>
)";

TEST_F(GpsXmlCommandsTest, GpxInKmlOutKmlInGivesTheSamePoints) {
    WriteFileBytes(P("walk.gpx"), kGpx);
    // The --name option gives the imported position data the name that export-kml, show and
    // export-gpx look it up by.
    TRun r = RunCliInProcess({"posdata", "import-gpx", db, P("walk.gpx"), "--name", "Walk"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("points: 4\nwaypoints: 1\nroutes: 0\ntracks: 1\nsegments: 2\nskipped points: 0\n"),
              std::string::npos)
        << r.Out;
    // Exporting to KML and importing that file under a second name checks that KML keeps the
    // waypoint apart and the two segments split, because the counts must come out as they did for
    // the GPX file.
    r = RunCliInProcess({"posdata", "export-kml", db, "Walk", P("walk.kml")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("points: 4\n"), std::string::npos) << r.Out;
    r = RunCliInProcess({"posdata", "import-kml", db, P("walk.kml"), "--name", "Walk again"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("points: 4\nwaypoints: 1\nroutes: 0\ntracks: 1\nsegments: 2\n"), std::string::npos) << r.Out;
    const TRun first = RunCliInProcess({"posdata", "show", db, "Walk"});
    const TRun again = RunCliInProcess({"posdata", "show", db, "Walk again"});
    // Both sets of position data must print identically row by row, so the round trip through KML
    // loses no field.
    EXPECT_EQ(first.Out, again.Out);
    // This is the third track point, alone in the second segment; its elevation of 420 and its UTC
    // time, written with a space and no zone, must come back unchanged.
    EXPECT_NE(first.Out.find("47.3\t8.3\t420\t2024-05-01 10:05:00\t1\t\ttrack 1/2"), std::string::npos) << first.Out;

    // The GPX is exported from the copy that went through KML, so this covers the whole GPX to KML
    // to GPX path.
    r = RunCliInProcess({"posdata", "export-gpx", db, "Walk again", P("again.gpx")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string gpx = ReadFileBytes(P("again.gpx"));
    EXPECT_NE(gpx.find("<wpt lat=\"47.5\" lon=\"8.5\"><name>Hut</name></wpt>"), std::string::npos) << gpx;
    // A closing trkseg followed at once by a new one shows that the segment break survived both
    // conversions.
    EXPECT_NE(gpx.find("</trkseg>\n  <trkseg>"), std::string::npos) << gpx;
}

TEST_F(GpsXmlCommandsTest, ThePhotosPositionsAsWaypoints) {
    // The --photos value is a regular expression on photo names, so it selects lake_tour_01 to 03;
    // --gpx chooses the file format.
    const TRun r = RunCliInProcess({"photos", "export-positions", db, P("photos.gpx"), "--gpx", "--photos",
                                    "^lake_tour_0[1-3]"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("photos: 3\nwith a position: 3\n"), std::string::npos) << r.Out;
    const std::string gpx = ReadFileBytes(P("photos.gpx"));
    const TGeoDBEntry photo = PhotoEntry(db, "lake_tour_02.jpg");
    const size_t at = gpx.find("<name>lake_tour_02.jpg</name>");
    ASSERT_NE(at, std::string::npos) << gpx;
    // Searching backwards from the name finds the lat attribute of the waypoint that holds that
    // name; the 5 skips the characters lat=" and stod stops at the closing quote.
    const size_t lat = gpx.rfind("lat=\"", at);
    // The written latitude must match the stored entry's LowLat to within 1e-6 degrees.
    EXPECT_NEAR(std::stod(gpx.substr(lat + 5)), photo.LowLat, 1e-6);
    // No time element may appear at all, because the camera times stored with the photos carry no
    // zone.
    EXPECT_EQ(gpx.find("<time>"), std::string::npos) << "camera times are no UTC";
}

// Every case must end with status 2 and its own message, and the files must be left as they were.
TEST_F(GpsXmlCommandsTest, BadFilesAndCommandLinesStoreNothing) {
    WriteFileBytes(P("walk.gpx"), kGpx);
    WriteFileBytes(P("broken.gpx"), "<gpx><wpt lat=\"1\" lon=\"2\"></gpx>");
    // The snapshot is taken once before all the cases, so a write by any one of them shows up in
    // the final comparison.
    const auto before = Snapshot();
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{"posdata", "import-kml", db, P("walk.gpx")}, "is a GPX file, not KML; nothing stored"},
        {{"posdata", "import-gpx", db, P("broken.gpx")}, "mismatched tag (line 1); nothing stored"},
        {{"posdata", "import-gpx", db, P("none.gpx")}, "no readable file"},
        {{"posdata", "export-gpx", db, "No such", P("x.gpx")}, "no position data named"},
        {{"photos", "export-positions", db, P("x.gpx")}, "give one of --gpx and --kml"},
        {{"geotag", db, "--track", "Lake tour", "--zone", "+25:00"}, "--zone must be like"},
        {{"geotag", db, "--track", "Lake tour", "--sync", "2024-05-01 12:00:00"}, "--sync must be CAMERA@GPS"},
    };
    for (const auto& c : cases) {
        const TRun run = RunCliInProcess(c.Args);
        EXPECT_EQ(run.Status, 2) << c.Says;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
    EXPECT_EQ(Snapshot(), before);
}

// A camera ten minutes west of UTC is a shift of ten minutes forward; a
// sync point that says the camera ran ten minutes slow is the same again.
TEST_F(GpsXmlCommandsTest, GeotagZoneAndSyncMoveThePhotosLikeAShift) {
    // Runs geotag as a dry run on the "Lake tour" track with the extra options and returns the
    // listing it prints; each such run must succeed.
    const auto lines = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"geotag", db, "--track", "Lake tour", "--dry-run"};
        args.insert(args.end(), extra.begin(), extra.end());
        const TRun r = RunCliInProcess(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        return r.Out;
    };
    // 600 seconds is the ten-minute shift that the other two options must reproduce.
    const std::string shifted = lines({"--shift", "600"});
    // A zone of -00:10 means the camera clock ran ten minutes behind UTC, so its times move ten
    // minutes forward.
    EXPECT_EQ(lines({"--zone", "-00:10"}), shifted);
    // Camera time 12:00:00 matching GPS time 12:10:00Z says the same: the camera was ten minutes
    // behind.
    EXPECT_EQ(lines({"--sync", "2024-05-01 12:00:00@2024-05-01 12:10:00Z"}), shifted);
    // Without options the listing must differ, otherwise all three comparisons would pass even if
    // every option were ignored.
    EXPECT_NE(lines({}), shifted);
}

}  // namespace
}  // namespace velmora::test
