// Position texts and the diagnostic listing.
#include "GeoDBFixture.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

// Formats 0 to 3 show decimal degrees, degrees and minutes, degrees minutes and seconds, and a
// bare number, with a hemisphere letter for the sign. Values clamp to 90 and 180, 12 decimals show
// as 8, NaN prints as 0, and 10 - 1e-13 rounds up to whole degrees.
TEST(PositionText, Formats) {
    const struct {
        bool lat;
        int format, decimals;
        double value;
        const char* text;
    } cases[] = {
        {true, 0, 4, -33.8688, "33.8688\xC2\xB0 S"},
        {true, 1, 4, 48.5, "48\xC2\xB0 30.0000' N"},
        {true, 0, 4, 95.0, "90.0000\xC2\xB0 N"},
        {false, 0, 4, -0.5, "0.5000\xC2\xB0 W"},
        {true, 2, 2, 48.51, "48\xC2\xB0 30' 36.00\" N"},
        {true, 2, 0, 1.0 / 60 / 60, "0\xC2\xB0  0'   1\" N"},
        {false, 3, 2, -200, "180.00 W"},
        {false, 3, 12, 1.25, "1.25000000 E"},
        {false, 1, 1, 10 - 1e-13, "10\xC2\xB0  0.0' E"},
        {true, 0, 1, std::numeric_limits<double>::quiet_NaN(), "0.0\xC2\xB0 N"},
        {true, 0, 0, 0.0, "0\xC2\xB0 N"},
    };
    for (const auto& c : cases) {
        const std::string got = c.lat ? LatToText(c.format, c.decimals, c.value)
                                       : LongToText(c.format, c.decimals, c.value);
        EXPECT_EQ(got, c.text) << c.value << " format " << c.format;
    }
}

// The fraction is the time of day even below zero, so -1.25 is 06:00 of the day before day 0, not
// 18:00 a day earlier; 45000.99999999 is under a millisecond from midnight and rounds to the next
// day.
TEST(OleDates, RoundTripAndFormat) {
    EXPECT_EQ(FormatOleDate(0), "1899-12-30 00:00:00");
    EXPECT_EQ(FormatOleDate(1.5), "1899-12-31 12:00:00");
    EXPECT_EQ(FormatOleDate(-1.25), "1899-12-29 06:00:00");
    EXPECT_EQ(FormatOleDate(EncodeOleDate({2006, 7, 14, 13, 5, 9})), "2006-07-14 13:05:09");
    EXPECT_EQ(FormatOleDate(std::numeric_limits<double>::infinity()), "0000-00-00 00:00:00");
    EXPECT_EQ(FormatOleDate(45000.99999999), "2023-03-16 00:00:00");
}

TEST(Listing, ShowsIndexesAndEntries) {
    TMemDB m;
    TBlobHeader h;
    h.Clear();
    TEntryFields f = BlobFields(3, EncodeOleDate({2006, 7, 14, 13, 5, 9}));
    f.LowLat = -33.8688f, f.HighLat = 1, f.LowLong = -0.5f, f.HighLong = 2;
    f.StateFlags = 0x80000001;
    f.Altitude = 12.5f;
    m.AddBlob("A name that is longer than thirty characters", Pattern(2048, 1), f);
    TEntryFields road;
    road.ItemType = itRoad;
    m.db.AddData("r", TgdbPolygon(12, {1, 2}), 0, road, h, nullptr, 0, false);
    TEntryFields town;
    town.ItemType = itTown;
    m.db.AddData("t", {}, 0, town, h, nullptr, 0, false);
    m.db.DumpToText("/out/dump.txt");
    const auto bytes = m.fs.Contents("/out/dump.txt");
    const std::string text(bytes.begin(), bytes.end());
    // Long names are cut to 28 characters plus ".."; the hex column before the date matches
    // data-file offsets: 104 is 260, D04 is 260 + 2048 + 1024, and FFFFFFFF is the town's -1.
    const char* expectedLines[] = {
        "Number of Elements: 3\r\n\r\n DBEntry   ItemId Index \r\n       1        1 0\r\n",
        " DBEntry  LowLatit. Index: \r\n       1  -33.86880 0\r\n       2    0.00000 2\r\n",
        " DBEntry  HighLong. Index: \r\n",
        "       1        1 BLOB           2048 A name that is longer than t.. "
        "     12.50   0        3 00000104 2006-07-14 13:05:09 80000001 "
        "33.8688\xC2\xB0 S / 1.0000\xC2\xB0 N / 0.5000\xC2\xB0 W / 2.0000\xC2\xB0 E\r\n",
        "       2        2 Road       np=12    r                                    0.00   0        0 00000D04 ",
        "       3        3 Town       -        t                                    0.00   0        0 FFFFFFFF ",
        "        Total BLOB Size =        2048\r\n",
    };
    for (const char* line : expectedLines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
}  // namespace velmora::test
