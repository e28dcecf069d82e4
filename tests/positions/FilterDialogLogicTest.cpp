// What the filter dialogs rely on beneath the window: the simple filter's
// preview of a sample line, saving filter texts as entries, the proposed
// script name, and the script template shipped in data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentKinds.h"
#include "ImportFilter.h"
#include "ImportFilterEntry.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "MemFileSystem.h"
#include "SimpleFilterPreview.h"
#include "TExtractor.h"

namespace velmora {
namespace {

// Fields are split at commas. Columns maps latitude, longitude, altitude, date, time and text, in
// that order, to field numbers, where 0 means unused. This helper maps them to fields 1 to 6.
TSimpleFilter CsvFilter() {
    TSimpleFilter f;
    f.Separator = ",";
    f.Columns = {1, 2, 3, 4, 5, 6};
    f.DateFmt = "yyyy-MM-dd";
    f.TimeFmt = "H:m:s";
    return f;
}

// --- preview

TEST(SimpleFilterPreview, ShowsFieldsWithTheirPlaceAndTheColumnsTheyFeed) {
    TSimpleFilter f = CsvFilter();
    f.Columns = {2, 1, 0, 0, 0, 2};  // field 2 feeds latitude and the text
    const std::string line = "11.5,48.25,,x";
    const TSimpleFilterPreview p = PreviewSimpleFilter(f, line);
    ASSERT_EQ(p.Fields.size(), 4u);
    // Begin is the 0-based byte offset of each field. In "11.5,48.25,,x" the empty third field
    // starts at 11, right after the comma at 10.
    const std::vector<size_t> begins{0, 5, 11, 12};
    for (size_t i = 0; i < p.Fields.size(); ++i) {
        EXPECT_EQ(p.Fields[i].Number, int(i) + 1);
        EXPECT_EQ(p.Fields[i].Begin, begins[i]) << "field " << i + 1;
        EXPECT_EQ(line.substr(p.Fields[i].Begin, p.Fields[i].Text.size()), p.Fields[i].Text);
    }
    EXPECT_EQ(p.Fields[0].Feeds, std::vector<TSimpleColumn>{scLongitude});
    EXPECT_EQ(p.Fields[1].Feeds, (std::vector<TSimpleColumn>{scLatitude, scText}));
    EXPECT_TRUE(p.Fields[2].Feeds.empty());
}

// With "--" as separator, "a---b" splits at the first "--", so the second field is "-b". An empty
// separator gives the whole line as one field. Equal texts such as the three x still keep their
// own offsets.
TEST(SimpleFilterPreview, FieldPlacesFollowEverySeparatorKind) {
    struct TCase {
        const char* separator;
        std::string line;
        std::vector<size_t> begins;
        std::vector<std::string> texts;
    } cases[] = {
        {"--", "a---b", {0, 3}, {"a", "-b"}},           // a field may start like the separator
        {"\\#9", "1\t\t2", {0, 2, 3}, {"1", "", "2"}},  // empty field between tabs
        {"\\#129", "  a  b\tc ", {2, 5, 7}, {"a", "b", "c"}},
        {"\\#130", " N 48 1  E 11\t5", {1, 9, 14}, {"N 48 1", "E 11", "5"}},
        {"", "whole line", {0}, {"whole line"}},
        {";", "x;x;x", {0, 2, 4}, {"x", "x", "x"}},  // equal texts keep their own places
    };
    for (const TCase& c : cases) {
        TSimpleFilter f;
        f.Separator = c.separator;
        const TSimpleFilterPreview p = PreviewSimpleFilter(f, c.line);
        std::vector<size_t> begins;
        std::vector<std::string> texts;
        for (const TPreviewField& field : p.Fields)
            begins.push_back(field.Begin), texts.push_back(field.Text);
        EXPECT_EQ(begins, c.begins) << c.separator << " on " << c.line;
        EXPECT_EQ(texts, c.texts) << c.separator << " on " << c.line;
    }
}

// The angle 48°8'13.75"N is 48 + 8/60 + 13.75/3600 = 48.1371528, shown as "48.137153". 1000 feet
// are 304.8 m, shown as 305. The date and time fields 4 and 5 merge into one value. The text keeps
// its leading blank.
TEST(SimpleFilterPreview, ConvertsEachValueAsTheImportDoes) {
    TSimpleFilter f = CsvFilter();
    f.Conversion = acFeetToMetres;
    const std::string line = "48°8'13.75\"N,11.575382E,1000,2023-07-16,10:03:00, Town hall";
    const TSimpleFilterPreview p = PreviewSimpleFilter(f, line);
    ASSERT_EQ(p.Values.size(), 5u);
    std::vector<std::string> headers, values;
    for (const TPreviewValue& v : p.Values) {
        headers.push_back(v.Header);
        values.push_back(v.Value);
        EXPECT_EQ(v.Problem, ppNone) << v.Header;
    }
    EXPECT_EQ(headers, SimpleFilterHeaders(f));
    EXPECT_EQ(values, (std::vector<std::string>{"48.137153", "11.575382", "305", "2023-07-16 10:03:00",
                                                " Town hall"}));
    EXPECT_EQ(p.Values[3].FieldNumbers, (std::vector<int>{4, 5}));
    EXPECT_TRUE(p.Valid);
    // The import takes the same values.
    const TSimpleLineResult r = ApplySimpleFilterToLine(f, line);
    EXPECT_EQ(r.Values, values);
}

// ProblemField is 0 when a value has no problem. In the third case, fields 3, 7 and 9 are named by
// a line that has only two fields, and each of them is reported. Every value in use is reported,
// so a dialog can show all the problems at once.
TEST(SimpleFilterPreview, NamesEveryProblemNotJustTheFirst) {
    struct TCase {
        std::string line;
        std::array<int, 6> columns;
        std::vector<TPreviewProblem> problems;  // per value in use
        std::vector<int> fields;                // the field each problem names
    } cases[] = {
        {"north,11.5,abc,2023-02-30,25:00:00",
         {1, 2, 3, 4, 5, 0},
         {ppNoAngle, ppNone, ppNoNumber, ppNoDate},
         {1, 0, 3, 4}},
        {"48.1,11.5,0,2023-07-16,25:99:00",
         {1, 2, 3, 4, 5, 0},
         {ppNone, ppNone, ppNone, ppNoTime},
         {0, 0, 0, 5}},
        {"48.1,11.5",
         {1, 2, 3, 0, 7, 9},
         {ppNone, ppNone, ppFieldMissing, ppFieldMissing, ppFieldMissing},
         {0, 0, 3, 7, 9}},
        {"10:03:00", {0, 0, 0, 0, 1, 0}, {ppNone}, {0}},  // time alone: on 1899-12-30
    };
    for (const TCase& c : cases) {
        TSimpleFilter f = CsvFilter();
        f.Columns = c.columns;
        const TSimpleFilterPreview p = PreviewSimpleFilter(f, c.line);
        std::vector<TPreviewProblem> problems;
        std::vector<int> fields;
        for (const TPreviewValue& v : p.Values) {
            problems.push_back(v.Problem);
            fields.push_back(v.ProblemField);
            // A value is empty exactly when it has a problem.
            EXPECT_EQ(v.Problem == ppNone, !v.Value.empty()) << c.line << " " << v.Header;
        }
        EXPECT_EQ(problems, c.problems) << c.line;
        EXPECT_EQ(fields, c.fields) << c.line;
        EXPECT_EQ(p.Valid, ApplySimpleFilterToLine(f, c.line).Valid) << c.line;
    }
    // A time with no date column is placed on day 0, 1899-12-30.
    TSimpleFilter f = CsvFilter();
    f.Columns = {0, 0, 0, 0, 1, 0};
    EXPECT_EQ(PreviewSimpleFilter(f, "10:03:00").Values[0].Value, "1899-12-30 10:03:00");
}

// "^TRK" matches "trk 1" even though the letter case differs. "a**" is not a valid pattern, so
// Error is set and Matches stays false. An empty trigger is neither Set nor matching.
TEST(SimpleFilterPreview, TellsWhetherTriggersFindTheLineOrAreNoPattern) {
    TSimpleFilter f;
    f.StartTrig = "^TRK";
    f.StopTrig = "a**";
    const TSimpleFilterPreview p = PreviewSimpleFilter(f, "trk 1");
    EXPECT_TRUE(p.StartTrigger.Set);
    EXPECT_TRUE(p.StartTrigger.Matches) << "letter case is ignored";
    EXPECT_TRUE(p.StartTrigger.Error.empty());
    EXPECT_FALSE(p.StopTrigger.Matches);
    EXPECT_FALSE(p.StopTrigger.Error.empty());
    f.StopTrig.clear();
    EXPECT_FALSE(PreviewSimpleFilter(f, "x").StopTrigger.Set);
    EXPECT_FALSE(PreviewSimpleFilter(f, "x").StartTrigger.Matches);
}

// --- entries

class FilterEntries : public ::testing::Test {
protected:
    FilterEntries() { db.SetDBName("/db/filters"); }
    // Stores text as a blob entry with Tag set to kind, and returns the new entry's number.
    int Add(const std::string& name, int kind, const std::string& text) {
        TMemoryStream s;
        s.Data.assign(text.begin(), text.end());
        TEntryFields fields;
        fields.Tag = kind;
        return db.AddBlobFromStream(name, s, fields, TBlobHeader{});
    }
    // fs is declared before db, so it is constructed first and is ready when db receives it.
    TMemFileSystem fs;
    TGeoDB db{"GeoDB1", fs};
};

// A photo named "Track CSV" exists first. Saving a filter under that name adds a new entry and
// leaves the photo's bytes untouched. A second save under the same name replaces the filter entry,
// so the count stays at 2 and the new source path is kept in the blob header. A 70-character name
// is cut to 59, and the cut name finds that entry again. An empty name throws.
TEST_F(FilterEntries, SavingReplacesAFilterOfThatNameButNeverAnotherKind) {
    const int photo = Add("Track CSV", btPhoto, "jpeg bytes");
    const TFilterSaved first = SaveImportFilterEntry(db, "Track CSV", "pos(1)", "", 45000.5);
    EXPECT_FALSE(first.Replaced) << "a photo of the same name is no filter";
    EXPECT_NE(first.Entry, photo);
    EXPECT_EQ(*ReadImportFilterText(db, photo), "jpeg bytes");

    const TFilterSaved second = SaveImportFilterEntry(db, "Track CSV", "pos(2)", "/home/u/f.vlmipf", 45001);
    EXPECT_TRUE(second.Replaced);
    EXPECT_EQ(second.Entry, first.Entry);
    EXPECT_EQ(db.NumEntries(), 2);
    EXPECT_EQ(*ReadImportFilterText(db, second.Entry), "pos(2)");
    const TGeoDBEntry e = db.GetEntry(second.Entry);
    EXPECT_EQ(e.Tag, btImportFilter);
    EXPECT_EQ(e.ItemType, itBLOB);
    EXPECT_DOUBLE_EQ(e.DateTime, 45001);
    TMemoryStream s;
    TBlobHeader header;
    ASSERT_TRUE(db.RetrieveBLOB(second.Entry, s, header));
    EXPECT_EQ(header.SourcePath(), "/home/u/f.vlmipf");

    const std::string longName(70, 'n');
    const TFilterSaved cut = SaveImportFilterEntry(db, longName, "a", "", 1);
    EXPECT_EQ(db.GetEntry(cut.Entry).Name.size(), 59u);
    EXPECT_TRUE(SaveImportFilterEntry(db, longName, "b", "", 1).Replaced)
        << "the cut name finds the entry again";
    EXPECT_THROW(SaveImportFilterEntry(db, "", "x", "", 1), std::invalid_argument);
}

TEST(ScriptFilterName, IsProposedWithTheTime) {
    // Day fraction 0.41875 × 86400 = 36180 s, which is 10:03:00. Day 45123 is 2023-07-16.
    EXPECT_EQ(ScriptFilterProposedName(45123.41875), "Data Import Script (2023-07-16 10:03:00)");
}

// --- the template

TEST(ScriptTemplate, RunsAndReadsItsExampleLine) {
    // VELMORA_SOURCE_DIR must name the source tree. The template must not be taken for
    // simple-filter text, and it must run to the end on its own example line.
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "importscript_template.txt",
                     std::ios::binary);
    ASSERT_TRUE(in) << "data/importscript_template.txt is missing";
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(IsSimpleFilterText(text.str()));

