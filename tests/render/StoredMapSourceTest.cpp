// Stored maps read ready to paint: calibration and decoded image from the
// database, a map whose image entry is missing, an entry that is no
// calibration, and image bytes that are no picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "AlpsCalibration.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "StoredMapSource.h"
#include "StoredMaps.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class StoredMapSource : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: ctest runs the cases side by side.
        dir_ = fs::path(::testing::TempDir()) / ("render_stored_map_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_.SetDBName((dir_ / "maps").string());
    }
    void TearDown() override {
        db_.SetDBName("");
        fs::remove_all(dir_);
    }

    // The shared Alps calibration (40 x 30 pixels) with `image` as its map.
    int Store(const std::string& calName, const fs::path& image) {
        const TCalibData d = AlpsCalibData(image.filename().string(), 40, 30);
        const std::string text = AlpsCalibrationText(d.MapName, 40, 30, kCalibIdStored);
        return StoreMap(db_, calName, text, image.string(), d.Corners, 45000).CalEntry;
    }

    fs::path dir_;
    TGeoDB db_;
};

TEST_F(StoredMapSource, LoadsCalibrationAndDecodedImage) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(image.save(QString::fromStdString((dir_ / "Alps.JPG").string()), "JPEG"));
    const int cal = Store("Alps.xml", dir_ / "Alps.JPG");
    fs::remove(dir_ / "Alps.JPG");  // only the database has it now

    TRenderMap map;
    ASSERT_TRUE(LoadRenderMap(db_, cal, map));
    EXPECT_EQ(map.Image.size(), QSize(40, 30));
    EXPECT_EQ(map.Calibration.ImageWidth(), 40);
    EXPECT_EQ(map.Calibration.CalibModel(), cmMillerCylindrical);
    EXPECT_EQ(map.Calibration.Data().NumCalPoints, 3);
    EXPECT_GT(map.Image.pixelColor(20, 15).green(), 180);
    int x = 0, y = 0;
    ASSERT_TRUE(map.Calibration.LatLongToPixel(46, 13, x, y));
    EXPECT_EQ(QPoint(x, y), QPoint(40, 30));

    // The image entry is not a calibration.
    const int imageEntry = FindMapImageEntry(db_, "Alps.JPG");
    ASSERT_GT(imageEntry, 0);
    EXPECT_FALSE(LoadRenderMap(db_, imageEntry, map));
    TStoredMapSource source;
    EXPECT_FALSE(ReadStoredMapSource(db_, imageEntry, source));
}

TEST_F(StoredMapSource, MissingImageEntryAndBytesThatAreNoPicture) {
    std::ofstream(dir_ / "broken.jpg", std::ios::binary) << "\xFF\xD8\xFF not really a JPEG";
    const int broken = Store("broken.xml", dir_ / "broken.jpg");
    TRenderMap map;
    EXPECT_THROW(LoadRenderMap(db_, broken, map), EInOutError);

    db_.DeleteEntry(FindMapImageEntry(db_, "broken.jpg"));
    const int cal = db_.FindEntry("=broken.xml");
    TStoredMapSource source;
    ASSERT_TRUE(ReadStoredMapSource(db_, cal, source));
    EXPECT_EQ(source.ImageEntry, 0);
    EXPECT_EQ(source.MapName, "broken.jpg");
    ASSERT_TRUE(LoadRenderMap(db_, cal, map));
    EXPECT_TRUE(map.Image.isNull());
    EXPECT_EQ(map.Calibration.Data().NumCalPoints, 3);
}

}  // namespace
}  // namespace velmora::test
