// The rows of the database view: which entries the selection filter admits
// and what the cells show.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "DatabaseView.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

// Builds an entry with only its item type and kind tag set, the two fields the selection filter
// looks at; every other field keeps its default.
TGeoDBEntry Entry(uint8_t itemType, int32_t tag = 0) {
    TGeoDBEntry e;
    e.ItemType = itemType;
    e.Tag = tag;
    return e;
}

// Each case gives a filter index, an entry and whether that index admits it; indices outside the
// known range, such as -1 and 18, admit nothing.
TEST(SelectionFilter, AdmitsByKindOrItemType) {
    struct TCase {
        int index;
        TGeoDBEntry entry;
        bool passes;
    };
    const TCase cases[] = {
        {0, Entry(itRoad), true},                     // "All Data"
        {3, Entry(itBLOB, btPhoto), true},
        {3, Entry(itBLOB, btPhotoOrg), false},
        {3, Entry(itCity, btPhoto), false},           // kind counts for BLOBs only
        {8, Entry(itBLOB, btSlideShow), true},
        {9, Entry(itBLOB, btComment), false},         // "Comment" admits nothing
        {10, Entry(itBorder), true},
        {14, Entry(itRoad), true},                    // "Road" is item type 5 ...
        {15, Entry(itRiver), true},                   // ... and "River" 4
        {14, Entry(itRiver), false},
        {16, Entry(itRoute), true},
        {17, Entry(itBLOB, btPhotoOrg), false},       // "Original Photo" admits nothing
        {18, Entry(itBLOB, btPhoto), false},
        {-1, Entry(itBLOB, btPhoto), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EntryPassesSelection(c.entry, c.index), c.passes) << "filter " << c.index;
}

// Three entries are added in order, so the rows come back as photo, map image, river.
TEST(DatabaseViewRows, CellsOfAPhotoAndAPolygon) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/view.kvlgds");
    TEntryFields photo;
    photo.Tag = btPhoto;
    photo.LowLat = 48.5f;
    photo.LowLong = -9.25f;
    photo.Altitude = 512.25f;
    photo.StateFlags = 0x3;
    photo.DateTime = EncodeOleDate({2024, 5, 17, 9, 3, 7});
    TMemoryStream bytes;
    bytes.Data.assign(10, 0);
    TBlobHeader described;
    SetCaption(described, "Harbour");
    SetKeywords(described, "sea;boats");
    SetComment(described, "early");
    db.AddBlobFromStream("IMG_0001.jpg", bytes, photo, described);
    TEntryFields mapImage;
    mapImage.Tag = btMapImg;
    // A DateTime that holds no valid date; the row must show the translated "date unknown" text in
    // its place.
    mapImage.DateTime = -9999;
    db.AddBlobFromStream("alps", bytes, mapImage, TBlobHeader{});
    TEntryFields river;
    river.ItemType = itRiver;
    db.AddData("Danube", TgdbPolygon{{48.0f, 10.0f}, {48.5f, 11.0f}}, 0, river, TBlobHeader{}, nullptr, 0,
               false);

    TViewContext context;
    // Wraps each key in angle brackets, so a cell that went through translation shows as "<Photo>"
    // while one that did not, like "River", stays bare.
    context.Translate = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    // Mode 1 shows the flags as eight hex digits followed by the names of the set bits; flags 0x3
    // set bits 0 and 1, giving "Publish It; Photo Album".
    context.FlagDisplayMode = 1;
    context.FlagNames[0] = "Publish It";
    context.FlagNames[1] = "Photo Album";
    context.DefAuthor = "Anna Berger";

    // Filter index 0 admits every entry, so all three rows come back.
    const std::vector<TViewRow> all = BuildViewRows(db, 0, context);
    ASSERT_EQ(all.size(), 3u);
    const TViewRow& p = all[0];
    EXPECT_EQ(p[0], "00000001");
    EXPECT_EQ(p[2], "IMG_0001.jpg");
    EXPECT_EQ(p[3], "<Photo>");
    EXPECT_EQ(p[4], "48.500000");
    EXPECT_EQ(p[5], "(n/a)");
    EXPECT_EQ(p[6], "-9.250000");
    EXPECT_EQ(p[7], "(n/a)");
    // The altitude 512.25 shows with one decimal as "512.2", while latitude and longitude show
    // six.
    EXPECT_EQ(p[8], "512.2");
    EXPECT_EQ(p[9], "Harbour");
    EXPECT_EQ(p[10], "sea;boats");
    EXPECT_EQ(p[11], "early");
    EXPECT_EQ(p[12], "(Anna Berger)") << "no author: the default one in brackets";
    EXPECT_EQ(p[13], "2024-05-17  09:03:07");
    EXPECT_EQ(p[14], "00000003:  Publish It; Photo Album");
    EXPECT_EQ(p[15], "     130");

    const TViewRow& m = all[1];
    EXPECT_EQ(m[3], "<Map Image>");
    for (int column : {4, 5, 6, 7, 8}) EXPECT_EQ(m[static_cast<size_t>(column)], "(n/a)") << column;
    EXPECT_EQ(m[13], "<date unknown>");

    const TViewRow& r = all[2];
    EXPECT_EQ(r[3], "River");
    // Columns 8 to 12 hold the altitude and the BLOB header texts; a river, being no BLOB, gets
    // "(n/a)" in all of them.
    for (int column : {8, 9, 10, 11, 12}) EXPECT_EQ(r[static_cast<size_t>(column)], "(n/a)") << column;
    EXPECT_EQ(r[15], "     120");

    const std::vector<TViewRow> photos = BuildViewRows(db, kSelectionFilterPhotos, context);
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0][2], "IMG_0001.jpg");
    // Only three entries exist, so number 4 yields a row whose first cell is empty.
    EXPECT_TRUE(FillViewRow(db, 4, context)[0].empty());
}

// 0x21 sets bits 0 and 5: mode 0 shows only the hex digits, mode 1 adds both names after a colon,
// mode 2 shows the names alone, each after a space, and no flags in mode 2 give an empty text.
TEST(DatabaseViewRows, StateTextByDisplayMode) {
    std::array<std::string, 32> names;
    names[0] = "Publish It";
    names[5] = "Printed";
    EXPECT_EQ(StateFlagsText(0x21, 0, names), "00000021");
    EXPECT_EQ(StateFlagsText(0x21, 1, names), "00000021:  Publish It; Printed");
    EXPECT_EQ(StateFlagsText(0x21, 2, names), " Publish It; Printed");
    EXPECT_EQ(StateFlagsText(0, 2, names), "");
}

// A stored row number is pulled into 1..rows; with zero rows the result is 0, even for a stored 1.
TEST(DatabaseViewRows, StoredSelectionIsClampedToTheRows) {
    EXPECT_EQ(ClampSelectedRow(500, 20), 20);
    EXPECT_EQ(ClampSelectedRow(7, 20), 7);
    EXPECT_EQ(ClampSelectedRow(-3, 20), 1);
    EXPECT_EQ(ClampSelectedRow(1, 0), 0);
}

}  // namespace
}  // namespace velmora::test
