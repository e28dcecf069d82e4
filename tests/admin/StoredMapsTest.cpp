// Stored maps: storing under a name (renaming the image to a safe file
// name, replacing the calibration, keeping the image), copying maps from
// another database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "StoredMaps.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, named by process id and test name so that runs and
// tests never share files. The folder is emptied before use and removed afterwards.
class StoredMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velmora-maps-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(P(name), std::ios::binary) << bytes;
    }
    fs::path dir_;
};

// Corner latitudes range from 46 to 48.5 and longitudes from 10 to 13; these are the bounds stored
// for the calibration below.
const std::array<TLatLong, 4> kCorners = {{{48, 10}, {46, 10.5}, {46, 13}, {48.5, 13}}};

TEST_F(StoredMapsTest, StoringRenamesTheImageAndReplacesOnlyTheCalibration) {
    Write("scan 07.jpg", "image bytes");
    // Space, quote and each listed punctuation sign become "_". Each of the two UTF-8 bytes of ä
    // also becomes its own "_", giving "o__" at the end.
    EXPECT_EQ(SafeMapFileName("River map 1 \"a*b+c,d/e:f;g<h=i>j?k[l\\m]n|o\xC3\xA4"),
              "River_map_1__a_b_c_d_e_f_g_h_i_j_k_l_m_n_o__");
    // The image keeps its .jpg extension under the safe name. A file that does not exist is left
    // alone and its path is returned unchanged.
    const std::string image = RenameMapImage(P("scan 07.jpg"), "River map 1");
    EXPECT_EQ(image, P("River_map_1.jpg"));
    EXPECT_TRUE(fs::exists(image));
    EXPECT_EQ(RenameMapImage(P("missing.jpg"), "x"), P("missing.jpg"));

    TGeoDB db;
    db.SetDBName(P("maps"));
    // The first store adds two entries: the calibration under the given name with the corner
    // bounds, and the image under its file name with time stamp 45000.5.
    const TStoredMapResult first = StoreMap(db, "River map 1.xml", "<calibration one>", image, kCorners, 45000.5);
    EXPECT_FALSE(first.Replaced);
    EXPECT_TRUE(first.ImageAdded);
    const TGeoDBEntry cal = db.GetEntry(first.CalEntry);
    EXPECT_EQ(cal.Name, "River map 1.xml");
    EXPECT_EQ(cal.Tag, btMapCal);
    EXPECT_EQ(cal.LowLat, 46.0f);
    EXPECT_EQ(cal.HighLat, 48.5f);
    EXPECT_EQ(cal.LowLong, 10.0f);
    EXPECT_EQ(cal.HighLong, 13.0f);
    const TGeoDBEntry img = db.GetEntry(first.ImageEntry);
    EXPECT_EQ(img.Name, "River_map_1.jpg");
    EXPECT_EQ(img.Tag, btMapImg);
    EXPECT_EQ(img.DateTime, 45000.5);

    // The name differs only in case, so the calibration entry is replaced in place. The image
    // already stored under its name is not added again, which leaves two entries.
    const TStoredMapResult again = StoreMap(db, "river MAP 1.xml", "<calibration two>", image, kCorners, 45001);
    EXPECT_TRUE(again.Replaced);
    EXPECT_EQ(again.CalEntry, first.CalEntry);
    EXPECT_FALSE(again.ImageAdded);
    EXPECT_EQ(again.ImageEntry, first.ImageEntry);
    EXPECT_EQ(db.NumEntries(), 2);
    TMemoryStream payload;
    TBlobHeader header;
    ASSERT_TRUE(db.RetrieveBLOB(again.CalEntry, payload, header));
    EXPECT_EQ(std::string(payload.Data.begin(), payload.Data.end()), "<calibration two>");
    // The image entry is found from a Windows path in other case, so the lookup compares the file
    // name only and ignores case.
    EXPECT_EQ(FindMapImageEntry(db, "C:\\Maps\\RIVER_MAP_1.JPG"), first.ImageEntry);
}

