// The thumbnail index "photoindex.ctn" and the names of the import list.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "OleDate.h"
#include "PhotoImportList.h"
#include "ThumbnailIndex.h"

namespace velmora::test {
namespace {

// The table pins the exact ten bytes for each value in both directions, and the second loop only
// checks that values with no listed bytes, from 1e-300 to 3.3e300, come back unchanged.
TEST(ThumbnailIndex, ExtendedNumbersByteForByte) {
    struct TCase {
        double value;
        std::array<uint8_t, 10> bytes;
    };
    const TCase cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.5, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
        {45000.25, {0, 0, 0, 0, 0, 0x40, 0xC8, 0xAF, 0x0E, 0x40}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ToExtended(c.value), c.bytes) << c.value;
        EXPECT_EQ(FromExtended(c.bytes.data()), c.value) << c.value;
    }
    for (double v : {45123.5123456789, -9999.0, 1e-300, 3.3e300}) {
        const auto bytes = ToExtended(v);
        EXPECT_EQ(FromExtended(bytes.data()), v) << v;
    }
    // NaN never compares equal to itself, so the round trip only checks that the result is still
    // NaN.
    EXPECT_TRUE(std::isnan(FromExtended(ToExtended(NAN).data())));
}

TEST(ThumbnailIndex, RecordsRoundTripAndDamageIsContained) {
    const std::vector<TThumbRecord> records = {{"beach.jpg", 7, 45123.5, 4000, 3000},
                                               {"hill.jpg", 12, 45124.25, 1000, 750}};
    const std::vector<uint8_t> bytes = SerializeThumbnailIndex(records);
    // 4 + ("beach.jpg" CR LF + 22) + ("hill.jpg" CR LF + 22)
    ASSERT_EQ(bytes.size(), 4u + 11 + 22 + 10 + 22);
    // With two records, the first byte equals the record count.
    EXPECT_EQ(bytes[0], 2);
    // Offset 29 lies 14 bytes into the first record's numbers, where the low byte of the height
    // 3000 is expected.
    EXPECT_EQ(bytes[4 + 11 + 14], 0xB8) << "height (3000 = 0x0BB8) before width";
    EXPECT_EQ(ParseThumbnailIndex(bytes.data(), bytes.size()), records);

    // Three bytes are fewer than the header, so no records are read.
    EXPECT_TRUE(ParseThumbnailIndex(bytes.data(), 3).empty());
    const std::vector<TThumbRecord> first(records.begin(), records.begin() + 1);
    // A record cut short is dropped, while the complete records before it are kept.
    EXPECT_EQ(ParseThumbnailIndex(bytes.data(), bytes.size() - 1), first) << "truncated: the records before";
    const uint8_t empty[4] = {0, 0, 0, 0};
    // A header of four zero bytes yields no records.
    EXPECT_TRUE(ParseThumbnailIndex(empty, 4).empty());
    // The string literal is split so that "\x01b" is not read as one hex escape, and parsing is
    // expected to strip the control byte from the name.
    std::vector<uint8_t> noisy = SerializeThumbnailIndex({{"a\x01" "b", 1, 0, 1, 1}});
    EXPECT_EQ(ParseThumbnailIndex(noisy.data(), noisy.size())[0].Name, "ab");
}

TEST(ThumbnailIndex, StoredAsASystemEntry) {
    TMemFileSystem fs;
    // The in-memory file system keeps the database off the disk.
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/t.kvlgds");
    EXPECT_TRUE(LoadThumbnailIndex(db).empty());
    const std::vector<TThumbRecord> records = {{"a.jpg", 1, 45000, 10, 20}};
    // A second save has to replace the stored index entry rather than add another one.
    SaveThumbnailIndex(db, records);
    SaveThumbnailIndex(db, records);
    ASSERT_EQ(db.NumEntries(), 1) << "replaced, not added twice";
    EXPECT_EQ(db.GetEntry(1).Name, "photoindex.ctn");
    EXPECT_EQ(db.GetEntry(1).Tag, 7);
    EXPECT_EQ(LoadThumbnailIndex(db), records);
}

TEST(PhotoImportList, NamingRules) {
    const std::string dir = ::testing::TempDir() + "import_list/";
    std::filesystem::create_directories(dir);
    for (const char* name : {"b.jpg", "a.jpg", "c.jpg"}) std::ofstream(dir + name) << "x";
    std::vector<TImportRow> rows;
    TImportOptions options;
    // The files are given out of order, and the rows come back sorted by original name, with a.jpg
    // first.
    AddImportFiles(rows, {dir + "b.jpg", dir + "a.jpg", dir + "c.jpg"}, options);
    // A path that is already listed is ignored.
    AddImportFiles(rows, {dir + "a.jpg"}, options);
    ASSERT_EQ(rows.size(), 3u) << "a file already listed is not added again";
    EXPECT_EQ(rows[0].OriginalName, "a.jpg");
    EXPECT_EQ(rows[0].Directory, dir);
    // Default naming keeps the original name.
    EXPECT_EQ(rows[2].ImportedName, "c.jpg");

    options.Naming = inPrefixOriginal;
    ComputeImportedNames(rows, options);
    EXPECT_EQ(rows[1].ImportedName, "country_b.jpg");
    options.Naming = inPrefixCounter;
    options.Prefix = "p_";
    // The counter has four digits, takes one number per row in list order and wraps from 9999 to
    // 0000.
    options.Counter = 9998;
    ComputeImportedNames(rows, options);
    EXPECT_EQ(rows[0].ImportedName, "p_9998.jpg");
    EXPECT_EQ(rows[1].ImportedName, "p_9999.jpg");
    EXPECT_EQ(rows[2].ImportedName, "p_0000.jpg");
    options.Naming = inPrefixDate;
    rows[0].ModTime = EncodeOleDate({2024, 5, 17, 9, 3, 7});
    ComputeImportedNames(rows, options);
    // Date naming puts the row's modification time after the prefix as YYYYMMDD_HHMMSS.
    EXPECT_EQ(rows[0].ImportedName, "p_20240517_090307.jpg");
}

// Copied files share their modification time: each still gets a name of its
// own, and a counter never takes a name another row already has.
TEST(PhotoImportList, NamesThatWouldClashGetACounter) {
    std::vector<TImportRow> rows(4);
    const char* originals[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].OriginalName = originals[i];
        rows[i].ModTime = EncodeOleDate({2024, 5, 17, 9, 3, 7});
    }
    rows[3].ModTime = EncodeOleDate({2024, 5, 17, 9, 3, 8});
    TImportOptions options;
    options.Naming = inPrefixDate;
    options.Prefix = "p_";
    // Three rows share the same second: the first keeps the plain date name and the next two get
    // _2 and _3, while the fourth, one second later, needs no suffix.
    ComputeImportedNames(rows, options);
    std::vector<std::string> names;
    for (const TImportRow& row : rows) names.push_back(row.ImportedName);
    EXPECT_EQ(names, (std::vector<std::string>{"p_20240517_090307.jpg", "p_20240517_090307_2.jpg",
                                               "p_20240517_090307_3.jpg", "p_20240517_090308.jpg"}));

    rows[0].OriginalName = "X_2.JPG";
    rows[1].OriginalName = "x.jpg";
    rows[2].OriginalName = "X.JPG";
    options.Naming = inOriginal;
    ComputeImportedNames(rows, options);
    // Row 0 keeps X_2.JPG and row 1 keeps x.jpg. X.JPG clashes with x.jpg once case is ignored,
    // and the suffix _2 is passed over because X_2.JPG is taken.
    EXPECT_EQ(rows[2].ImportedName, "X_3.JPG") << "names compare without case; X_2.JPG is taken";
}

}  // namespace
}  // namespace velmora::test
