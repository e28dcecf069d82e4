// Landmark sets as position data: the stored grid and the landmarks read
// back through the column heads of the language in use, symbol numbers clamped to one
// byte, sets copied from another database, and the comma-separated point
// tables of velmora-cli.
#include <cmath>

#include "AdminFixture.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "LandmarkCsv.h"
#include "ImportProcessor.h"
#include "LandmarkSets.h"
#include "OleDate.h"

namespace velmora::test {
namespace {

TEST_F(AdminTest, LandmarkSetSavesSevenColumnsAndReadsBack) {
    MakeDatabase(dbs / "set", {});
    ASSERT_TRUE(admin->OpenFile(dbs / "set.kvlgds"));
    TSymbolRepository symbols;
    // Symbol 3 gets the spade element so that the read-back below can show the element is looked
    // up again from the symbol number alone.
    symbols.SetNumEntries(3);
    TLMSymbol spade;
    spade.Element = seSpade;
    symbols.SetSymbol(3, spade);
    const double when = EncodeOleDate({2024, 5, 1, 10, 0, 5});
    // The first landmark carries every field, and the second has altitude 0 and time 0. Row 1
    // below shows how cells are written: 47.1234567 is cut to six decimals as "47.123457", 412.6
    // is rounded to "413", and the first column holds the row number as "00001".
    const std::vector<TLandMark> set = {MakeLandmark(47.1234567, 8.5, 412.6, 3, "Top", when, symbols),
                                        MakeLandmark(-33.9, 151.2, 0, 1, "Harbour", 0, symbols)};
    const TPosDataSaved saved = SaveLandmarkSet(db, "Walk", set, bf, 45000);
    const auto table = LoadPosDataEntry(db, saved.Entry);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Identifier, "mmd_posdata");
    std::vector<std::string> row1, heads;
    for (int c = 1; c <= table->ColCount(); ++c) heads.push_back(table->Header(c)), row1.push_back(table->Cell(c, 1));
    EXPECT_EQ(heads, (std::vector<std::string>{"###", "Name", "Latitude", "Longitude", "Altitude", "Time", "Symbol"}));
    EXPECT_EQ(row1, (std::vector<std::string>{"00001", "Top", "47.123457", "8.500000", "413", "2024-05-01 10:00:05", "3"}));
    EXPECT_EQ(table->Cell(6, 2), "") << "no time, no cell";
    // The entry's area is taken from the set: -33.9 is the smaller of the two latitudes and 151.2
    // the larger of the two longitudes.
    const TGeoDBEntry e = db.GetEntry(saved.Entry);
    EXPECT_EQ(e.Tag, btPositionData);
    EXPECT_FLOAT_EQ(e.LowLat, -33.9f);
    EXPECT_FLOAT_EQ(e.HighLong, 151.2f);

    // Reading the saved grid back gives altitude 413, not 412.6, because only the rounded cell was
    // stored. The spade comes from looking up SymbolNr 3 in the repository, and the empty time
    // cell reads as 0.
    const std::vector<TLandMark> back = LandmarksFromTable(*table, bf, symbols);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Name, "Top");
    EXPECT_EQ(back[0].SymbolNr, 3);
    EXPECT_EQ(back[0].Element, seSpade);
    EXPECT_NEAR(back[0].TimeStamp, when, 1e-6);
    EXPECT_DOUBLE_EQ(back[0].Altitude, 413);
    EXPECT_DOUBLE_EQ(back[1].TimeStamp, 0);

    // Saving again under the same name replaces the entry; an empty set
    // stores a grid without rows and claims no area.
    const TPosDataSaved empty = SaveLandmarkSet(db, "walk", {}, bf, 45001);
    // The name "walk" finds the entry saved as "Walk", so the lookup ignores case. The entry
    // number stays the same and Replaced is set.
    EXPECT_EQ(empty.Entry, saved.Entry);
    EXPECT_TRUE(empty.Replaced);
    EXPECT_EQ(LoadPosDataEntry(db, saved.Entry)->RowCount(), 0);
    // Both latitude bounds are 0 after the empty save, so the area from the two earlier landmarks
    // is not kept.
    EXPECT_FLOAT_EQ(db.GetEntry(saved.Entry).LowLat, 0.0f);
    EXPECT_FLOAT_EQ(db.GetEntry(saved.Entry).HighLat, 0.0f);
}

// None of these heads is the saved wording ("Lat.", "Elevation", "Date/Time" and so on), yet each
// column reaches its field. Reading therefore depends on the head text, not on the column order.
TEST_F(AdminTest, LandmarksFromAnyTableTakeColumnsByTheirHeads) {
    TPosDataTable table;
    for (const char* head : {"Sym", "Lat.", "Lon", "Elevation", "Description", "Date/Time"}) table.AddColumn(head);
    const std::vector<std::vector<std::string>> rows = {
        {"256", "46.5", "7.25", "1200.5", "Pass", "2020-07-01 08:00:00"},  // symbol beyond one byte
        {"0", "x", "", "", "", "yesterday"},                                // nothing reads
        {"17.6", "1", "2", "3", "a name longer than fifteen", ""},
    };
    for (const auto& cells : rows) {
        const int row = table.AddRow();
        for (size_t c = 0; c < cells.size(); ++c) table.SetCell(static_cast<int>(c) + 1, row, cells[c]);
    }
    // An empty repository is passed; the checks concern only the numbers, the name and the time.
    const std::vector<TLandMark> m = LandmarksFromTable(table, bf, TSymbolRepository());
    ASSERT_EQ(m.size(), 3u);
    // 256 does not fit one byte and is clamped to 255.
    EXPECT_EQ(m[0].SymbolNr, 255);
    EXPECT_DOUBLE_EQ(m[0].Latitude, 46.5);
    EXPECT_DOUBLE_EQ(m[0].Longitude, 7.25);
    EXPECT_DOUBLE_EQ(m[0].Altitude, 1200.5);
    EXPECT_EQ(m[0].Name, "Pass");
    // 2020-07-01 08:00 is OLE day about 44013.33, well above 40000, so this check only shows that
    // the date cell was parsed.
    EXPECT_GT(m[0].TimeStamp, 40000);
    // Row 2 is still returned: symbol 0 comes back as 1, the unreadable "x" latitude as 0 and
    // "yesterday" as time 0. Bad cells fall back to defaults rather than dropping the row.
    EXPECT_EQ(m[1].SymbolNr, 1);
    EXPECT_DOUBLE_EQ(m[1].Latitude, 0);
    EXPECT_DOUBLE_EQ(m[1].TimeStamp, 0);
    // 17.6 rounds to 18, and the name is cut to its first 15 characters.
    EXPECT_EQ(m[2].SymbolNr, 18);
    EXPECT_EQ(m[2].Name, "a name longer t");
}

