/*
 * Checks the stored text of position tables: byte-exact writing, reading back, tolerant reading of
 * older or irregular files, refusal of oversized counts, dropping of invalid rows, and header
 * lookup through loaded translations. SampleTable and ExpectSameTable are shared by the writing
 * and round-trip tests. Cells are addressed as (column, row), and both counts start at 1, while
 * column 0 also holds cells.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "PosDataTable.h"
#include "TBabelfish2000.h"

using namespace velmora;

namespace {

// Cells in a check-box column start with '1' for ticked or '0' for not ticked. The writer turns
// that first character into a checked attribute and drops it, as the expected text below shows.
// Cell (0, 1) is never set and does not appear in the written form.
TPosDataTable SampleTable() {
    TPosDataTable t;
    t.CommonHeader = "a <b> \xC3\xA4";  // "ä"
    t.AddColumn("Latitude");
    t.AddColumn("Name");
    t.AddColumn("Done");
    t.ColumnFormats[1] = "0.000000";
    t.CheckBoxColumns.insert(3);
    t.AddRow();
    t.SetCell(1, 1, "48.117300");
    t.SetCell(2, 1, "x < y");
    t.SetCell(3, 1, "1yes");  // ticked
    t.AddRow();
    t.SetCell(0, 2, "zero");
    t.SetCell(3, 2, "0no");  // not ticked
    return t;
}

// Compares every stored field. Headers are compared from column 1, and cells from column 0 to
// ColCount, for every row.
void ExpectSameTable(const TPosDataTable& a, const TPosDataTable& b) {
    EXPECT_EQ(a.Identifier, b.Identifier);
    EXPECT_EQ(a.Comment, b.Comment);
    EXPECT_EQ(a.CommonHeader, b.CommonHeader);
    EXPECT_EQ(a.ColumnFormats, b.ColumnFormats);
    EXPECT_EQ(a.CheckBoxColumns, b.CheckBoxColumns);
    ASSERT_EQ(a.ColCount(), b.ColCount());
    ASSERT_EQ(a.RowCount(), b.RowCount());
    for (int c = 1; c <= a.ColCount(); ++c) EXPECT_EQ(a.Header(c), b.Header(c)) << "column " << c;
    for (int r = 1; r <= a.RowCount(); ++r)
        for (int c = 0; c <= a.ColCount(); ++c) EXPECT_EQ(a.Cell(c, r), b.Cell(c, r)) << c << "," << r;
}

// Lines end in CRLF. The common header escapes '<' and '>' and writes non-ASCII text as decimal
// character references (ä gives &#228;), yet the cell text "x < y" is written unescaped. Only
// cells that were set are written.
TEST(PosDataTable, WriterProducesTheStoredFormByteForByte) {
    const std::string expected =
        "<?xml version=\"1.0\"?>\r\n"
        "\r\n"
        "<!-- TRLData / KVL Component Suite -->\r\n"
        "<replist sig=\"KVLCSuite\" vers=\"900\" id=\"mmd_posdata\">\r\n"
        "<comment></comment>\r\n"
        "<numcols>3</numcols>\r\n"
        "<numrows>2</numrows>\r\n"
        "<commonheader>a &lt;b&gt; &#228;</commonheader>\r\n"
        "<colname ix=\"1\">Latitude</colname>\r\n"
        "<colname ix=\"2\">Name</colname>\r\n"
        "<colname ix=\"3\">Done</colname>\r\n"
        "<columnformat ix=\"1\">0.000000</columnformat>\r\n"
        "<checkedcolumn ix=\"3\" />\r\n"
        "<cell ix=\"1\" iy=\"1\">48.117300</cell>\r\n"
        "<cell ix=\"2\" iy=\"1\">x < y</cell>\r\n"
        "<cell ix=\"3\" iy=\"1\" checked=\"\">yes</cell>\r\n"
        "<cell ix=\"0\" iy=\"2\">zero</cell>\r\n"
        "<cell ix=\"3\" iy=\"2\">no</cell>\r\n"
        "</replist>\r\n";
    EXPECT_EQ(WritePosDataTable(SampleTable()), expected);
}

// A table with no columns or rows still writes the header lines, with zero counts and an empty
// comment and common header.
TEST(PosDataTable, EmptyTableHasHeaderLinesOnly) {
    TPosDataTable t;
    EXPECT_EQ(WritePosDataTable(t),
              "<?xml version=\"1.0\"?>\r\n\r\n<!-- TRLData / KVL Component Suite -->\r\n"
              "<replist sig=\"KVLCSuite\" vers=\"900\" id=\"mmd_posdata\">\r\n<comment></comment>\r\n"
              "<numcols>0</numcols>\r\n<numrows>0</numrows>\r\n<commonheader></commonheader>\r\n"
              "</replist>\r\n");
}

// The second table tests hard content: a character beyond U+FFFF, text that looks like cell
// markup, CRLF inside a cell, a header with angle brackets, and an empty row 2. Row 2 has no cell
// line, so its place must come back from the row count.
TEST(PosDataTable, ReadsBackWhatItWrites) {
    TPosDataTable tricky;
    tricky.Identifier = "landmarks";
    tricky.Comment = "made by hand";
    tricky.CommonHeader = "\xE2\x82\xAC 5 & <more> \xF0\x9F\x98\x80";  // "€", an emoji
    tricky.AddColumn("Name");
    tricky.AddColumn("Text");
    tricky.AddRow();
    tricky.SetCell(1, 1, "M\xC3\xBCnchen");
    tricky.SetCell(2, 1, "holds </cell> and <cell ix=\"9\" iy=\"9\">");
    tricky.AddRow();  // an empty row keeps its place
    tricky.AddRow();
    tricky.SetCell(2, 3, "two\r\nlines");
    tricky.SetHeader(2, "a <b>");

    for (const TPosDataTable& t : {SampleTable(), tricky}) {
        TPosDataTable back;
        std::string error;
        ASSERT_TRUE(ReadPosDataTable(WritePosDataTable(t), back, &error)) << error;
        ExpectSameTable(t, back);
    }
}

// The element name matches in any case, and text before the replist element, unknown elements, a
// non-numeric index and anything after the closing tag are all ignored. The column count widens to
// 2 from the stray cell, and the row count widens to 3 even though numrows says 1. The byte E4 is
// not valid UTF-8, so it is read as Windows-1252 and stored as UTF-8 ä. &#128; maps the same way,
// while &amp; is kept unchanged.
TEST(PosDataTable, ReaderFindsElementsByNameAndWidensForStrayCells) {
    const std::string text =
        "junk before\n"
        "<REPLIST sig=\"KVLCSuite\" id=\"other\">\n"
        "  <cell ix=\"2\" iy=\"3\">late</cell>\n"
        "<numrows>1</numrows>\n"
        "<unknown>skipped</unknown>\n"
        "<colname ix=\"1\">Latitude</colname>\n"
        "<cell ix=\"1\" iy=\"1\">\xE4</cell>\n"  // Windows-1252 "ä" from an older file
        "<commonheader>&#128; &#252; &amp;</commonheader>\n"
        "<cell ix=\"x\" iy=\"1\">bad index</cell>\n"
        "</replist>\n"
        "<cell ix=\"1\" iy=\"1\">after the end</cell>\n";
    TPosDataTable t;
    ASSERT_TRUE(ReadPosDataTable(text, t));
    EXPECT_EQ(t.Identifier, "other");
    EXPECT_EQ(t.ColCount(), 2);
    EXPECT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.Cell(2, 3), "late");
    EXPECT_EQ(t.Cell(1, 1), "\xC3\xA4");
    EXPECT_EQ(t.Header(1), "Latitude");
    EXPECT_EQ(t.CommonHeader, "\xE2\x82\xAC \xC3\xBC &amp;");  // old references to 1252 bytes map too
}

// Each bad text must fail and must also fill the error string. The first case has a replist line
// without the sig attribute.
TEST(PosDataTable, ReaderRefusesMissingReplistAndHugeCounts) {
    const std::pair<const char*, std::string> cases[] = {
        {"no replist line", "<?xml version=\"1.0\"?>\r\n<replist id=\"mmd_posdata\">\r\n</replist>\r\n"},
        {"rows beyond reason", "<replist sig=\"KVLCSuite\">\n<numcols>6</numcols>\n<numrows>999999999</numrows>\n"},
        {"columns beyond limit", "<replist sig=\"KVLCSuite\">\n<numcols>100000</numcols>\n"},
        {"cell far away", "<replist sig=\"KVLCSuite\">\n<cell ix=\"4000\" iy=\"99999999\">x</cell>\n"},
        // Long unrelated text does not pay for empty rows: they would not
        // survive writing and reading the table again.
        {"rows paid for by junk",
         "<replist sig=\"KVLCSuite\">\n<numcols>3</numcols>\n<numrows>30000</numrows>\n" + std::string(2000, 'j')},
    };
    for (const auto& [what, text] : cases) {
        TPosDataTable t;
        std::string error;
        EXPECT_FALSE(ReadPosDataTable(text, t, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    // Detection needs a replist line whose sig attribute is KVLCSuite in any case. The second text
    // fails because its sig is "KVL", even though the word appears on a later line.
    EXPECT_TRUE(IsPosDataText("x\r\n<replist sig=\"kvlcSUITE\" id=\"anything\">\r\n"));
    EXPECT_FALSE(IsPosDataText("<replist sig=\"KVL\">\n<kvlcsuite>\n"));
}

// AddRow returns the new row's number. DropInvalidRows returns how many rows it removed and
// renumbers the rest in their old order.
TEST(PosDataTable, DropInvalidRowsKeepsOrderOfTheOthers) {
    TPosDataTable t;
    t.AddColumn("###");
    for (const char* n : {"1", "2", "3", "4"}) t.SetCell(1, t.AddRow(), n);
    t.SetRowInvalid(1, true);
    t.SetRowInvalid(3, true);
    EXPECT_EQ(t.DropInvalidRows(), 2);
    ASSERT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Cell(1, 1), "2");
    EXPECT_EQ(t.Cell(1, 2), "4");
}

// The data folder lies three levels above this source file. If the file is missing, the stream
// reads nothing and the result is empty, so the lookups below find no translated headers.
std::string ShippedLanguageFile(const char* name) {
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / "data" / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Column numbers are 1-based, and -1 means no header matched. Besides Latitude and Longitude, the
// shipped files must map Height or Altitude to the height column and Time or Date to the date
// column, wherever those columns stand.
TEST(PosDataColumns, ShippedLanguagesRecogniseTheImportersHeaders) {
    for (const char* file : {"velmora.language.english", "velmora.language.deutsch"}) {
        SCOPED_TRACE(file);
        TBabelfish2000 bf("velmora");
        bf.LoadTranslations(ShippedLanguageFile(file));
        // NMEA import.
        TPosDataTable nmea;
        for (const char* h : {"###", "Latitude", "Longitude", "Height", "Time", "Symbol"}) nmea.AddColumn(h);
        const TPosDataColumns a = FindPosDataColumns(nmea, bf);
        EXPECT_EQ(a.Lat, 2);
        EXPECT_EQ(a.Long, 3);
        EXPECT_EQ(a.Height, 4);
        EXPECT_EQ(a.Date, 5);
        EXPECT_EQ(a.Symbol, 6);
        EXPECT_EQ(a.Name, -1);
        // Simple filters.
        TPosDataTable text;
        for (const char* h : {"###", "Name", "Symbol", "Date", "Altitude", "Longitude", "Latitude"})
            text.AddColumn(h);
        const TPosDataColumns b = FindPosDataColumns(text, bf);
        EXPECT_EQ(b.Lat, 7);
        EXPECT_EQ(b.Long, 6);
        EXPECT_EQ(b.Height, 5);
        EXPECT_EQ(b.Date, 4);
        EXPECT_EQ(b.Symbol, 3);
        EXPECT_EQ(b.Name, 2);
    }
}

// The translations use the form [$KEY$]=text|$$. Keys ending in 1 are tried before keys ending in
// 2, so Breite in column 2 beats Lat in column 1. Height keys are not translated here, so they
// match no header.
TEST(PosDataColumns, KeysAreTriedInOrderOneToFour) {
    TBabelfish2000 bf("velmora");
    bf.LoadTranslations("[$COLLAT1$]=Breite|$$[$COLLAT2$]=Lat|$$[$COLLONG3$]=Lon|$$");
    TPosDataTable t;
    t.AddColumn("Lat");
    t.AddColumn("Breite");
    t.AddColumn("Lon");
    t.AddColumn("latitude");
    const TPosDataColumns c = FindPosDataColumns(t, bf);
    EXPECT_EQ(c.Lat, 2);  // key 1 wins over key 2 whatever the column order
    EXPECT_EQ(c.Long, 3);
    EXPECT_EQ(c.Height, -1);  // untranslated keys match no header
}

}  // namespace
