// velmora-cli demo: the database a newcomer starts on, checked as the
// desktop program will read it.
#include <algorithm>

#include "BlobHeaderFields.h"
#include "CliFixture.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DemoDatabase.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "ImportProcessor.h"
#include "LandmarkSets.h"
#include "OleDate.h"
#include "ProgramSettings.h"
#include "SettingsStore.h"
#include "StoredMaps.h"
#include "ThumbnailIndex.h"

namespace velmora::test {
namespace {

using DemoCommandTest = CliTest;

TEST_F(DemoCommandTest, MakesPhotosTrackMapsAndPositionsThatFitTogether) {
    const TRun run = RunCliInProcess({"demo", P("demo")});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("photos: 30\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("photos positioned: 30\n"), std::string::npos) << run.Out;
    EXPECT_TRUE(std::filesystem::exists(P("demo/Velmora demo files/lake_tour.nmea")));

    TGeoDB db;
    db.SetDBName(P("demo/Velmora demo"));
    std::vector<int> photos, tracks;
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.ItemType != itBLOB) continue;
        if (e.Tag == btPhoto) photos.push_back(n);
        if (e.Tag == btPositionData) tracks.push_back(n);
    }
    ASSERT_EQ(photos.size(), 30u);
    // The track, and the track again as the landmark set the demo opens with.
    ASSERT_EQ(tracks.size(), 2u);
    const int set = FindDocument(db, kDemoLandmarkSetName, btPositionData);
    ASSERT_GT(set, 0);
    const auto table = LoadPosDataEntry(db, set);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Header(7), "Symbol");
    EXPECT_EQ(table->RowCount(), LoadPosDataEntry(db, FindDocument(db, "Lake tour", btPositionData))->RowCount());

    // Every photo has its thumbnail and index record.
    const std::vector<TThumbRecord> thumbs = LoadThumbnailIndex(db);
    EXPECT_EQ(thumbs.size(), photos.size());
    for (int n : photos) EXPECT_GT(FindThumbnailOf(db, db.GetEntry(n).ItemId), 0) << db.GetEntry(n).Name;

    // Capture times come from the photos' EXIF blocks: the first photo was
    // taken three minutes into the track.
    TDateParts first;
    ASSERT_TRUE(DecodeOleDate(db.GetEntry(photos[0]).DateTime, first));
    EXPECT_EQ(FormatOleDate(db.GetEntry(photos[0]).DateTime), "2026-06-14 07:03:00");

    // The time-zone map and the area map, each with its image; every photo
    // lies inside the area map, so the map page can show them all.
    const std::vector<int> maps = StoredMapEntries(db);
    ASSERT_EQ(maps.size(), 2u);
    int areaMap = 0;
    for (int cal : maps) {
        TCalibData data;
        int model = 0;
        ASSERT_TRUE(ReadStoredMap(db, cal, data, model));
        EXPECT_GT(FindMapImageEntry(db, data.MapName), 0) << data.MapName;
        if (db.GetEntry(cal).Name == "Demo lake map.xml") areaMap = cal;
    }
    ASSERT_GT(areaMap, 0);
    int captioned = 0;
    for (int n : photos) {
        const TGeoDBEntry e = db.GetEntry(n);
        const std::vector<int> containing = MapsContaining(db, e.LowLat, e.LowLong);
        EXPECT_NE(std::find(containing.begin(), containing.end(), areaMap), containing.end()) << e.Name;
        TBlobHeader header;
        ASSERT_TRUE(db.ReadBlobHeader(n, header));
        if (!Caption(header).empty()) ++captioned;
    }
    EXPECT_GT(captioned, 0);
    db.SetDBName("");

    // A second run leaves the existing demo alone.
    const auto before = Snapshot();
    const TRun again = RunCliInProcess({"demo", P("demo")});
    EXPECT_EQ(again.Status, 2);
    EXPECT_NE(again.Err.find("exists already"), std::string::npos) << again.Err;
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// The desktop program's first run, with the home directory of the test.
TEST_F(DemoCommandTest, FirstRunMakesTheDemoOnceAndOnlyWithoutALastDatabase) {
    const TCliHome home;  // fills the home directory as the program does at start
    TMemorySettingsStore store;
    TShellSettings(store, H("")).SetLastDB(P("mine"));
    EXPECT_EQ(PrepareFirstRunDemo(store, H("")), "");
    EXPECT_FALSE(std::filesystem::exists(H("demo")));

    TMemorySettingsStore fresh;
    const std::string base = PrepareFirstRunDemo(fresh, H(""));
    EXPECT_EQ(base, H("demo/Velmora demo"));
    EXPECT_EQ(TShellSettings(fresh, H("")).LastDB(), base);
    EXPECT_TRUE(std::filesystem::exists(base + ".kvlgds"));

    // Closed by the user: no new demo.
    TShellSettings(fresh, H("")).SetLastDB("");
    EXPECT_EQ(PrepareFirstRunDemo(fresh, H("")), "");
    EXPECT_EQ(TShellSettings(fresh, H("")).LastDB(), "");
}

}  // namespace
}  // namespace velmora::test
