// A stored map shown in a map view: the image comes out of the database as
// "$auxmap.jpg" in the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CalibrationFile.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "StoredMapView.h"
#include "StoredMaps.h"
#include "TGeoMap.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

TEST(StoredMapView, LoadsCalibrationAndImageFromTheDatabase) {
    const fs::path dir = fs::path(::testing::TempDir()) / "stored_map_view";
    fs::remove_all(dir);
    fs::create_directories(dir / "work");
    const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(40, 30, 3), 85);
    std::ofstream(dir / "Alps.JPG", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    TCalibData d;
    d.MapName = "Alps.JPG";
    d.Corners = {{{48, 10}, {46, 10}, {46, 13}, {48, 13}}};
    d.NumCalPoints = 3;
    d.CalPoints[0] = {48, 10, 0, 0};
    d.CalPoints[1] = {46, 10, 0, 30};
    d.CalPoints[2] = {46, 13, 40, 30};
    std::string text;
    WriteCalibData(text, true, kCalibIdStored, cmMillerCylindrical, d);
    TGeoDB db;
    db.SetDBName((dir / "maps").string());
    const TStoredMapResult stored = StoreMap(db, "Alps.xml", text, (dir / "Alps.JPG").string(), d.Corners, 45000);
    // The image file is gone from disk: only the database has it now.
    fs::remove(dir / "Alps.JPG");

    TGeoMap view;
    const std::string work = (dir / "work").string() + "/";
    ASSERT_TRUE(LoadStoredMap(view, db, stored.CalEntry, work));
    // The reader gives image names in lower case.
    EXPECT_TRUE(fs::exists(dir / "work" / "$auxmap.jpg"));
    EXPECT_EQ(view.Calibration().CalibModel(), cmMillerCylindrical);
    EXPECT_EQ(view.Calibration().ImageWidth(), 40);
    EXPECT_EQ(view.Calibration().Data().NumCalPoints, 3);

    // An entry that holds no calibration.
    EXPECT_FALSE(LoadStoredMap(view, db, stored.ImageEntry, work));
    db.SetDBName("");
}

}  // namespace
}  // namespace velmora::test
