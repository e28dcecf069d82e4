// The review state of the text and NMEA imports: numbered lines, duplicate
// removal, the symbol number, stepping through invalid rows, the name
// proposal and the filter listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "DocumentKinds.h"
#include "GeoDBTypes.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

using namespace velmora;

namespace {

constexpr char kSimpleFilter[] =
    "# [Nicename=csv]\r\n[#wizzard#] - DO NOT EDIT MANUALLY!\r\nSkip=0\r\nSeparator=,\r\n"
    "Columns=1,2,0,0,0,0\r\nConversion=0\r\nDateFmt=yyyy-MM-dd\r\nTimeFmt=H:m:s\r\nStartTrig=\r\nStopTrig=\r\n";

std::vector<int> Numbers(const std::vector<TRawLine>& lines) {
    std::vector<int> numbers;
    for (const TRawLine& line : lines) numbers.push_back(line.Number);
    return numbers;
}

struct TDuplicateCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> keptNumbers;
    int removed;
};

TEST(ImportProcessor, RemovingDuplicatesKeepsFirstOccurrencesWithTheirNumbers) {
    const TDuplicateCase cases[] = {
        {"five lines, two repeat earlier ones", {"a", "b", "a", "c", "b"}, {1, 2, 4}, 2},
        {"nothing to remove", {"c", "b", "a"}, {1, 2, 3}, 0},
        {"all the same", {"x", "x", "x"}, {1}, 2},
        {"case and blanks make lines differ", {"A", "a", "a ", "A"}, {1, 2, 3}, 1},
        {"repeated empty lines", {"", "p", "", "p"}, {1, 2}, 2},
        {"no lines", {}, {}, 0},
    };
    for (const TDuplicateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TRawLine> lines = NumberLines(c.lines);
        const TDuplicateRemoval result = RemoveDuplicateLines(lines);
        EXPECT_EQ(Numbers(lines), c.keptNumbers);
        EXPECT_EQ(result.Removed, c.removed);
        EXPECT_EQ(result.Kept, static_cast<int>(c.keptNumbers.size()));
        for (const TRawLine& line : lines)
            EXPECT_EQ(line.Text, c.lines[static_cast<size_t>(line.Number - 1)]) << "a text stays with its number";
    }
}

TEST(ImportProcessor, LongLinesSurviveDuplicateRemovalIntact) {
    // Texts beyond the small-string buffer: a removal that compared moved-from
    // strings would lose or merge them.
    const std::string a(100, 'a'), b(100, 'b');
    std::vector<TRawLine> lines = NumberLines({a, b, a, b, a + "!"});
    const TDuplicateRemoval result = RemoveDuplicateLines(lines);
    EXPECT_EQ(result.Removed, 2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text, a);
    EXPECT_EQ(lines[1].Text, b);
    EXPECT_EQ(lines[2].Text, a + "!");
    EXPECT_EQ(Numbers(lines), (std::vector<int>{1, 2, 5}));
}

TEST(ImportProcessor, NumberingReportsProgressUpToAHundred) {
    std::vector<std::string> texts(250, "line");
    std::vector<int> reported;
    const std::vector<TRawLine> lines = NumberLines(texts, [&](int p) { reported.push_back(p); });
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines.back().Number, 250);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 100);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_LE(reported.size(), 130u) << "every lines/100 lines, not every line";
    EXPECT_EQ(SixDigitNumber(42), "000042");
    EXPECT_EQ(SixDigitNumber(1234567), "1234567");
}

TPosDataTable TableWithInvalidRows(int rows, std::vector<int> invalid) {
    TPosDataTable t;
    t.AddColumn("###");
    for (int r = 1; r <= rows; ++r) t.AddRow();
    for (int r : invalid) t.SetRowInvalid(r, true);
    return t;
}

TEST(ImportProcessor, NextInvalidRowSearchesOnAndWrapsOnce) {
    struct TCase {
        int rows;
        std::vector<int> invalid;
        int after;
        int expected;
    } const cases[] = {
        {6, {2, 5}, 0, 2},  {6, {2, 5}, 2, 5},  {6, {2, 5}, 3, 5},  {6, {2, 5}, 5, 2},
        {6, {2, 5}, 6, 2},  {6, {3}, 3, 3},     {6, {}, 0, 0},      {6, {}, 4, 0},
        {0, {}, 0, 0},      {6, {6}, 99, 6},    {6, {1}, -5, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.after));
        EXPECT_EQ(NextInvalidRow(TableWithInvalidRows(c.rows, c.invalid), c.after), c.expected);
    }
}

TEST(ImportProcessor, SymbolNumberGoesIntoTheRecognisedColumn) {
    TPosDataTable t;
    t.AddColumn("###");
    t.AddColumn("Sym");
    t.AddColumn("Symbol");
    t.AddRow();
    t.AddRow();
    EXPECT_TRUE(WriteSymbolNumber(t, 17, {"Symbol", "Sym"}));
    EXPECT_EQ(t.Cell(2, 1), "17") << "the first matching column";
    EXPECT_EQ(t.Cell(2, 2), "17");
    EXPECT_EQ(t.Cell(3, 1), "");
    TPosDataTable none;
    none.AddColumn("###");
    none.AddRow();
    EXPECT_FALSE(WriteSymbolNumber(none, 3, {"Symbol"}));
}

