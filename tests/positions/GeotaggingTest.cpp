// Photo positions from tracks: the pairing rule with its tolerance, shift
// and end points, interpolation, writing positions, and the clock-offset
// search with nearest-point matching.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "DocumentKinds.h"
#include "Geotagging.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

constexpr double kSecond = 1.0 / 86400;
const double kT0 = EncodeOleDate({2024, 6, 1, 12, 0, 0});

std::vector<TTrackPoint> Track(std::initializer_list<int> seconds) {
    std::vector<TTrackPoint> track;
    int i = 0;
    for (int s : seconds) track.push_back({kT0 + s * kSecond, 48 + 0.01 * i, 11 + 0.02 * i, 500.0 + 10 * i++});
    return track;
}

TEST(Geotagging, PairingRule) {
    const auto track = Track({0, 60, 120, 180});
    const struct {
        const char* What;
        int PhotoSecond, Shift, Tolerance, Row;
    } cases[] = {
        {"on a point: that one comes after, the previous before", 60, 0, 120, 1},
        {"between the first two points", 30, 0, 120, 1},
        {"between the last two points", 150, 0, 120, 3},
        {"before the track", -10, 0, 120, 0},
        {"after the track", 181, 0, 120, 0},
        {"an hour early, shifted by +3600 s", 90 - 3600, 3600, 120, 2},
        {"tolerance 15 s leaves a gap of 60 s unpaired", 30, 0, 15, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairPhotoWithTrack(track, kT0 + c.PhotoSecond * kSecond, c.Shift, c.Tolerance), c.Row) << c.What;
    // 100 s after one point and 150 s before the next: beyond 120 s on one side.
    EXPECT_EQ(PairPhotoWithTrack(Track({0, 250}), kT0 + 100 * kSecond, 0, 120), 0);
}

// The sorted index answers as the plain scan does on random tracks: points
// out of order, repeated times, gaps, and photos before, between, on and
// after the points.
TEST(Geotagging, TimeIndexPairsAsTheScanDoes) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        std::uniform_int_distribution<int> count(0, 40), second(-600, 3600), tolerance(15, 600),
            shift(-120, 120);
        std::vector<TTrackPoint> track(static_cast<size_t>(count(random)));
        for (TTrackPoint& p : track) {
            // Coarse times make equal times common.
            p.Time = kT0 + (second(random) / 30) * 30 * kSecond;
        }
        const TTrackTimeIndex index(track);
        for (int k = 0; k < 40; ++k) {
            const double photo = kT0 + second(random) * kSecond;
            const int s = shift(random), tol = tolerance(random);
            ASSERT_EQ(index.Pair(photo, s, tol), PairPhotoWithTrack(track, photo, s, tol))
                << "round " << round << ", photo " << k;
        }
    }
    EXPECT_EQ(TTrackTimeIndex().Pair(kT0, 0, 120), 0) << "no track, no pair";
}

TEST(Geotagging, InterpolationBetweenThePairedRows) {
    const auto track = Track({0, 60, 120});
    TTrackPoint p;
    ASSERT_TRUE(InterpolateTrack(track, 2, kT0 + 75 * kSecond, 0, p));
    // Times are day counts: about a microsecond of resolution.
    EXPECT_NEAR(p.Lat, 48.0125, 1e-9);
    EXPECT_NEAR(p.Long, 11.025, 1e-9);
    EXPECT_NEAR(p.Height, 512.5, 1e-6);
    EXPECT_FALSE(InterpolateTrack(track, 3, kT0, 0, p));  // no row after the last
}

std::string EnglishLanguage() {
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Geotagging, TrackFromTheImportersTable) {
    TBabelfish2000 bf("velmora");
    bf.LoadTranslations(EnglishLanguage());
    TPosDataTable t;
    for (const char* h : {"###", "Latitude", "Longitude", "Height", "Time", "Symbol"}) t.AddColumn(h);
    const char* rows[][5] = {{"0001", "48.117300", "11.516667", "545", "2024-06-01 12:00:00"},
                             {"0002", "48.117400", "x", "546", "2024-06-01 12:00:61"}};
    for (const auto& r : rows) {
        const int row = t.AddRow();
        for (int c = 0; c < 5; ++c) t.SetCell(c + 1, row, r[c]);
    }
    const auto track = TrackFromTable(t, bf);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_DOUBLE_EQ(track[0].Time, kT0);
    EXPECT_DOUBLE_EQ(track[0].Lat, 48.1173);
    EXPECT_DOUBLE_EQ(track[0].Height, 545);
    EXPECT_EQ(track[1].Time, 0);  // second 61 does not exist
    EXPECT_TRUE(std::isnan(track[1].Long));
}

