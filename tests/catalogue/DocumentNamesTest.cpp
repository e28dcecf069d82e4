// Names the application derives or reserves, and how a document finds the
// ones it refers to.
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "DocumentNames.h"

namespace velmora::test {
namespace {

// ItemIds are padded with zeros to eight digits; a longer ItemId keeps all its digits.
TEST(DocumentNames, DerivedFromTheItemId) {
    struct TCase {
        int32_t itemId;
        const char* thumbnail;
        const char* original;
    };
    const TCase cases[] = {
        {42, "thumbnail_00000042.jpg", "original_00000042.jpg"},
        {1, "thumbnail_00000001.jpg", "original_00000001.jpg"},
        {99999999, "thumbnail_99999999.jpg", "original_99999999.jpg"},
        {123456789, "thumbnail_123456789.jpg", "original_123456789.jpg"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ThumbnailName(c.itemId), c.thumbnail);
        EXPECT_EQ(OriginalName(c.itemId), c.original);
    }
}

// An owner is found only for the exact form of prefix, eight digits and ".jpg", in any case; fewer
// digits, a non-digit, another extension, leading text or an empty name give no owner.
TEST(DocumentNames, OwnerOfADerivedName) {
    struct TCase {
        const char* name;
        std::optional<int32_t> thumbnailOf, originalOf;
    };
    const TCase cases[] = {
        {"thumbnail_00000042.jpg", 42, std::nullopt},
        {"THUMBNAIL_00000042.JPG", 42, std::nullopt},  // exact lookups ignore case
        {"original_00000007.jpg", std::nullopt, 7},
        {"thumbnail_42.jpg", std::nullopt, std::nullopt},
        {"thumbnail_0000004x.jpg", std::nullopt, std::nullopt},
        {"thumbnail_00000042.jpeg", std::nullopt, std::nullopt},
        {"my thumbnail_00000042.jpg", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ThumbnailOwner(c.name), c.thumbnailOf) << c.name;
        EXPECT_EQ(OriginalOwner(c.name), c.originalOf) << c.name;
    }
}

// Reserved are fixed names, compared without case, and every thumbnail or original name; names
// that only contain or extend one of them stay free.
TEST(DocumentNames, Reserved) {
    const char* reserved[] = {"photoindex.ctn",       "$stateflags$.sys", "tv_index.cfg",
                              "tv_index.ixd",         "tv_index.ixu",     "tv_index.ixk",
                              "time_zones.xml",       "Time_Zones.XML",   "thumbnail_00000003.jpg",
                              "original_00000003.jpg"};
    for (const char* name : reserved) EXPECT_TRUE(IsReservedName(name)) << name;
    const char* free[] = {"photoindex.ctn.bak", "tv_index", "stateflags.sys", "IMG_0001.jpg", ""};
    for (const char* name : free) EXPECT_FALSE(IsReservedName(name)) << name;
}

// Values outside the known kinds, such as 18 and -1, get "btUnknown".
TEST(DocumentKinds, ValueNamesAsExported) {
    EXPECT_EQ(BlobTypeValueName(btPhoto), "btPhoto");
    EXPECT_EQ(BlobTypeValueName(btPositionData), "btPositionData");
    EXPECT_EQ(BlobTypeValueName(btPhotoOrg), "btPhotoOrg");
    EXPECT_EQ(BlobTypeValueName(18), "btUnknown");
    EXPECT_EQ(BlobTypeValueName(-1), "btUnknown");
}

// Names are not unique: a lookup for a document of one kind passes over
// documents of other kinds that carry the same name.
TEST(DocumentNames, FindDocumentByNameAndKind) {
    // Entry 1 is the photo, 2 a polygon whose tag equals the map image kind, 3 and 4 map image
    // BLOBs.
    TCatalogueDB c;
    c.Add("alps.jpg", btPhoto);
    c.AddPolygon("alps.jpg", btMapImg);
    c.Add("ALPS.JPG", btMapImg);
    c.Add("alps.jpg", btMapImg);
    // The polygon is passed over because it is no BLOB, and entry 3 is found before 4 because
    // names compare without case.
    EXPECT_EQ(FindDocument(*c.db, "alps.jpg", btMapImg), 3);
    EXPECT_EQ(FindDocument(*c.db, "alps.jpg", btPhoto), 1);
    // Names must match whole: "alps" finds no "alps.jpg".
    EXPECT_EQ(FindDocument(*c.db, "alps", btMapImg), 0);
    // An empty name names nothing (the bare pattern "=" would match any entry).
    EXPECT_EQ(FindDocument(*c.db, "", btMapImg), 0);
}

TEST(DocumentNames, ThumbnailAndOriginalOfAPhoto) {
    TCatalogueDB c;
    // The photo gets ItemId 42, so the derived names below belong to it.
    c.SkipItemIdsTo(42);
    const int32_t photo = c.Add("IMG_1.jpg", btPhoto);
    ASSERT_EQ(photo, 42);
    c.Add("thumbnail_00000042.jpg", btPositionData);  // not a thumbnail
    c.Add("thumbnail_00000042.jpg", btThumbnail);
    c.Add("original_00000042.jpg", btPhotoOrg);
    // Entry 2 has the right name but the wrong kind, so the thumbnail found is entry 3.
    EXPECT_EQ(FindThumbnailOf(*c.db, photo), 3);
    EXPECT_EQ(FindOriginalOf(*c.db, photo), 4);
    // No entry carries the names derived from ItemId 43, so the result is 0.
    EXPECT_EQ(FindThumbnailOf(*c.db, 43), 0);
}

// The head a calibration file begins with; the first case checks that it does not disturb the
// search for the geomap element.
const char kCalibrationHead[] =
    "<?xml version=\"1.0\"?>\r\n"
    "\r\n"
    "<!-- TGeoMap Calibration / KVL Component Suite -->\r\n";

TEST(DocumentNames, MapImageNamedByACalibration) {
    struct TCase {
        std::string text;
        const char* image;
    };
    const std::string start =
        "<geomap sig=\"KVLCSuite\" vers=\"1.0\" id=\"myDataID\" model=\"biquadraticpn\" ";
    // The image name is the last path component of the map attribute of the first geomap element
    // signed KVLCSuite, with blanks trimmed; either separator counts, Windows-1252 text comes back
    // as UTF-8, and anything else gives an empty name.
    const TCase cases[] = {
        {kCalibrationHead + start + "map=\"C:\\maps\\alps.jpg\" caption=\"Alps\">\r\n<corners>\r\n",
         "alps.jpg"},
        {start + "map=\"/home/ann/maps/Alps North.JPG\" caption=\"x\">", "Alps North.JPG"},
        {start + "map=\"alps.jpg\" caption=\"x\">", "alps.jpg"},
        {start + "map=\" alps.jpg \" caption=\"x\">", "alps.jpg"},
        {start + "map=\"\" caption=\"x\">", ""},
        {start + "caption=\"x\">", ""},                   // no map attribute
        {"<geomap sig=\"other\" map=\"alps.jpg\">", ""},  // not a calibration
        {"<corners> map=\"alps.jpg\"", ""},
        {start + "map=\"first.jpg\">\r\n" + start + "map=\"second.jpg\">", "first.jpg"},
        {start + "map=\"C:\\Karten\\M\xFCnchen.jpg\">", "M\xC3\xBCnchen.jpg"},  // Windows-1252
        {"", ""},
    };
    for (const TCase& c : cases) EXPECT_EQ(CalibrationMapImageName(c.text), c.image) << c.text;
}

TEST(DocumentNames, ImportFilterEntryName) {
    struct TCase {
        const char* fileName;
        const char* content;
        const char* name;
    };
    // The entry name is the value of the first nicename key, found in any case and anywhere in the
    // text, trimmed, ending at "]" or the line end; a blank or missing value falls back to the
    // file's last path component, and Windows-1252 text is turned into UTF-8.
    const TCase cases[] = {
        {"/home/v/importflt_gpx.vlmipf", "# filter\r\n[nicename= GPX Tracks ]\r\nbody", "GPX Tracks"},
        {"/home/v/importflt_gpx.vlmipf", "[NiceName=Upper]\r\n[nicename=Second]\r\n", "Upper"},
        {"/home/v/importflt_gpx.vlmipf", "x [nicename=Inline] y", "Inline"},
        {"/home/v/importflt_gpx.vlmipf", "[nicename=No bracket\r\nnext", "No bracket"},
        {"/home/v/importflt_gpx.vlmipf", "[nicename=  ]\r\n", "importflt_gpx.vlmipf"},
        {"/home/v/importflt_gpx.vlmipf", "no name here", "importflt_gpx.vlmipf"},
        {"importflt_csv.vlmipf", "[nicename=K\xF6ln]", "K\xC3\xB6ln"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ImportFilterEntryName(c.fileName, c.content), c.name) << c.content;
}

}  // namespace
}  // namespace velmora::test