TEST(ImportProcessor, NameProposalCutsAtTheFirstDot) {
    const double when = EncodeOleDate({2024, 5, 6, 7, 8, 9});
    struct TCase {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"/data/track.2024.log", "track  (2024-05-06 07:08:09)"},
        {"/data/dotted.dir/noext", "noext  (2024-05-06 07:08:09)"},
        {"waypoints.wpt", "waypoints  (2024-05-06 07:08:09)"},
        {"/data/.hidden", "  (2024-05-06 07:08:09)"},
    };
    for (const TCase& c : cases) EXPECT_EQ(PosDataNameProposal(c.path, when), c.expected) << c.path;
}

TEST(ImportProcessor, TextReviewCannotBeSavedBeforeAFilterRan) {
    TImportProcessor p(TImportMode::imText);
    p.SetLines(NumberLines({"48.1,11.5", "junk", "47.0,10.0"}));
    EXPECT_FALSE(p.CanSave());
    ASSERT_EQ(p.Table().ColCount(), 2);
    EXPECT_EQ(p.Table().Header(1), "###");
    EXPECT_EQ(p.Table().Header(2), "Unknown");
    EXPECT_EQ(p.Table().RowCount(), 0);

    EXPECT_EQ(p.ApplyFilter(kSimpleFilter), 1);
    EXPECT_TRUE(p.CanSave());
    EXPECT_EQ(p.InvalidCount(), 1);
    EXPECT_EQ(p.Table().RowCount(), 3);
    EXPECT_TRUE(p.Table().RowInvalid(2));
    EXPECT_FALSE(p.Problems()[1].empty()) << "the reason is kept for the window";
    EXPECT_EQ(p.NextInvalid(0), 2);

    TImportProcessor nmea(TImportMode::imNmea);
    EXPECT_TRUE(nmea.CanSave()) << "NMEA points arrive converted";
}

TEST(ImportProcessor, BadTriggerLeavesTheReviewAsItWas) {
    TImportProcessor p(TImportMode::imText);
    p.SetLines(NumberLines({"48.1,11.5"}));
    std::string filter = kSimpleFilter;
    filter.replace(filter.find("StartTrig="), 10, "StartTrig=a]");
    EXPECT_ANY_THROW(p.ApplyFilter(filter));
    EXPECT_FALSE(p.CanSave());
    EXPECT_EQ(p.Table().Header(2), "Unknown");
}

TEST(ImportProcessor, DuplicateRemovalRerunsTheFilterSoRowsFollowLines) {
    TImportProcessor p(TImportMode::imText);
    p.SetLines(NumberLines({"48.1,11.5", "48.2,11.6", "48.1,11.5", "bad", "bad"}));
    EXPECT_EQ(p.ApplyFilter(kSimpleFilter), 2);
    const TDuplicateRemoval removed = p.RemoveDuplicates();
    EXPECT_EQ(removed.Removed, 2);
    EXPECT_EQ(removed.Kept, 3);
    ASSERT_EQ(p.Table().RowCount(), 3);
    EXPECT_EQ(p.Table().Cell(1, 3), "000004") << "rows keep the lines' own numbers";
    EXPECT_TRUE(p.Table().RowInvalid(3));
    EXPECT_EQ(p.InvalidCount(), 1);
    EXPECT_EQ(p.Problems().size(), 3u);
}

TEST(ImportProcessor, SymbolNumberIsClampedAndReachesLaterFilterRuns) {
    TImportProcessor p(TImportMode::imText);
    p.SetLines(NumberLines({"48.1,11.5", "48.2,11.6"}));
    p.ApplyFilter(kSimpleFilter);
    const int symbol = p.Table().FindColumn("Symbol");
    ASSERT_GT(symbol, 0) << "a filter without a symbol column gets one";
    EXPECT_EQ(p.Table().Cell(symbol, 1), "1");
    p.SetSymbolNumber(300);
    EXPECT_EQ(p.SymbolNumber(), 256);
    EXPECT_EQ(p.Table().Cell(symbol, 2), "256");
    p.SetSymbolNumber(0);
    EXPECT_EQ(p.SymbolNumber(), 1);
    p.SetSymbolNumber(12);
    p.ApplyFilter(kSimpleFilter);
    EXPECT_EQ(p.Table().Cell(p.Table().FindColumn("Symbol"), 1), "12");
}

TEST(ImportProcessor, FilterChoicesListFilterEntriesInDatabaseOrder) {
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/filters.kvlgds");
    auto add = [&](const std::string& name, int tag, const std::string& text) {
        TMemoryStream bytes;
        bytes.Data.assign(text.begin(), text.end());
        TEntryFields fields;
        fields.Tag = tag;
        TBlobHeader header;
        header.Clear();
        db.AddBlobFromStream(name, bytes, fields, header);
    };
    add("photo", btPhoto, "x");
    add("Waypoints", btImportFilter, "pos(1)");
    add("track", btPositionData, "y");
    add("CSV", btImportFilter, kSimpleFilter);
    const std::vector<TFilterChoice> choices = ImportFilterChoices(db);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].Caption, "[000002] Waypoints");
    EXPECT_EQ(choices[1].Caption, "[000004] CSV");
    EXPECT_EQ(choices[1].Entry, 4);
    EXPECT_EQ(ReadImportFilterText(db, choices[0].Entry), std::optional<std::string>("pos(1)"));

    TBabelfish2000 bf("Velmora");
    EXPECT_EQ(SymbolColumnHeaders(bf).size(), 4u);
}

}  // namespace