    TExtractor x;
    x.SetCommands(text.str());
    x.SetSourceString("Harbour,54.323300,10.139400,12,2024-05-01 09:30:00");
    EXPECT_TRUE(x.Run());

    // The header line, a line with an empty name, and one with latitude 95 must all come out
    // invalid. The first line gives its values with trailing zeros dropped, such as 54.3233.
    const TFilterTable t = ApplyImportFilter(
        text.str(), {"Harbour,54.323300,10.139400,12,2024-05-01 09:30:00", "name,lat,long,alt,date",
                     ",1,2,3,2024-05-01 09:30:00", "Pier,95,10,0,2024-05-01 09:30:00"});
    ASSERT_EQ(t.Rows.size(), 4u);
    EXPECT_EQ(t.Invalid, (std::vector<bool>{false, true, true, true}));
    const std::vector<std::string> expected{"Harbour", "54.3233", "10.1394", "12", "2024-05-01 09:30:00"};
    for (size_t i = 0; i < expected.size(); ++i) {
        const char* header[] = {"Name", "Latitude", "Longitude", "Altitude", "Date"};
        // Column gives the index of a header, or a negative number when the header is absent.
        const int column = t.Column(header[i]);
        ASSERT_GE(column, 0) << header[i];
        EXPECT_EQ(t.Rows[0][size_t(column)], expected[i]) << header[i];
    }
}

}  // namespace
}  // namespace velmora
