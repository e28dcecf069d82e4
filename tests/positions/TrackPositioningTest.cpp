// Positioning a set of photos from one track: pairing under shift and
// tolerance, what assigning writes and leaves, and the pairing's life.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "TBabelfish2000.h"
#include "TrackPositioning.h"

namespace velmora {
namespace {

// OLE dates count days, so one second is 1/86400 of a day; photo and track times below are built
// as kT0 plus whole seconds.
constexpr double kSecond = 1.0 / 86400;
const double kT0 = EncodeOleDate({2024, 6, 1, 12, 0, 0});

std::string Language() {
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points every 60 s from kT0, moving north-east and climbing.
TPosDataTable TrackTable(int points, bool withHeight) {
    TPosDataTable t;
    t.AddColumn("###");
    t.AddColumn("Latitude");
    t.AddColumn("Longitude");
    if (withHeight) t.AddColumn("Height");
    // The time column's index comes from AddColumn because leaving out Height moves it one place.
    // For point i the cells hold latitude 48 + 0.01 i, longitude 11 + 0.02 i, height 500 + 10 i
    // and time kT0 + 60 i s.
    const int timeCol = t.AddColumn("Time");
    for (int i = 0; i < points; ++i) {
        const int row = t.AddRow();
        t.SetCell(1, row, std::to_string(i + 1));
        t.SetCell(2, row, std::to_string(48.0 + 0.01 * i));
        t.SetCell(3, row, std::to_string(11.0 + 0.02 * i));
        if (withHeight) t.SetCell(4, row, std::to_string(500 + 10 * i));
        t.SetCell(timeCol, row, FormatOleDate(kT0 + 60 * i * kSecond));
    }
    return t;
}

class TrackPositioningTest : public ::testing::Test {
protected:
    void SetUp() override {
        bf_.LoadTranslations(Language());
        // The process id keeps the directories of parallel test runs apart, and remove_all clears
        // what an earlier run with the same id left.
        dir_ = std::filesystem::temp_directory_path() / ("velmora-trackpos-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        db_.SetDBName((dir_ / "photos").string());
    }
    void TearDown() override {
        db_.SetDBName("");
        std::filesystem::remove_all(dir_);
    }
    // A photo taken `second` seconds after kT0, at altitude 7.
    int AddPhoto(const std::string& name, int second) {
        TMemoryStream bytes;
        bytes.Data = {1, 2, 3};
        TEntryFields f;
        f.Tag = btPhoto;
        f.DateTime = kT0 + second * kSecond;
        // Altitude 7 acts as a marker: a track without heights must leave it alone, and a track
        // with heights must overwrite it.
        f.Altitude = 7;
        return db_.AddBlobFromStream(name, bytes, f, TBlobHeader{});
    }

    TBabelfish2000 bf_{"velmora"};
    std::filesystem::path dir_;
    TGeoDB db_;
};

TEST_F(TrackPositioningTest, PairsUnderShiftAndToleranceAndWritesInterpolatedPositions) {
    // The four points span 0 to 180 s. Against that span, a.jpg at 30 s lies inside and b.jpg at
    // -3510 s is an hour early. c.jpg at 1000 s is 820 s past the end, which is beyond the 120 s
    // default tolerance.
    const std::vector<int> photos = {AddPhoto("a.jpg", 30), AddPhoto("b.jpg", 90 - 3600),
                                     AddPhoto("c.jpg", 1000)};
    TTrackPositioning s;
    s.SetPhotos(db_, photos);
    s.SetTrack(TrackTable(4, true), bf_);
    EXPECT_EQ(s.Recalculate(), 1);  // only a.jpg without shift
    // Ref 0 marks an unpaired photo; a.jpg at 30 s falls between the points at 0 and 60 s.
    EXPECT_EQ(s.Photos()[0].Ref, 1);
    EXPECT_EQ(s.Photos()[1].Ref, 0);

    // Adding 3600 s moves b.jpg to 90 s and a.jpg to 3630 s, and c.jpg to 4600 s, still unpaired.
    s.SetShift(3600);
    EXPECT_EQ(s.Recalculate(), 1);  // b.jpg now, a.jpg an hour past the track
    EXPECT_EQ(s.Photos()[0].Ref, 0);
    EXPECT_EQ(s.Photos()[1].Ref, 2);
    // Assigning twice must give the same entry. b.jpg at 90 s lies halfway between the points at
    // 60 and 120 s, so its latitude is (48.01 + 48.02) / 2 = 48.015, its longitude 11.03 and its
    // height 515.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(s.Assign(db_), 1);
        const TGeoDBEntry b = db_.GetEntry(photos[1]);
        EXPECT_NEAR(b.LowLat, 48.015, 1e-5);
        EXPECT_NEAR(b.LowLong, 11.03, 1e-5);
        EXPECT_NEAR(b.Altitude, 515, 1e-3);
        // The photo keeps its own unshifted time; only position and altitude are written.
        EXPECT_EQ(b.DateTime, kT0 + (90 - 3600) * kSecond);
    }
    EXPECT_EQ(db_.GetEntry(photos[0]).LowLat, 0.0f);  // unpaired: left alone

    // A shift changed without pairing again must not extrapolate from the
    // old pair (an hour off would throw the photo far beyond its points).
    s.SetShift(0);
    // The written latitude equals the one from the shifted pairing, so Assign uses the pairing
    // made by the last Recalculate.
    EXPECT_EQ(s.Assign(db_), 1);
    EXPECT_NEAR(db_.GetEntry(photos[1]).LowLat, 48.015, 1e-5);
}

TEST_F(TrackPositioningTest, TrackWithoutHeightLeavesTheAltitude) {
    const int photo = AddPhoto("a.jpg", 30);
    TTrackPositioning s;
    s.SetPhotos(db_, {photo});
    s.SetTrack(TrackTable(2, false), bf_);
    ASSERT_EQ(s.Recalculate(), 1);
    EXPECT_EQ(s.Assign(db_), 1);
    // With two points at 0 and 60 s, a.jpg at 30 s gets latitude 48.005, and its altitude 7 is
    // kept.
    EXPECT_NEAR(db_.GetEntry(photo).LowLat, 48.005, 1e-5);
    EXPECT_EQ(db_.GetEntry(photo).Altitude, 7.0f);
}

TEST_F(TrackPositioningTest, PhotoGoneSinceLoadingIsSkipped) {
    const int a = AddPhoto("a.jpg", 30);
    const int b = AddPhoto("b.jpg", 90);
    TTrackPositioning s;
    s.SetPhotos(db_, {a, b});
    s.SetTrack(TrackTable(3, true), bf_);
    // a.jpg at 30 s and b.jpg at 90 s both fall within the three points at 0 to 120 s.
    ASSERT_EQ(s.Recalculate(), 2);
    db_.DeleteEntry(a);
    // Deleting a.jpg after pairing makes Assign skip it and count only b.jpg. With one entry left,
    // GetEntry(NumEntries()) reaches b.jpg.
    EXPECT_EQ(s.Assign(db_), 1);
    EXPECT_NEAR(db_.GetEntry(db_.NumEntries()).LowLat, 48.015, 1e-5);
}

TEST_F(TrackPositioningTest, ToleranceIsClampedAndANewTrackDropsThePairing) {
    TTrackPositioning s;
    EXPECT_EQ(s.Tolerance(), 120);
    const struct {
        int Given, Kept;
    } cases[] = {{0, 15}, {14, 15}, {15, 15}, {600, 600}, {601, 600}, {-5, 15}};
    for (const auto& c : cases) {
        s.SetTolerance(c.Given);
        EXPECT_EQ(s.Tolerance(), c.Kept) << c.Given;
    }
    s.SetTolerance(120);
    s.SetPhotos(db_, {AddPhoto("a.jpg", 30)});
    s.SetTrack(TrackTable(3, true), bf_);
    ASSERT_EQ(s.Recalculate(), 1);
    ASSERT_TRUE(s.Position(0).has_value());
    // Loading even the same track again resets every Ref to 0 and empties Position, so Recalculate
    // must follow SetTrack.
    s.SetTrack(TrackTable(3, true), bf_);
    EXPECT_EQ(s.Photos()[0].Ref, 0);
    EXPECT_FALSE(s.Position(0).has_value());
}

}  // namespace
}  // namespace velmora
