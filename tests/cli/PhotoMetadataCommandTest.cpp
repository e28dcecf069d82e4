// velmora-cli photos import takes each photo's own capture time, position,
// keywords and caption unless --no-metadata is given; the output names what
// each photo brought.
#include <cstdlib>

#include "CliFixture.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class PhotoMetadataImportTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        const char* env = std::getenv("VELMORA_SHARED_DATA");
        const fs::path samples = (env && *env ? fs::path(env) : fs::path(VELMORA_SHARED_DATA)) / "exif";
        if (!fs::exists(samples / "exiftool__Google.jpg")) GTEST_SKIP() << "no sample folder " << samples;
        fs::create_directories(P("in"));
        fs::copy_file(samples / "exiftool__Google.jpg", P("in/phone.jpg"));
        fs::copy_file(samples / "exiftool__Canon.jpg", P("in/camera.jpg"));
        db = P("trip");
        CreateDb(db);
    }
    std::string db;
};

TEST_F(PhotoMetadataImportTest, ThePhotosOwnMetadataIsReportedAndStored) {
    const TRun r = RunCliInProcess({"photos", "import", db, P("in/phone.jpg"), P("in/camera.jpg")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "metadata: camera.jpg: Capture time 2003-12-04 06:46:52\n"
              "metadata: phone.jpg: Capture time 2023-10-06 22:53:51, Position 40.40007, -3.71465, Altitude 634 m\n"
              "imported: 2\n"
              "thumbnails made: 2\n");
    const TGeoDBEntry phone = PhotoEntry(db, "phone.jpg");
    EXPECT_NEAR(phone.LowLat, 40.4000694, 1e-5);
    EXPECT_NEAR(phone.LowLong, -3.7146472, 1e-5);
    EXPECT_EQ(PhotoEntry(db, "camera.jpg").DateTime, EncodeOleDate({2003, 12, 4, 6, 46, 52}));
}

TEST_F(PhotoMetadataImportTest, NoMetadataImportsAsBefore) {
    const TRun r = RunCliInProcess({"photos", "import", db, P("in/phone.jpg"), "--no-metadata"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "imported: 1\nthumbnails made: 1\n");
    const TGeoDBEntry phone = PhotoEntry(db, "phone.jpg");
    EXPECT_EQ(phone.LowLat, 0.0f);
    EXPECT_NE(phone.DateTime, EncodeOleDate({2023, 10, 6, 22, 53, 51})) << "dated by the file, as before";
}

}  // namespace
}  // namespace velmora::test
