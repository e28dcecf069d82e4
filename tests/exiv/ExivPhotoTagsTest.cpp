// A photo's own tags read through exiv2: real camera files against
// exiftool's reading, positions written by the export read back, and the XMP
// angle texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ExivPhotoTags.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

fs::path ExifSamples() {
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return fs::path(env) / "exif";
    return fs::path(VELMORA_SHARED_DATA) / "exif";
}

struct TSample {
    const char* File;
    std::optional<TGpsTags> Gps;
    std::vector<std::string> Keywords;
    const char* Caption;
};

// exiftool's reading (-GPSLatitude# -GPSLongitude# -GPSAltitude# -IPTC:Keywords
// -XMP:Subject -IPTC:Caption-Abstract -XMP:Description). Keywords are IPTC's,
// then XMP's that IPTC lacks; the caption IPTC's before XMP's.
const TSample kSamples[] = {
    {"exiftool__Google.jpg", TGpsTags{40.4000694444444, -3.71464722222222, 634.0}, {}, ""},
    {"exiftool__Apple.jpg", TGpsTags{53.3828472222222, -1.45667777777778, 72.36649215}, {}, ""},
    {"exiftool__Canon.jpg", std::nullopt, {}, ""},
    {"exiftool__ExifTool.jpg", std::nullopt, {"jambalaya", "ExifTool", "Test", "XMP"}, "A witty caption"},
    {"exiftool__PhotoMechanic.jpg", std::nullopt, {"Keywords", "one", "three", "two"}, "Caption"},
    {"pillow__iptc.jpg",
     std::nullopt,
     {"HvK", "2006", "summer", "July", "holiday", "Hungary", "Budapest"},
     ""},
    {"exifr__tif-with-iptc-icc-xmp.tif",
     std::nullopt,
     {"DLM_Dalaman", "Dalyan", "Europe", "Geographic Keywords", "Image Source", "Jet2.com_Keywords",
      "Photographer - Gavin Priestley", "Turkey"},
     ""},
};

TEST(ExivPhotoTags, RealFilesReadAsExiftoolReadsThem) {
    const fs::path folder = ExifSamples();
    if (!fs::exists(folder / "expected.tsv")) GTEST_SKIP() << "no sample folder " << folder;
    for (const TSample& s : kSamples) {
        SCOPED_TRACE(s.File);
        TPhotoTags tags;
        std::string error;
        ASSERT_TRUE(ReadPhotoTags((folder / s.File).string(), tags, &error)) << error;
        ASSERT_EQ(tags.Gps.has_value(), s.Gps.has_value());
        if (s.Gps) {
            EXPECT_NEAR(tags.Gps->Lat, s.Gps->Lat, 1e-9);
            EXPECT_NEAR(tags.Gps->Long, s.Gps->Long, 1e-9);
            ASSERT_EQ(tags.Gps->Altitude.has_value(), s.Gps->Altitude.has_value());
            if (s.Gps->Altitude) {
                EXPECT_NEAR(*tags.Gps->Altitude, *s.Gps->Altitude, 0.01);
            }
        }
        EXPECT_EQ(tags.Keywords, s.Keywords);
        EXPECT_EQ(tags.Caption, s.Caption);
    }
}

TEST(ExivPhotoTags, NoImageIsRefusedWithAReason) {
    const fs::path file = fs::path(::testing::TempDir()) / ("exiv_not_image_" + std::to_string(::getpid()));
    std::ofstream(file) << "plain text, no picture";
    TPhotoTags tags;
    tags.Caption = "left over";
    std::string error;
    EXPECT_FALSE(ReadPhotoTags(file.string(), tags, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(tags.Caption.empty() && !tags.Gps && tags.Keywords.empty());
    EXPECT_FALSE(ReadPhotoTags((file.string() + ".missing"), tags));
    // exiv2 takes a JPEG cut after its first segment as one without tags.
    const unsigned char cut[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02};
    ReadPhotoTags(cut, sizeof cut, tags);
    EXPECT_TRUE(tags.Caption.empty() && !tags.Gps && tags.Keywords.empty());
    fs::remove(file);
}

// What the export writes comes back through the reader: the EXIF tags in
// the photo, and the sidecar, which is read through the XMP fallback.
TEST(ExivPhotoTags, WrittenPositionsReadBack) {
    const fs::path folder = ExifSamples();
    if (!fs::exists(folder / "exiftool__Canon.jpg")) GTEST_SKIP() << "no sample folder " << folder;
    const fs::path dir = fs::path(::testing::TempDir()) / ("exiv_roundtrip_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const TGpsTags cases[] = {{-33.8568, 151.2153, -12.5}, {64.1466, -21.9426, std::nullopt}, {0.5, -179.99, 8848.0}};
    int k = 0;
    for (const TGpsTags& gps : cases) {
        SCOPED_TRACE(k);
        const fs::path photo = dir / ("p" + std::to_string(k++) + ".jpg");
        fs::copy_file(folder / "exiftool__Canon.jpg", photo, fs::copy_options::overwrite_existing);
        std::string error;
        ASSERT_TRUE(WriteExifGps(photo.string(), gps, &error)) << error;
        ASSERT_TRUE(WriteXmpSidecarGps(photo.string() + ".xmp", gps, &error)) << error;
        for (const std::string& file : {photo.string(), photo.string() + ".xmp"}) {
            TPhotoTags tags;
            ASSERT_TRUE(ReadPhotoTags(file, tags, &error)) << file << ": " << error;
            ASSERT_TRUE(tags.Gps) << file;
            // The EXIF tags keep a ten-thousandth of a second, XMP 1e-8 minutes.
            EXPECT_NEAR(tags.Gps->Lat, gps.Lat, 1e-7) << file;
            EXPECT_NEAR(tags.Gps->Long, gps.Long, 1e-7) << file;
            ASSERT_EQ(tags.Gps->Altitude.has_value(), gps.Altitude.has_value()) << file;
            if (gps.Altitude) {
                EXPECT_NEAR(*tags.Gps->Altitude, *gps.Altitude, 0.005) << file;
            }
        }
    }
    fs::remove_all(dir);
}

TEST(ExivPhotoTags, XmpAngleTexts) {
    const struct {
        const char* Text;
        std::optional<double> Degrees;
    } cases[] = {
        {"40,24.004167N", 40 + 24.004167 / 60},
        {"3,42,52.73W", -(3 + 42 / 60.0 + 52.73 / 3600)},
        {"0,0.5S", -0.5 / 60},
        {"179,59.999999E", 179 + 59.999999 / 60},
        {"40.4N", std::nullopt},        // no minutes part
        {"40,24.0", std::nullopt},      // no hemisphere
        {"40,60.0N", std::nullopt},     // minutes of an hour
        {"40,10,60N", std::nullopt},    // seconds of a minute
        {"-40,1.0N", std::nullopt},     // the sign is the letter's job
        {"40.5,1.0N", std::nullopt},    // whole degrees only
        {"40,1.5,3N", std::nullopt},    // whole minutes beside seconds
        {"40,nanN", std::nullopt},
        {",1.0N", std::nullopt},
        {"", std::nullopt},
        {"N", std::nullopt},
        {"40,1.0n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::optional<double> got = ParseXmpGpsAngle(c.Text);
        ASSERT_EQ(got.has_value(), c.Degrees.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.Degrees, 1e-12);
        }
    }
}

}  // namespace
}  // namespace velmora::test