// The other database holds a calibration whose map name points at alps.jpg, that image stored as
// Alps.jpg, and a calibration whose payload is not calibration data. Entries 1 and 3 are chosen.
TEST_F(StoredMapsTest, CopyingFromAnotherDatabaseBringsTheImageAlong) {
    TGeoDB other("GeoDB2");
    other.SetDBName(P("other"));
    TCalibData d;
    d.MapName = "c:\\scans\\alps.jpg";
    d.Corners = kCorners;
    std::string text;
    WriteCalibData(text, true, kCalibIdStored, cmConicConformal, d);
    TMemoryStream cal;
    cal.Data.assign(text.begin(), text.end());
    TEntryFields f;
    f.Tag = btMapCal;
    f.StateFlags = 5;
    f.LowLat = 46;
    other.AddBlobFromStream("Alps.xml", cal, f, TBlobHeader{});
    TMemoryStream img;
    img.Data = {1, 2, 3};
    f.Tag = btMapImg;
    other.AddBlobFromStream("Alps.jpg", img, f, TBlobHeader{});
    TMemoryStream junk;
    junk.Data = {'n', 'o'};
    f.Tag = btMapCal;
    other.AddBlobFromStream("Broken.xml", junk, f, TBlobHeader{});

    TGeoDB db;
    db.SetDBName(P("maps"));
    // Both chosen calibrations are copied. The image the first one names is found despite its
    // other path and case and is copied as entry 2, and the unreadable one is reported under the
    // invalid-calibration key.
    const TMapCopyResult r = CopyMapsFromOtherDb(db, other, {1, 3});
    EXPECT_EQ(r.Copied, 2);
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_EQ(r.Problems[0].Key, "MSG_ERROR_INVALIDCALIBFILE");
    ASSERT_EQ(db.NumEntries(), 3);
    EXPECT_EQ(db.GetEntry(1).Name, "Alps.xml");
    // State flags travel with the copy.
    EXPECT_EQ(db.GetEntry(1).StateFlags, 5u);
    EXPECT_EQ(db.GetEntry(2).Name, "Alps.jpg");
    EXPECT_EQ(db.GetEntry(2).Tag, btMapImg);
    EXPECT_EQ(StoredMapEntries(db), (std::vector<int>{1, 3}));
    // Latitude 47, longitude 11.5 lies inside entry 1's corners; latitude 30 lies south of them.
    EXPECT_EQ(MapsContaining(db, 47, 11.5), (std::vector<int>{1}));
    EXPECT_TRUE(MapsContaining(db, 30, 11.5).empty());
}

// The shipped time-zone map under data/ is stored as a calibration plus an image covering the
// whole globe. A second import finds it present and returns 0 without adding anything, and a
// folder without the files also gives 0.
TEST_F(StoredMapsTest, TheShippedTimeZoneMapIsImportedOnce) {
    const std::string home = (std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "").string();
    TGeoDB db;
    db.SetDBName(P("maps"));
    const int cal = ImportTimeZoneMap(db, home);
    ASSERT_GT(cal, 0);
    EXPECT_EQ(db.GetEntry(cal).Name, "time_zones.xml");
    ASSERT_EQ(db.NumEntries(), 2);
    EXPECT_EQ(db.GetEntry(2).Name, "time_zones.jpg");
    EXPECT_EQ(db.GetEntry(2).Tag, btMapImg);
    EXPECT_EQ(db.GetEntry(cal).LowLat, -90.0f);
    EXPECT_EQ(db.GetEntry(cal).HighLong, 180.0f);
    EXPECT_EQ(ImportTimeZoneMap(db, home), 0);
    EXPECT_EQ(db.NumEntries(), 2);
    EXPECT_EQ(ImportTimeZoneMap(db, P("nohome/")), 0);

    // Its calibration puts places where they are: Greenwich at the centre.
    TCalibData data;
    int model = 0;
    ASSERT_TRUE(ReadStoredMap(db, cal, data, model));
    TCalibration c;
    // On a 2048 by 1024 image, longitude 0 falls at x 1024, half the width. y 219 agrees with
    // latitude spread evenly over the height: (90 - 51.48) / 180 × 1024 ≈ 219.1.
    c.SetImageSize(2048, 1024);
    c.SetData(data, static_cast<TCalibModel>(model));
    int x = 0, y = 0;
    ASSERT_TRUE(c.LatLongToPixel(51.48, 0, x, y));
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(y, 219);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Storing again with the image replaced keeps both entry numbers and the entry count, but the
// image payload and time stamp are the new ones.
TEST_F(StoredMapsTest, AnExtendedMapReplacesItsImageEntry) {
    Write("Wide.jpg", "old image");
    TGeoDB db;
    db.SetDBName(P("maps"));
    const TStoredMapResult first = StoreMap(db, "Wide", "<one>", P("Wide.jpg"), kCorners, 45000);
    ASSERT_TRUE(first.ImageAdded);
    Write("Wide.jpg", "combined image");
    const TStoredMapResult again = StoreMapReplacingImage(db, "Wide", "<two>", P("Wide.jpg"), kCorners, 45002);
    EXPECT_EQ(again.CalEntry, first.CalEntry);
    EXPECT_EQ(again.ImageEntry, first.ImageEntry);
    EXPECT_EQ(db.NumEntries(), 2);
    TMemoryStream payload;
    TBlobHeader header;
    ASSERT_TRUE(db.RetrieveBLOB(first.ImageEntry, payload, header));
    EXPECT_EQ(std::string(payload.Data.begin(), payload.Data.end()), "combined image");
    const TGeoDBEntry image = db.GetEntry(first.ImageEntry);
    EXPECT_EQ(image.Name, "Wide.jpg");
    EXPECT_EQ(image.Tag, btMapImg);
    EXPECT_EQ(image.DateTime, 45002);
    // Without an entry of its name, the image is added.
    Write("Other.jpg", "x");
    // Calibration and image both join the database, taking the count from 2 to 4.
    const TStoredMapResult other = StoreMapReplacingImage(db, "Other", "<o>", P("Other.jpg"), kCorners, 45003);
    EXPECT_TRUE(other.ImageAdded);
    EXPECT_EQ(db.NumEntries(), 4);
    db.SetDBName("");
}

}  // namespace
}  // namespace velmora
