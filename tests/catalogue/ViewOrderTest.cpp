// The database view beyond its cells: the header-click sort, the history of
// viewed entries, the search field, the neighbouring photos and the map's
// position filter read from the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "BlobHeaderFields.h"
#include "CatalogueFixture.h"
#include "DatabaseView.h"
#include "NeighbourList.h"
#include "PhotoPositions.h"
#include "TGrep.h"
#include "ViewHistory.h"
#include "ViewSort.h"

namespace velmora::test {
namespace {

using TRow2 = std::array<std::string, 2>;

// Lists column c of the rows in the given order, so an index order can be compared as plain texts.
std::vector<std::string> Column(const std::vector<TRow2>& rows, const std::vector<size_t>& order, int c) {
    std::vector<std::string> out;
    for (size_t i : order) out.push_back(rows[i][size_t(c)]);
    return out;
}

// ViewSortOrder returns row indexes. Its second argument reverses the order. Zero-padded numbers
// sort right as text, but signed fixed-point numbers do not, since '1' < '9' puts "-10.000000"
// before "-9.000000".
TEST(ViewSort, TextOrderOfPaddedNumbersAndFixedPoint) {
    const std::vector<TRow2> rows = {{"00000010", "-9.000000"},
                                     {"00000009", "-10.000000"},
                                     {"00000100", "12.500000"},
                                     {"00000001", "-9.500000"}};
    EXPECT_EQ(Column(rows, ViewSortOrder(rows, {0, false}), 0),
              (std::vector<std::string>{"00000001", "00000009", "00000010", "00000100"}));
    EXPECT_EQ(Column(rows, ViewSortOrder(rows, {0, true}), 0),
              (std::vector<std::string>{"00000100", "00000010", "00000009", "00000001"}));
    // Textual, not numeric: "-10" before "-9", and "-9.0" before "-9.5".
    EXPECT_EQ(Column(rows, ViewSortOrder(rows, {1, false}), 1),
              (std::vector<std::string>{"-10.000000", "-9.000000", "-9.500000", "12.500000"}));
}

// The third argument names a column that decides between rows whose first column is equal when
// case is ignored. For ascending order, alps comes first, then BEACH/beach/beach by "1", "2", "3",
// then Harbour. Descending reverses both columns. Column -1 returns the rows in fill order.
TEST(ViewSort, CaseIgnoredSecondColumnDecidesAndUnsortedIsFillOrder) {
    const std::vector<TRow2> rows = {{"beach", "3"}, {"Harbour", "1"}, {"BEACH", "1"}, {"alps", "9"},
                                     {"beach", "2"}};
    EXPECT_EQ(Column(rows, ViewSortOrder(rows, {0, false, 1}), 1),
              (std::vector<std::string>{"9", "1", "2", "3", "1"}));
    EXPECT_EQ(Column(rows, ViewSortOrder(rows, {0, true, 1}), 1),
              (std::vector<std::string>{"1", "3", "2", "1", "9"}));
    std::vector<size_t> identity(rows.size());
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(ViewSortOrder(rows, {-1, true, 1}), identity);
    // Case is ignored, so "zeta" < "zz". A prefix sorts before a longer text. The lead byte of a
    // two-byte UTF-8 character, 0xC3, compares above 'z' because bytes are compared unsigned.
    EXPECT_LT(CompareCellTexts("Zeta", "zz"), 0);
    EXPECT_LT(CompareCellTexts("ab", "abc"), 0);
    EXPECT_GT(CompareCellTexts("\xC3\xA9", "z"), 0) << "bytes compare unsigned";
}

// The linear congruential sequence gives 3000 repeatable texts from "0" to "996". These are digits
// only, so case cannot matter. Fill order, sorted by std::sort, is the reference: equal texts
// cannot be told apart, so the sort need not be stable.
TEST(ViewSort, ShellSortAgreesWithAPlainSortOnManyRows) {
    std::vector<TRow2> rows;
    unsigned seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        rows.push_back({std::to_string(seed % 997), ""});
    }
    const std::vector<std::string> sorted = Column(rows, ViewSortOrder(rows, {0, false}), 0);
    std::vector<std::string> expected = Column(rows, ViewSortOrder(rows, {-1}), 0);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST(ViewHistory, LineFormatDedupAndBack) {
    // "00000042 [Beach 1.jpg]" is 8 + 1 + 13 = 22 characters. It is padded to 44, then two spaces
    // and the caption follow.
    EXPECT_EQ(HistoryLine(42, "Beach 1.jpg", "Sunset"),
              "00000042 [Beach 1.jpg]" + std::string(44 - 22, ' ') + "  Sunset");
    const std::string longName(50, 'n');
    EXPECT_EQ(HistoryLine(7, longName, "c"), "00000007 [" + longName + "]  c") << "no cut beyond 44";
    // A two-byte UTF-8 character pads as one character, so the line has 44 characters but 47
    // bytes: 44, plus one extra byte, plus the two spaces.
    EXPECT_EQ(HistoryLine(1, "\xC3\xA4", "").size(), 44u + 1 + 2) << "padding counts characters";

    TViewHistory history;
    EXPECT_EQ(history.BackItemId(), 0);
    history.Add(1, "a.jpg", "first");
    EXPECT_EQ(history.BackItemId(), 0) << "Back needs two lines";
    history.Add(2, "b.jpg", "");
    history.Add(3, "c.jpg", "");
    // Adding id 1 again replaces its old line and puts it first, so there are three lines.
    // BackItemId then gives the id of the second line, which is 3.
    history.Add(1, "a.jpg", "first again");
    ASSERT_EQ(history.Lines().size(), 3u) << "one line per entry";
    EXPECT_EQ(history.ItemIdOfLine(0), 1);
    EXPECT_NE(history.Lines()[0].find("first again"), std::string::npos);
    EXPECT_EQ(history.BackItemId(), 3);
    EXPECT_EQ(history.ItemIdOfLine(9), 0);

    // Leading spaces are skipped. A line with no digits, or with 11 digits, gives 0.
    EXPECT_EQ(HistoryLineItemId("   00000123 [x]"), 123);
    EXPECT_EQ(HistoryLineItemId("[x]"), 0);
    EXPECT_EQ(HistoryLineItemId("99999999999 [x]"), 0);
}

class ViewSearch : public ::testing::Test {
protected:
    TCatalogueDB db;
    TViewContext context;
    // Search targets here are a keyword (one.jpg), a caption (two.jpg), a name on a non-photo
    // (abc.txt), and flag bit 0 named "Publish It" (published.jpg). plain.jpg matches nothing but
    // the empty pattern.
    void SetUp() override {
        context.FlagNames[0] = "Publish It";
        TBlobHeader h;
        SetKeywords(h, "xABCx");
        db.Add("one.jpg", btPhoto, "d", h);
        TBlobHeader c;
        SetCaption(c, "abc at the start");
        db.Add("two.jpg", btPhoto, "d", c);
        db.Add("abc.txt", btImportFilter);
        db.Add("plain.jpg", btPhoto);
        TEntryFields flags;
        flags.Tag = btPhoto;
        flags.StateFlags = 1;
        TMemoryStream s;
        s.Data = {1};
        db.db->AddBlobFromStream("published.jpg", s, flags, TBlobHeader{});
    }
    std::vector<std::string> Names(std::string_view pattern, int filter = kSelectionFilterPhotos) {
        TGrep grep;
        grep.SetIgnoreCase(true);
        grep.Compile(pattern);
        std::vector<std::string> names;
        // Column 2 of each view row holds the entry name.
        for (const TViewRow& row : BuildViewRows(*db.db, filter, context, grep)) names.push_back(row[2]);
        return names;
    }
};

TEST_F(ViewSearch, FindsInNameFlagsCaptionKeywordsIgnoringCase) {
    EXPECT_EQ(Names("abc"), (std::vector<std::string>{"one.jpg", "two.jpg"}));
    EXPECT_EQ(Names("^abc"), (std::vector<std::string>{"two.jpg"})) << "keywords xABCx start otherwise";
    // Filter 0 lets the import filter entry through, which the photo filter leaves out.
    EXPECT_EQ(Names("abc", 0), (std::vector<std::string>{"one.jpg", "two.jpg", "abc.txt"}));
    EXPECT_EQ(Names("publish it"), (std::vector<std::string>{"published.jpg"})) << "flag names";
    EXPECT_EQ(Names("").size(), 4u) << "empty pattern: every photo";
    EXPECT_EQ(Names("nowhere").size(), 0u);
    TGrep bad;
    bad.SetIgnoreCase(true);
    EXPECT_THROW(bad.Compile("*abc"), EKVLStringlError);
}

TEST(NeighbourList, DistanceTextsAndOrder) {
    TCatalogueDB db;
    const auto photo = [&](const std::string& name, float lat, float lon, const std::string& caption = "") {
        TEntryFields f;
        f.Tag = btPhoto;
        f.LowLat = lat;
        f.LowLong = lon;
        TBlobHeader h;
        SetCaption(h, caption);
        TMemoryStream s;
        s.Data = {1};
        return db.db->AddBlobFromStream(name, s, f, h);
    };
    // At 47° latitude, 0.1° of longitude is about 111.317 × 0.1 × cos 47° ≈ 7.592 km, and 1° of
    // latitude is about 111.317 km.
    const int far = photo("far.jpg", 48.0f, 11.0f);
    const int zero1 = photo("zero1.jpg", 0, 0);
    const int current = photo("here.jpg", 47.0f, 11.0f, "Here");
    const int near = photo("near.jpg", 47.0f, 11.1f, "Near");
    db.Add("notes.txt", btImportFilter);
    // The current photo comes first, marked "*". The rest follow by distance, with the distance
    // right-aligned in ten characters with three decimals. A photo with no caption shows as its
    // name in brackets. zero1.jpg at 0, 0 counts as having no position.
    std::vector<TNeighbourRow> rows = NeighbourRows(*db.db, current);
    ASSERT_EQ(rows.size(), 3u) << "a photo without a position is nobody's neighbour";
    EXPECT_EQ(rows[0], (TNeighbourRow{current, "Here", "     *"}));
    EXPECT_EQ(rows[1].Entry, near);
    EXPECT_EQ(rows[1].Distance, "     7.592");
    EXPECT_EQ(rows[2].Entry, far);
    EXPECT_EQ(rows[2].Title, "[far.jpg]");
    EXPECT_EQ(rows[2].Distance, "   111.317");

    EXPECT_TRUE(NeighbourRows(*db.db, zero1).empty()) << "no position, nothing to measure from";
    // Entry 5 is notes.txt, and entry 99 does not exist.
    EXPECT_TRUE(NeighbourRows(*db.db, 5).empty()) << "not a photo";
    EXPECT_TRUE(NeighbourRows(*db.db, 99).empty());
    // Rounding can push the cosine past 1; the clamp keeps acos defined.
    EXPECT_LT(NeighbourDistanceKm(10, 20, 10, 20), 0.001);
    EXPECT_LT(NeighbourDistanceKm(-33.123456, 151.2, -33.123456, 151.2), 0.001);
}

TEST(PositionFilter, ReadsFlagsAndHeaderFromTheStore) {
    TCatalogueDB db;
    struct TCase {
        uint32_t Flags;
        std::string Caption, Keywords, Comment;
        std::array<bool, kPhotoPosFilterCount> Passes;
    };
    // Filter 0 passes every case here. In these rows, filter 1 follows bit 0 of the flags and
    // filter 3 follows bit 1. Filters 6 and 7 pass only the case with both bits set and empty
    // keywords and comment.
    const TCase cases[] = {
        {0, "t", "k", "c", {true, false, true, false, false, false, false, false}},
        {1, "t", "k", "c", {true, true, false, false, true, false, false, false}},
        {2, "", "k", "c", {true, false, false, true, false, true, false, false}},
        {3, "t", "", "", {true, true, false, true, false, false, true, true}},
    };
    for (const TCase& c : cases) {
        TEntryFields f;
        f.Tag = btPhoto;
        f.StateFlags = c.Flags;
        TBlobHeader h;
        SetCaption(h, c.Caption);
        SetKeywords(h, c.Keywords);
        SetComment(h, c.Comment);
        TMemoryStream s;
        s.Data = {1};
        // Every case adds a new entry, so n grows while the earlier entries stay in the store.
        const int n = db.db->AddBlobFromStream("p.jpg", s, f, h);
        for (int filter = 0; filter < kPhotoPosFilterCount; ++filter)
            EXPECT_EQ(PhotoPassesPositionFilter(*db.db, n, filter), c.Passes[size_t(filter)])
                << "flags " << c.Flags << " filter " << filter;
        EXPECT_FALSE(PhotoPassesPositionFilter(*db.db, n, 8));
        EXPECT_FALSE(PhotoPassesPositionFilter(*db.db, n, -1));
    }
    // Entry number 0 and any number past the last entry fail every filter, just as filters 8 and
    // -1 do.
    EXPECT_FALSE(PhotoPassesPositionFilter(*db.db, 0, 0));
    EXPECT_FALSE(PhotoPassesPositionFilter(*db.db, db.db->NumEntries() + 1, 0));
}

}  // namespace
}  // namespace velmora::test
