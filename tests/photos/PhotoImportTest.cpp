// Photo import in its three scaling modes and the thumbnail refresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "PhotoDates.h"
#include "PhotoImport.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory with "work" and "photos" subfolders and a database named "trip"
// inside it, and the destructor deletes it all, so no test sees another test's photos or entries.
class PhotoImport : public ::testing::Test {
protected:
    PhotoImport() {
        // The process id in the name keeps test processes running side by side from sharing a
        // folder, and remove_all first clears whatever an earlier run left under the same name.
        dir = ::testing::TempDir() + "photo_import_" + std::to_string(::getpid()) + "/";
        fs::remove_all(dir);
        fs::create_directories(dir + "work");
        fs::create_directories(dir + "photos");
        db.SetDBName(dir + "trip");
    }
    ~PhotoImport() override {
        // The database is detached by clearing its name before the directory holding its files is
        // deleted.
        db.SetDBName("");
        fs::remove_all(dir);
    }
    // A gradient photo of this size.
    std::string Photo(const std::string& name, int width, int height) {
        // Red rises across the width, green rises down the height and blue stays at 128, so every
        // photo is a decodable JPEG with varied pixels; at width 64, x = 32 gives 32 * 255 / 64 =
        // 127.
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
        // The file is written in binary so the encoded bytes land unchanged, and the returned full
        // path is what the import rows are built from.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                    static_cast<std::streamsize>(jpeg.size()));
        return path;
    }
    // Rows are built the same way the import list builds them, so the naming options are applied
    // before ImportPhotos sees the rows.
    std::vector<TImportRow> Rows(const std::vector<std::string>& files, const TImportOptions& options) {
        std::vector<TImportRow> rows;
        AddImportFiles(rows, files, options);
        return rows;
    }
    // Entries count from 1. EXPECT_TRUE only records a failed read, so the image info is still
    // taken from whatever the stream holds.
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
    // Prefix naming makes the stored name "country_" plus the file name, while the default scaling
    // keeps the file as it is, so the width stays 64 and no position is set.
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
    // Two photos with their originals give four entries, each copy followed by its original, so
    // entry 2 is the portrait's original and entry 3 is the square's copy.
    ASSERT_EQ(db.NumEntries(), 4);
    EXPECT_EQ(db.GetEntry(1).Name, "portrait.jpg");
    // The longer edge is brought to 1000 pixels, so a height of 1600 becomes 1000 and the width
    // becomes 1200 * 1000 / 1600 = 750.
    EXPECT_EQ(InfoOf(1).Width, 750);
    EXPECT_EQ(InfoOf(1).Height, 1000);
    const TGeoDBEntry original = db.GetEntry(2);
    // The original's name is "original_" plus the copy's ItemId padded with zeros to eight digits,
    // so ItemId 42 gives "original_00000042.jpg".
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
    // A scaled import has to decode every photo, so the text file stops it. The row before it is
    // already stored and the row after it is never tried, which leaves one entry and StoppedAt
    // naming the bad path.
    const TImportResult result = ImportPhotos(db, Rows({good, bad, later}, options), options, dir + "work/");
    EXPECT_EQ(result.Imported, 1);
    EXPECT_EQ(result.StoppedAt, bad);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(db.NumEntries(), 1) << "the rows before stay imported";

    // The same database is reused, so these two rows are added after the entry already there.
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
    // Cancelled turns true once OnStep has run twice, and two entries show that the photo in hand
    // is finished and the third is never started.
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
    // Default options import all four files as they are, so broken.jpg and scan.jpeg get entries
    // too, and the refresh below meets them.
    ImportPhotos(db, Rows({Photo("wide.jpg", 300, 200), Photo("tall.jpg", 200, 300), bad, notJpg}, options),
                 options, dir + "work/");
    std::vector<TThumbRecord> records;
    std::vector<std::string> failed;
    // The call returns true when the records changed. Photos that fail are reported by file name
    // through the last argument, and the empty braces pass default options.
    EXPECT_TRUE(RefreshThumbnails(db, records, dir + "work/", {}, &failed));
    ASSERT_EQ(records.size(), 2u) << "no thumbnail for a broken file or a name not ending in .jpg";
    EXPECT_EQ(failed, (std::vector<std::string>{"broken.jpg"})) << "the broken photo is named to the caller";
    const int wide = db.FindEntry("=wide.jpg");
    // A thumbnail's name follows the same eight-digit ItemId pattern as an original's name, with
    // "thumbnail_" in front.
    const int thumb = db.FindEntry("=" + std::string("thumbnail_") +
                                   std::string(8 - std::to_string(db.GetEntry(wide).ItemId).size(), '0') +
                                   std::to_string(db.GetEntry(wide).ItemId) + ".jpg");
    ASSERT_GT(thumb, 0);
    EXPECT_EQ(db.GetEntry(thumb).Tag, 6);
    // The longer edge of the 300 by 200 photo becomes 120, so the height is 200 * 120 / 300 = 80,
    // while the record keeps the photo's own size.
    EXPECT_EQ(InfoOf(thumb).Width, 120);
    EXPECT_EQ(InfoOf(thumb).Height, 80);
    // The order of the records is not pinned, so the wide one is picked by name.
    const auto& wideRecord = records[0].Name == "wide.jpg" ? records[0] : records[1];
    EXPECT_EQ(wideRecord.Width, 300);
    EXPECT_EQ(wideRecord.Height, 200);

