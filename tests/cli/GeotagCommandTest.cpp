// velmora-cli geotag: photo positions from a stored track on the demo
// database, what --dry-run leaves alone, and the command lines it refuses
// before anything is written.
#include "CliFixture.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"

namespace velmora::test {
namespace {

// Unlike the cached demo of the database tests, each test here builds a fresh demo.
class GeotagCommandTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        const TRun demo = RunCliInProcess({"demo", P("demo")});
        ASSERT_EQ(demo.Status, 0) << demo.Err;
        db = P("demo/Velmora demo");
    }
    TRun Geotag(std::vector<std::string> args) const {
        args.insert(args.begin(), {"geotag", db});
        return RunCliInProcess(args);
    }
    TGeoDBEntry Photo(const std::string& name) const { return PhotoEntry(db, name); }
    std::string db;
};

TEST_F(GeotagCommandTest, DryRunShowsEveryPhotoAndWritesNothing) {
    const auto before = Snapshot();
    const TRun run = Geotag({"--track", "Lake tour", "--photos", "^lake_tour_0[1-3]", "--dry-run"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    // Each photo line starts with its name, then a tab and its time.
    EXPECT_EQ(run.Out.find("lake_tour_01.jpg\t2026-"), 0u) << run.Out;
    EXPECT_NE(run.Out.find("photos: 3\npaired: 3\nwould be written: 3\npositions that would be replaced: 3\n"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(Snapshot(), before) << "a dry run changes no file";
}

TEST_F(GeotagCommandTest, AShiftMovesThePhotosAlongTheTrackAndUnpairedOnesSayWhy) {
    // The position before the run, to compare against the one the shifted run writes.
    const TGeoDBEntry placed = Photo("lake_tour_10.jpg");
    const TRun run = Geotag({"--track", "Lake tour", "--shift", "600", "--altitude"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("photos: 30\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("positions replaced: "), std::string::npos);
    const TGeoDBEntry moved = Photo("lake_tour_10.jpg");
    // Either coordinate changing is enough.
    EXPECT_TRUE(moved.LowLat != placed.LowLat || moved.LowLong != placed.LowLong)
        << "ten minutes later the photo lies further along the track";
    EXPECT_NE(moved.Altitude, 0.0f) << "--altitude writes the track's height";

    // 86400 s is a whole day. No photo then has a track point close enough, and the dry run writes
    // nothing.
    const TRun late = Geotag({"--track", "Lake tour", "--shift", "86400", "--dry-run"});
    ASSERT_EQ(late.Status, 0) << late.Err;
    EXPECT_NE(late.Out.find("no track point within 120 s on both sides"), std::string::npos) << late.Out;
    EXPECT_NE(late.Out.find("paired: 0\n"), std::string::npos);
}

TEST_F(GeotagCommandTest, BadCommandLinesStopBeforeAnythingIsWritten) {
    const auto before = Snapshot();
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{}, "--track NAME is required"},
        {{"--track", "No such track"}, "no position data named"},
        {{"--track", "Lake tour", "--shift", "ten"}, "--shift must be a whole number"},
        {{"--track", "Lake tour", "--photos", "*x"}, "--photos"},
        {{"--track", "Lake tour", "--photos", "^nothing_like_it"}, "no photo matches \"^nothing_like_it\""},
    };
    // Each case must exit with 2, print its message on stderr and leave stdout empty.
    for (const auto& c : cases) {
        const TRun run = Geotag(c.Args);
        EXPECT_EQ(run.Status, 2) << c.Says;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_TRUE(run.Out.empty()) << c.Says;
    }
    // The snapshot is checked once after all cases, so any write by any case fails here.
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace velmora::test