TEST_F(AdminTest, LandmarkSetsFromAnotherDatabaseKeepTheirFields) {
    MakeDatabase(dbs / "home", {});
    MakeDatabase(dbs / "trip", {{"beach.jpg", btPhoto}, {"Walk", btPositionData}});
    {
        TGeoDB trip("Trip");
        trip.SetDBName(dbs / "trip");
        TGeoDBEntry walk = trip.GetEntry(2);
        walk.LowLat = 47.25f;
        walk.HighLat = 48.0f;
        walk.StateFlags = 5;
        walk.Altitude = 300;
        trip.UpdateEntryRecord(2, walk);
    }
    ASSERT_TRUE(admin->OpenFile(dbs / "home.kvlgds"));
    prompt.AnswerOpenFiles({dbs / "trip.kvlgds"});
    select.Selections.push_back({2});
    const std::vector<int> copied = admin->LandmarksFromOtherDatabase();
    ASSERT_EQ(copied.size(), 1u);
    ASSERT_EQ(select.Asked.size(), 1u);
    EXPECT_EQ(select.Asked[0].TypeMask, KindBit(btPositionData));
    EXPECT_TRUE(select.Asked[0].Multiple);
    const TGeoDBEntry e = db.GetEntry(copied[0]);
    EXPECT_EQ(e.Name, "Walk");
    EXPECT_EQ(e.Tag, btPositionData);
    EXPECT_EQ(e.StateFlags, 5u);
    EXPECT_FLOAT_EQ(e.Altitude, 300.0f);
    EXPECT_FLOAT_EQ(e.HighLat, 48.0f);
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find("trip.kvlgds"), std::string::npos);

    // A database without position data says so and asks nothing.
    MakeDatabase(dbs / "photos", {{"beach.jpg", btPhoto}});
    prompt.AnswerOpenFiles({dbs / "photos.kvlgds"});
    select.Asked.clear();
    EXPECT_TRUE(admin->LandmarksFromOtherDatabase().empty());
    EXPECT_TRUE(select.Asked.empty());
}

// Each case gives the text, the number of points read and the start of the error message. Headers
// are recognised in any order and case ("LAT"), and a header without a longitude is an error. CRLF
// endings and blank lines are accepted, and a quoted name may hold a comma.
TEST(LandmarkCsv, LegalAndIllegalTables) {
    struct TCase {
        const char* text;
        size_t points;
        const char* error;  // start of the message; "" for none
    };
    const TCase cases[] = {
        {"lat,lon,name,time\n47.1,8.5,Top,2024-05-01 10:00:00\n", 1, ""},
        {"47.1,8.5\r\n-33.9,151.2,\"Harbour, north\"\r\n\r\n", 2, ""},
        {"name,longitude,LAT\nA,8,47\n", 1, ""},
        {"", 0, ""},
        {"47.1\n", 0, "line 1: latitude and longitude"},
        {"1,2\n95,8\n", 1, "line 2: the position lies outside"},
        {"47,8,a,yesterday\n", 0, "line 1: the time"},
        {"47,8,a,2023-02-29 10:00:00\n", 0, "line 1: the time"},
        {"lat,name\n1,a\n", 0, "line 1: the header"},
        {"nan,8\n", 0, "line 1: latitude and longitude"},
        {"47,8 x\n", 0, "line 1: latitude and longitude"},
    };
    for (const TCase& c : cases) {
        const TCsvPoints read = ReadCsvPoints(c.text);
        EXPECT_EQ(read.Points.size(), c.points) << c.text;
        // Only the message's prefix is compared, and the empty prefix matches any message. The
        // next check therefore demands no error at all where none is expected.
        EXPECT_EQ(read.Error.substr(0, std::string(c.error).size()), c.error) << c.text;
        if (*c.error == '\0') {
            EXPECT_TRUE(read.Error.empty()) << read.Error;
        }
    }
    // A doubled quote inside a quoted field yields one quote mark. The time may use "T" between
    // date and time as well as a space.
    const TCsvPoints quoted = ReadCsvPoints("47.1,8.5,\"say \"\"hi\"\", twice\",2024-05-01T10:00:00\n");
    ASSERT_EQ(quoted.Points.size(), 1u);
    EXPECT_EQ(quoted.Points[0].Name, "say \"hi\", twice");
    EXPECT_NEAR(quoted.Points[0].Time, EncodeOleDate({2024, 5, 1, 10, 0, 0}), 1e-9);
}

}  // namespace
}  // namespace velmora::test
