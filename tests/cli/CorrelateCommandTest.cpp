// velmora-cli correlate: the clock offset found from the times alone, the
// nearest-point matching with a known shift, what --assign writes, and the
// command lines refused before anything is written.
#include <cstdio>

#include "CliFixture.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

// Track points at irregular times (seconds after 12:00:00, 23 March 1994),
// each a GGA and an RMC sentence; point k lies at latitude 48.0k.
constexpr int kPointSeconds[] = {0, 400, 1000, 1700, 2300, 3100, 3600};

// Formats seconds after 12:00:00 as the NMEA hhmmss field, e.g. 3100 gives "125140" (12 h, 51 min,
// 40 s).
std::string Clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", 12 + seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// Each test gets a database with a seven-point track named "Trip" and photos p1, p3 and p5, dated
// 30 s before points 1, 3 and 5.
class CorrelateCommandTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        db = P("trip");
        CreateDb(db);
        std::string log;
        for (size_t k = 0; k < std::size(kPointSeconds); ++k) {
            const std::string at = Clock(kPointSeconds[k]);
            // NMEA latitude is degrees and minutes, so "4801.000" is 48°01' = 48.016667°. k runs 0
            // to 6, so it always fits in one digit.
            const std::string lat = "480" + std::to_string(k) + ".000";  // 48°0k'
            log += NmeaSentence("GPGGA," + at + "," + lat + ",N,01100.000,E,1,08,0.9,500,M,46.9,M,,") +
                   NmeaSentence("GPRMC," + at + ",A," + lat + ",N,01100.000,E,0.0,0.0,230394,,");
        }
        WriteFileBytes(P("trip.nmea"), log);
        // The track is imported in-process under the name that Correlate passes with --track.
        const TRun imported = RunCliInProcess({"posdata", "import-nmea", db, P("trip.nmea"), "--name", "Trip"});
        ASSERT_EQ(imported.Status, 0) << imported.Err;
        // Three photos whose camera runs 30 s behind the receiver.
        for (int k : {1, 3, 5}) AddPhoto("p" + std::to_string(k) + ".jpg", kPointSeconds[k] - 30);
    }
    // Stores a 64-byte file with the photo tag, then overwrites the entry's DateTime. OLE dates
    // count days, so seconds are divided by 86400. For p1, 400 - 30 = 370 s gives 12:06:10, the
    // time the search output shows.
    void AddPhoto(const std::string& name, int seconds) const {
        AddFile(db, name, 64, static_cast<uint32_t>(seconds), {"--tag", std::to_string(btPhoto)});
        TGeoDB geo;
        geo.SetDBName(db);
        // The entry number is looked up again by name and type, because the add does not return
        // it.
        const int n = FindDocument(geo, name, btPhoto);
        TGeoDBEntry e = geo.GetEntry(n);
        e.DateTime = EncodeOleDate({1994, 3, 23, 12, 0, 0}) + seconds / 86400.0;
        geo.UpdateEntryRecord(n, e);
    }
    // Puts the database and the track ahead of each test's own options.
    TRun Correlate(std::vector<std::string> args) const {
        args.insert(args.begin(), {"correlate", db, "--track", "Trip"});
        return RunCliInProcess(args);
    }
    TGeoDBEntry Photo(const std::string& name) const { return PhotoEntry(db, name); }
    std::string db;
};

// The search must find lag -30 s, the time the camera runs behind the receiver. Without --assign
// it writes nothing, which the before and after snapshots confirm.
TEST_F(CorrelateCommandTest, TheSearchFindsTheCameraLagAndWritesNothingWithoutAssign) {
    const auto before = Snapshot();
    const TRun run = Correlate({"--search"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.find("lag: -30 s\nscore: "), 0u) << run.Out;
    // p1 is listed with its camera time, the matched point's time 30 s later, and point 1's
    // position.
    EXPECT_NE(run.Out.find("2\tp1.jpg\t1994-03-23 12:06:10\t1994-03-23 12:06:40\t48.016667\t11.000000\n"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("photos: 3\nmatched: 3\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("written"), std::string::npos);
    EXPECT_EQ(Snapshot(), before);
}

// A shift of -0.5 minutes is the 30 s of camera lag, so all three photos match. --assign then
// writes each matched point's position into its photo.
TEST_F(CorrelateCommandTest, AKnownShiftMatchesAndAssignWritesThePointsPositions) {
    // Without a shift 30 s still lies within the 60 s a match may be away.
    const TRun near = Correlate({"--photos", "^p1"});
    ASSERT_EQ(near.Status, 0) << near.Err;
    EXPECT_NE(near.Out.find("lag: 0 s\n2\tp1.jpg"), std::string::npos) << near.Out;
    // Moving the photos 1.5 minutes the wrong way leaves them unmatched.
    const TRun far = Correlate({"--shift", "1.5"});
    // p3 is still listed under its unshifted camera time, with "cannot assign" in place of the
    // point.
    EXPECT_NE(far.Out.find("0\tp3.jpg\t1994-03-23 12:27:50\tcannot assign\n"), std::string::npos) << far.Out;
    EXPECT_NE(far.Out.find("matched: 0\n"), std::string::npos);

    const TRun run = Correlate({"--shift", "-0.5", "--assign"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("matched: 3\nwritten: 3\npositions replaced: 0\n"), std::string::npos) << run.Out;
    const TGeoDBEntry p5 = Photo("p5.jpg");
    // The position is stored as a float, so 48 + 5/60 = 48.083333 is compared with a tolerance of
    // 1e-5.
    EXPECT_NEAR(p5.LowLat, 48.0 + 5 / 60.0, 1e-5);  // stored as float
    EXPECT_NEAR(p5.LowLong, 11.0, 1e-5);
}

// late.jpg is dated 9000 s (14:30:00), after the last track point at 3600 s, so choosing only it
// through --photos has no point to match. Each bad case must exit 2 with stdout empty and all
// files unchanged.
TEST_F(CorrelateCommandTest, BadCommandLinesStopBeforeAnythingIsWritten) {
    AddPhoto("late.jpg", 9000);
    const auto before = Snapshot();
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{"--search", "--shift", "1"}, "--search and --shift exclude each other"},
        {{"--shift", "ten", "--assign"}, "--shift must be a number of minutes"},
        {{"--photos", "*x", "--assign"}, "--photos"},
        {{"--photos", "^late", "--assign"}, "all lie before the first photo"},
    };
    for (const auto& c : cases) {
        const TRun run = Correlate(c.Args);
        EXPECT_EQ(run.Status, 2) << c.Says;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << c.Says;
    }
    // An unknown track name is reported on stderr.
    const TRun noTrack = RunCliInProcess({"correlate", db, "--track", "Nowhere"});
    EXPECT_NE(noTrack.Err.find("no position data named \"Nowhere\""), std::string::npos) << noTrack.Err;
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace velmora::test
