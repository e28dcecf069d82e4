// Photo import in its three scaling modes and the thumbnail refresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BlobHeaderFields.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "PhotoImport.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class PhotoImport : public ::testing::Test {
protected:
    PhotoImport() {
        dir = ::testing::TempDir() + "photo_import_" + std::to_string(::getpid()) + "/";
        fs::remove_all(dir);
        fs::create_directories(dir + "work");
        fs::create_directories(dir + "photos");
        db.SetDBName(dir + "trip");
    }
    ~PhotoImport() override {
        db.SetDBName("");
        fs::remove_all(dir);
    }
    // A gradient photo of this size.
    std::string Photo(const std::string& name, int width, int height) {
        TBitmap bitmap(width, height, 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = bitmap.Row(y) + x * 3;
                p[0] = static_cast<uint8_t>(x * 255 / width);
                p[1] = static_cast<uint8_t>(y * 255 / height);
                p[2] = 128;
            }
        const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 90);
        const std::string path = dir + "photos/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                    static_cast<std::streamsize>(jpeg.size()));
        return path;
    }
    std::vector<TImportRow> Rows(const std::vector<std::string>& files, const TImportOptions& options) {
        std::vector<TImportRow> rows;
        AddImportFiles(rows, files, options);
        return rows;
    }
    TImageInfo InfoOf(int n) {
        TMemoryStream stream;
        TBlobHeader header;
        EXPECT_TRUE(db.RetrieveBLOB(n, stream, header));
        return ReadImageInfo(stream.Data.data(), stream.Data.size());
    }

    std::string dir;
    TGeoDB db{"GeoDB1"};
};

TEST_F(PhotoImport, AsTheyAreKeepsTheFileAndItsPath) {
    const std::string a = Photo("a.jpg", 64, 48);
    TImportOptions options;
    options.Naming = inPrefixOriginal;
    const TImportResult result = ImportPhotos(db, Rows({a}, options), options, dir + "work/");
    EXPECT_EQ(result.Imported, 1);
    ASSERT_EQ(db.NumEntries(), 1);
    const TGeoDBEntry e = db.GetEntry(1);
    EXPECT_EQ(e.Name, "country_a.jpg");
    EXPECT_EQ(e.Tag, 3);
    EXPECT_EQ(e.LowLat, 0.0f);
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(1, header));
    EXPECT_EQ(OriginalPath(header), a);
    EXPECT_EQ(InfoOf(1).Width, 64);
}

TEST_F(PhotoImport, ScaledCopiesWithOriginals) {
    const std::string portrait = Photo("portrait.jpg", 1200, 1600);
    const std::string square = Photo("square.jpg", 1100, 1100);
    TImportOptions options;
    options.Scaling = isScaledAndOriginals;
    const TImportResult result = ImportPhotos(db, Rows({portrait, square}, options), options, dir + "work/");
    EXPECT_EQ(result.Imported, 2);
    ASSERT_EQ(db.NumEntries(), 4);
    EXPECT_EQ(db.GetEntry(1).Name, "portrait.jpg");
    EXPECT_EQ(InfoOf(1).Width, 750);
    EXPECT_EQ(InfoOf(1).Height, 1000);
    const TGeoDBEntry original = db.GetEntry(2);
    EXPECT_EQ(original.Name, "original_" + std::string(8 - std::to_string(db.GetEntry(1).ItemId).size(), '0') +
                                 std::to_string(db.GetEntry(1).ItemId) + ".jpg");
    EXPECT_EQ(original.Tag, 17);
    EXPECT_EQ(InfoOf(2).Width, 1200);
    EXPECT_EQ(InfoOf(3).Width, 1000) << "a square photo takes the pixel size on both edges";
    EXPECT_EQ(InfoOf(3).Height, 1000);
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(1, header));
    EXPECT_EQ(OriginalPath(header), portrait);
    EXPECT_TRUE(fs::exists(dir + "work/portrait.jpg")) << "the copy stays in the working directory";
}

TEST_F(PhotoImport, AnUnreadablePhotoEndsAScaledImportThere) {
    const std::string good = Photo("a_good.jpg", 80, 60);
    const std::string bad = dir + "photos/b_bad.jpg";
    std::ofstream(bad) << "this is no JPEG";
    const std::string later = Photo("c_later.jpg", 80, 60);
    TImportOptions options;
    options.Scaling = isScaledCopies;
    const TImportResult result = ImportPhotos(db, Rows({good, bad, later}, options), options, dir + "work/");
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.StoppedAt, bad);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(db.NumEntries(), 1) << "the rows before stay imported";

    options.Scaling = isAsTheyAre;
    EXPECT_EQ(ImportPhotos(db, Rows({bad, later}, options), options, dir + "work/").Imported, 2)
        << "as they are, nothing needs decoding";
}

TEST_F(PhotoImport, CancelStopsAfterTheCurrentPhoto) {
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(Photo("p" + std::to_string(i) + ".jpg", 40, 30));
    TImportOptions options;
    options.Scaling = isScaledCopies;
    int steps = 0;
    TPhotoProgress progress;
    progress.OnStep = [&](int, const std::string&) { ++steps; };
    progress.Cancelled = [&] { return steps == 2; };
    const TImportResult result = ImportPhotos(db, Rows(files, options), options, dir + "work/", progress);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Imported, 2);
    EXPECT_EQ(db.NumEntries(), 2);
}

TEST_F(PhotoImport, ThumbnailRefreshMakesDropsAndKeeps) {
    TImportOptions options;
    const std::string bad = dir + "photos/broken.jpg";
    std::ofstream(bad) << "no picture";
    const std::string notJpg = Photo("scan.jpeg", 50, 50);
    ImportPhotos(db, Rows({Photo("wide.jpg", 300, 200), Photo("tall.jpg", 200, 300), bad, notJpg}, options),
                 options, dir + "work/");
    std::vector<TThumbRecord> records;
    std::vector<std::string> failed;
    EXPECT_TRUE(RefreshThumbnails(db, records, dir + "work/", {}, &failed));
    ASSERT_EQ(records.size(), 2u) << "no thumbnail for a broken file or a name not ending in .jpg";
    EXPECT_EQ(failed, (std::vector<std::string>{"broken.jpg"})) << "the broken photo is named to the caller";
    const int wide = db.FindEntry("=wide.jpg");
    const int thumb = db.FindEntry("=" + std::string("thumbnail_") +
                                   std::string(8 - std::to_string(db.GetEntry(wide).ItemId).size(), '0') +
                                   std::to_string(db.GetEntry(wide).ItemId) + ".jpg");
    ASSERT_GT(thumb, 0);
    EXPECT_EQ(db.GetEntry(thumb).Tag, 6);
    EXPECT_EQ(InfoOf(thumb).Width, 120);
    EXPECT_EQ(InfoOf(thumb).Height, 80);
    const auto& wideRecord = records[0].Name == "wide.jpg" ? records[0] : records[1];
    EXPECT_EQ(wideRecord.Width, 300);
    EXPECT_EQ(wideRecord.Height, 200);

    EXPECT_FALSE(RefreshThumbnails(db, records, dir + "work/")) << "nothing new";
    db.DeleteEntry(db.FindEntry("=tall.jpg"));
    EXPECT_TRUE(RefreshThumbnails(db, records, dir + "work/"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Name, "wide.jpg");
}

}  // namespace
}  // namespace velmora::test