TEST(Geotagging, AssigningWritesOnlyPositionAndAltitude) {
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-geotag-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TGeoDB db;
    db.SetDBName((dir / "tags").string());
    TMemoryStream bytes;
    bytes.Data = {1, 2, 3};
    TEntryFields f;
    f.Tag = btPhoto;
    f.HighLat = 7;
    f.DateTime = kT0;
    db.AddBlobFromStream("IMG_1.jpg", bytes, f, TBlobHeader{});
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(AssignPhotoPosition(db, "IMG_1.jpg", 48.5, 11.25, 512));
        const TGeoDBEntry e = db.GetEntry(1);
        EXPECT_EQ(e.LowLat, 48.5f);
        EXPECT_EQ(e.LowLong, 11.25f);
        EXPECT_EQ(e.Altitude, 512.0f);
        EXPECT_EQ(e.HighLat, 7.0f);
        EXPECT_EQ(e.DateTime, kT0);
    }
    EXPECT_FALSE(AssignPhotoPosition(db, "IMG_2.jpg", 1, 2, 3));
    db.SetDBName("");
    std::filesystem::remove_all(dir);
}

std::vector<double> Times(std::initializer_list<int> seconds, int offset = 0) {
    std::vector<double> v;
    for (int s : seconds) v.push_back(kT0 + (s + offset) * kSecond);
    return v;
}

TEST(Geotagging, OffsetSearchAndNearestPointMatching) {
    const auto points = Times({0, 400, 1000, 1700, 2300, 3100, 3600});
    // The camera's clock runs 30 s behind the receiver's.
    const auto photos = Times({400, 1700, 3100}, -30);
    TTimeCorrelation r = CorrelateTimes(points, photos, true);
    EXPECT_TRUE(r.SlotsMatch);
    EXPECT_EQ(r.Lag, -30);
    EXPECT_GT(r.Score, 0);
    EXPECT_EQ(r.Match, (std::vector<int>{2, 4, 6}));

    // Without the search, 30 s still lies within 60 s; 61 s does not.
    r = CorrelateTimes(points, Times({400, 1700}, -30), false);
    EXPECT_EQ(r.Lag, 0);
    EXPECT_EQ(r.Match, (std::vector<int>{2, 4}));
    r = CorrelateTimes(points, Times({461}), false);
    EXPECT_EQ(r.Match, (std::vector<int>{0}));

    // A known shift of 60 minutes is taken off the photo times.
    r = CorrelateTimes(points, ShiftPhotoTimes(Times({400 + 3600}), 60.0), false);
    EXPECT_EQ(r.Match, (std::vector<int>{2}));
    EXPECT_EQ(r.Score, 0);

    // Every point before the first photo.
    r = CorrelateTimes(points, Times({7200}), true);
    EXPECT_FALSE(r.SlotsMatch);
    EXPECT_EQ(r.Match, (std::vector<int>{0}));
}

TEST(Geotagging, CorrelationFixesTakeOnlyMatchedPointsThatRead) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TTrackPoint> track = {{kT0, 47.5, 8.5, 400}, {kT0, nan, 8.6, 0}, {kT0, 47.7, 8.7, 0}};
    const std::vector<TPhotoFix> fixes =
        CorrelationFixes({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}, {1, 0, 2, 3, 4}, track);
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0].Name, "a.jpg");
    EXPECT_EQ(fixes[0].Lat, 47.5);
    EXPECT_FALSE(fixes[0].Altitude);  // the correlation never writes heights
    EXPECT_EQ(fixes[1].Name, "d.jpg");
    EXPECT_EQ(fixes[1].Long, 8.7);
}

}  // namespace
}  // namespace velmora