    // A second run over the same entries finds nothing to make or drop and returns false.
    EXPECT_FALSE(RefreshThumbnails(db, records, dir + "work/")) << "nothing new";
    db.DeleteEntry(db.FindEntry("=tall.jpg"));
    // Once the tall photo's entry is deleted, the next refresh drops its record, so only wide.jpg
    // remains.
    EXPECT_TRUE(RefreshThumbnails(db, records, dir + "work/"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Name, "wide.jpg");
}

fs::path CameraSamples() {
    // A non-empty VELMORA_SHARED_DATA takes precedence over the folder compiled in, and in both
    // cases the samples sit in its "exif" subfolder.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return fs::path(env) / "exif";
    return fs::path(VELMORA_SHARED_DATA) / "exif";
}

std::string KeywordsOf(TGeoDB& db, int n) {
    TBlobHeader header;
    EXPECT_TRUE(db.ReadBlobHeader(n, header));
    return Keywords(header);
}

std::string CaptionOf(TGeoDB& db, int n) {
    TBlobHeader header;
    EXPECT_TRUE(db.ReadBlobHeader(n, header));
    return Caption(header);
}

// Real camera files: a phone's with GPS, exiftool's sample with IPTC and XMP
// keywords and a caption, and a generated photo with nothing.
TEST_F(PhotoImport, OwnMetadataGoesIntoTheEntriesAndTheReport) {
    const fs::path samples = CameraSamples();
    // When the sample folder is absent the test is skipped rather than failed.
    if (!fs::exists(samples / "exiftool__Google.jpg")) GTEST_SKIP() << "no sample folder " << samples;
    fs::copy_file(samples / "exiftool__Google.jpg", dir + "photos/phone.jpg");
    fs::copy_file(samples / "exiftool__ExifTool.jpg", dir + "photos/keyworded.jpg");
    const std::vector<std::string> files = {dir + "photos/phone.jpg", dir + "photos/keyworded.jpg",
                                            Photo("plain.jpg", 64, 48)};
    TImportOptions options;
    // This test depends on ReadMetadata being on by default.
    ASSERT_TRUE(options.ReadMetadata) << "on unless switched off";
    const TImportResult result = ImportPhotos(db, Rows(files, options), options, dir + "work/");
    ASSERT_EQ(result.Imported, 3);
    ASSERT_EQ(result.Brought.size(), 3u);

    const int phone = db.FindEntry("=phone.jpg");
    const TGeoDBEntry p = db.GetEntry(phone);
    // The phone file's capture time, GPS latitude, longitude and altitude land in the entry's
    // date, its lower-left corner and its altitude.
    EXPECT_EQ(p.DateTime, EncodeOleDate({2023, 10, 6, 22, 53, 51}));
    EXPECT_NEAR(p.LowLat, 40.4000694, 1e-5);
    EXPECT_NEAR(p.LowLong, -3.7146472, 1e-5);
    EXPECT_FLOAT_EQ(p.Altitude, 634.0f);
    EXPECT_EQ(p.HighLat, 0.0f) << "a photo has no upper-right corner";

    const int keyworded = db.FindEntry("=keyworded.jpg");
    EXPECT_EQ(KeywordsOf(db, keyworded), "jambalaya, ExifTool, Test, XMP");
    EXPECT_EQ(CaptionOf(db, keyworded), "A witty caption");
    EXPECT_EQ(db.GetEntry(keyworded).LowLat, 0.0f);

    // The date is the one the date command gives the same files.
    const double imported = db.GetEntry(keyworded).DateTime;
    EXPECT_NE(imported, 0.0);
    // DatesFromExif rewrites the dates of the listed files, so the unchanged values show that the
    // import chose the same date.
    DatesFromExif(db, {dir + "photos/keyworded.jpg", dir + "photos/phone.jpg"});
    EXPECT_EQ(db.GetEntry(keyworded).DateTime, imported);
    EXPECT_EQ(db.GetEntry(phone).DateTime, p.DateTime);

    const int plain = db.FindEntry("=plain.jpg");
    EXPECT_EQ(KeywordsOf(db, plain), "");
    std::map<std::string, std::string> texts;
    // When metadata is read, Brought holds one item for each imported photo, and here the report
    // texts are keyed by imported name.
    for (const TPhotoBrought& b : result.Brought) texts[b.Name] = OwnMetadataText(b.Metadata);
    EXPECT_EQ(texts["phone.jpg"], "Capture time 2023-10-06 22:53:51, Position 40.40007, -3.71465, Altitude 634 m");
    // Only this part of the keyworded photo's text is pinned, so the sample's other fields may add
    // to it.
    EXPECT_NE(texts["keyworded.jpg"].find("Keywords (4), Caption"), std::string::npos) << texts["keyworded.jpg"];
    EXPECT_EQ(texts["plain.jpg"], "No metadata of its own");
}

TEST_F(PhotoImport, WithoutMetadataTheEntriesStayBare) {
    const fs::path samples = CameraSamples();
    if (!fs::exists(samples / "exiftool__Google.jpg")) GTEST_SKIP() << "no sample folder " << samples;
    fs::copy_file(samples / "exiftool__Google.jpg", dir + "photos/phone.jpg");
    fs::copy_file(samples / "exiftool__ExifTool.jpg", dir + "photos/keyworded.jpg");
    TImportOptions options;
    options.ReadMetadata = false;
    const TImportResult result = ImportPhotos(
        db, Rows({dir + "photos/phone.jpg", dir + "photos/keyworded.jpg"}, options), options, dir + "work/");
    ASSERT_EQ(result.Imported, 2);
    // With metadata reading off, Brought stays empty even though both photos are imported.
    EXPECT_TRUE(result.Brought.empty());
    for (int n = 1; n <= db.NumEntries(); ++n) {
        // Dated by the file, as imports always were.
        EXPECT_NE(db.GetEntry(n).DateTime, EncodeOleDate({2023, 10, 6, 22, 53, 51}));
        EXPECT_EQ(db.GetEntry(n).LowLat, 0.0f);
        EXPECT_EQ(db.GetEntry(n).Altitude, 0.0f);
        EXPECT_EQ(KeywordsOf(db, n), "");
        EXPECT_EQ(CaptionOf(db, n), "");
    }
}

// A scaled copy carries no metadata of its own: the original's goes into
// the copy's entry; the kept original's entry stays bare.
TEST_F(PhotoImport, ScaledCopiesGetTheOriginalsMetadata) {
    const fs::path samples = CameraSamples();
    if (!fs::exists(samples / "exiftool__Google.jpg")) GTEST_SKIP() << "no sample folder " << samples;
    fs::copy_file(samples / "exiftool__Google.jpg", dir + "photos/phone.jpg");
    TImportOptions options;
    options.Scaling = isScaledAndOriginals;
    // The 600-pixel limit makes a smaller copy, whose entry takes the original file's position and
    // date.
    options.PixelSize = 600;
    const TImportResult result =
        ImportPhotos(db, Rows({dir + "photos/phone.jpg"}, options), options, dir + "work/");
    ASSERT_EQ(result.Imported, 1) << result.Error;
    const TGeoDBEntry copy = db.GetEntry(db.FindEntry("=phone.jpg"));
    EXPECT_NEAR(copy.LowLat, 40.4000694, 1e-5);
    EXPECT_EQ(copy.DateTime, EncodeOleDate({2023, 10, 6, 22, 53, 51}));
    // The kept original is found by the name OriginalName makes from the copy's ItemId, and its
    // latitude stays 0.
    const int original = db.FindEntry("=" + OriginalName(copy.ItemId));
    ASSERT_GT(original, 0);
    EXPECT_EQ(db.GetEntry(original).LowLat, 0.0f);
}

// Fixtures written by exiftool: more keywords than the field holds, a
// Latin-1 IPTC caption, and the (0, 0) position of a camera without a fix.
TEST_F(PhotoImport, OwnMetadataFitsTheFieldsAndDecodesLatin1) {
    // std::system returns nonzero when exiftool cannot run, and the test is then skipped.
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool is not installed";
    const std::string file = Photo("fixture.jpg", 64, 48);
    std::string command = "exiftool -q -overwrite_original -charset iptc=Latin";
    std::vector<std::string> words;
    // Forty keywords, keyword100 to keyword139, of ten bytes each, which is far more than the
    // field can hold.
    for (int k = 0; k < 40; ++k) {
        words.push_back("keyword" + std::to_string(100 + k));  // 10 bytes each
        command += " -IPTC:Keywords=" + words.back();
    }
    // The caption goes in as UTF-8 bytes with exiftool's IPTC charset set to Latin, and the reader
    // has to return the same UTF-8 bytes.
    command += " '-IPTC:Caption-Abstract=Z\xC3\xBCrich by night' -GPSLatitude=0 -GPSLatitudeRef=N"
               " -GPSLongitude=0 -GPSLongitudeRef=E '" + file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const TPhotoOwnMetadata m = ReadPhotoOwnMetadata(file);
    // 21 keywords of 10 bytes with 20 separators of 2 make 250; one more would not fit.
    ASSERT_EQ(m.Keywords.size(), 21u);
    // Keywords are kept in file order until the next one would overflow: a 22nd would need 22 * 10
    // + 21 * 2 = 262 bytes.
    EXPECT_EQ(m.Keywords.back(), words[20]);
    EXPECT_LE(JoinedKeywords(m.Keywords).size(), kKeywordsCapacity);
    EXPECT_EQ(m.Caption, "Z\xC3\xBCrich by night");
    // A GPS position of exactly (0, 0) is read as having no position.
    EXPECT_FALSE(m.Position) << "(0, 0) is the store's \"no position\"";
}

}  // namespace
}  // namespace velmora::test
