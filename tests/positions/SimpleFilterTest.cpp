// Simple filters (text form, separators, angles, conversions, skip and
// triggers) and the shipped filter files on real waypoint and track files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentNames.h"
#include "ImportFilter.h"
#include "ScanAngle.h"
#include "SimpleFilter.h"
#include "TGrep.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

const fs::path kDataDir = fs::path(VELMORA_SOURCE_DIR) / "data";

// --- text form

TEST(SimpleFilterText, WritesTheTenLinesAndReadsThemBack) {
    TSimpleFilter f;
    f.Name = "Tabs, feet";
    f.Skip = 3;
    f.Separator = "\\#9";
    f.Columns = {2, 1, 5, 3, 4, 6};
    f.Conversion = acFeetToMetres;
    f.DateFmt = "d.M.yy";
    f.TimeFmt = "h:mt";
    f.StartTrig = "^begin";
    f.StopTrig = "end$";
    const std::string text = SimpleFilterToText(f);
    EXPECT_EQ(text,
              "# [Nicename=Tabs, feet]\r\n[#wizzard#] - DO NOT EDIT MANUALLY!\r\nSkip=3\r\nSeparator=\\#9\r\n"
              "Columns=2,1,5,3,4,6\r\nConversion=1\r\nDateFmt=d.M.yy\r\nTimeFmt=h:mt\r\nStartTrig=^begin\r\n"
              "StopTrig=end$\r\n");
    EXPECT_TRUE(IsSimpleFilterText(text));
    const TSimpleFilter back = SimpleFilterFromText(text);
    EXPECT_EQ(back.Name, f.Name);
    EXPECT_EQ(back.Skip, f.Skip);
    EXPECT_EQ(back.Separator, f.Separator);
    EXPECT_EQ(back.Columns, f.Columns);
    EXPECT_EQ(back.Conversion, f.Conversion);
    EXPECT_EQ(back.DateFmt, f.DateFmt);
    EXPECT_EQ(back.TimeFmt, f.TimeFmt);
    EXPECT_EQ(back.StartTrig, f.StartTrig);
    EXPECT_EQ(back.StopTrig, f.StopTrig);
}

TEST(SimpleFilterText, ReadingDecisions) {
    // A blank separator survives, a key inside a trigger sets nothing else,
    // bad numbers keep the defaults, column numbers beyond 20 mean none.
    const TSimpleFilter f = SimpleFilterFromText(
        "[#wizzard#]\nSeparator= \nStartTrig=Skip=5\nSkip=x\nColumns=1,21,-1,4\nConversion=7\nStopTrig=\n"
        "x # [Nicename=  Mine ] y");
    EXPECT_EQ(f.Separator, " ");
    EXPECT_EQ(f.StartTrig, "Skip=5");
    EXPECT_EQ(f.Skip, 0);
    EXPECT_EQ(f.Columns, (std::array<int, 6>{1, 0, 0, 4, 0, 0}));
    EXPECT_EQ(f.Conversion, acNone);
    EXPECT_EQ(f.Name, "Mine");
    EXPECT_EQ(f.DateFmt, "yyyy-MM-dd HH:mm:ss") << "default";
    EXPECT_EQ(f.TimeFmt, "H:m:s") << "default";
    EXPECT_EQ(SimpleFilterFromText("Separator=123456789").Separator, "12345678");
    EXPECT_FALSE(IsSimpleFilterText("pos(1)\n# [#wizard#]"));
}

TEST(SimpleFilterText, ShippedCsvFilterReads) {
    const std::string text = ReadFile(kDataDir / "importflt_csv_lat_long_alt_date_time.vlmipf");
    ASSERT_FALSE(text.empty());
    const TSimpleFilter f = SimpleFilterFromText(text);
    EXPECT_EQ(f.Name, "Comma separated lat, long, alt (m), yyyy-MM-dd, H:m:s");
    EXPECT_EQ(f.Separator, ",");
    EXPECT_EQ(f.Columns, (std::array<int, 6>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(f.DateFmt, "yyyy-MM-dd");
    EXPECT_EQ(f.TimeFmt, "H:m:s");
    EXPECT_EQ(SimpleFilterToText(f), text) << "the dialog writes the shipped file unchanged";
}

// --- separators

struct TSplitCase {
    const char* Separator;
    const char* Line;
    std::vector<std::string> Fields;
};

class Separators : public testing::TestWithParam<TSplitCase> {};

TEST_P(Separators, SplitLines) {
    const TSplitCase& c = GetParam();
    EXPECT_EQ(SplitFields(c.Line, DecodeSeparator(c.Separator)), c.Fields) << c.Separator << " | " << c.Line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Separators,
    testing::Values(TSplitCase{",", "a,b,,c", {"a", "b", "", "c"}}, TSplitCase{",", "", {""}},
                    TSplitCase{"::", "a::b:c", {"a", "b:c"}}, TSplitCase{"\\#9", "a\tb c", {"a", "b c"}},
                    TSplitCase{"\\#59", "a;b", {"a", "b"}},
                    TSplitCase{"\\#233",
                               "a\xC3\xA9"
                               "b",
                               {"a", "b"}},
                    TSplitCase{"\\#129", "a  b\tc", {"a", "b", "c"}},
                    TSplitCase{"\\#129", " \ta b \t", {"a", "b"}},
                    TSplitCase{"\\#130", "New York  12.5\t3", {"New York", "12.5", "3"}},
                    TSplitCase{"\\#130", "  a b \t c ", {"a b", "c"}}, TSplitCase{"", "a,b", {"a,b"}},
                    TSplitCase{"\\#", "a\\#b", {"a", "b"}}, TSplitCase{"\\#0", "a\\#0b", {"a", "b"}}));

// --- angles

struct TAngleCase {
    const char* Text;
    bool Hemisphere;
    bool Ok;
    double Degrees;
};

class Angles : public testing::TestWithParam<TAngleCase> {};

TEST_P(Angles, Scan) {
    const TAngleCase& c = GetParam();
    double d = 999;
    EXPECT_EQ(ScanAngle(c.Text, c.Hemisphere, d), c.Ok) << c.Text;
    EXPECT_NEAR(d, c.Ok ? c.Degrees : 999, 1e-9) << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Angles,
    testing::Values(TAngleCase{"48.137154", true, true, 48.137154},
                    TAngleCase{" -58.52372 ", false, true, -58.52372}, TAngleCase{"+7", true, true, 7},
                    TAngleCase{"48\xC2\xB0"
                               "8'13.75\"N",
                               true, true, 48.13715277777778},
                    TAngleCase{"11\xB0"
                               "34.5'E",
                               true, true, 11.575},
                    TAngleCase{"33.9 S", true, true, -33.9}, TAngleCase{"58.5w", true, true, -58.5},
                    TAngleCase{"10\xC2\xB0 30' 36''", true, true, 10.51},
                    TAngleCase{"7\xC2\xB0", true, true, 7}, TAngleCase{"33.9S", false, false, 0},
                    TAngleCase{"-33.9S", true, false, 0}, TAngleCase{"48,5", true, false, 0},
                    TAngleCase{"48\xC2\xB0"
                               "61'",
                               true, false, 0},
                    TAngleCase{"N48.1", true, false, 0}, TAngleCase{"", true, false, 0},
                    TAngleCase{"1e3", true, false, 0}, TAngleCase{".", true, false, 0}));

// --- conversions of one line

TSimpleFilter CsvFilter() {
    TSimpleFilter f;
    f.Columns = {1, 2, 3, 4, 5, 0};
    f.DateFmt = "yyyy-MM-dd";
    f.TimeFmt = "H:m:s";
    return f;
}

struct TLineCase {
    const char* Line;
    int Conversion;
    std::vector<std::string> Values;  // empty: invalid
};

class LineConversions : public testing::TestWithParam<TLineCase> {};

TEST_P(LineConversions, Convert) {
    const TLineCase& c = GetParam();
    TSimpleFilter f = CsvFilter();
    f.Conversion = c.Conversion;
    const TSimpleLineResult r = ApplySimpleFilterToLine(f, c.Line);
    EXPECT_EQ(r.Headers, (std::vector<std::string>{"Latitude", "Longitude", "Altitude", "Date"}));
    EXPECT_EQ(r.Valid, !c.Values.empty()) << c.Line << ": " << r.Error;
    if (r.Valid) {
        EXPECT_EQ(r.Values, c.Values) << c.Line;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LineConversions,
                         testing::Values(TLineCase{"48.137154,11.575382,520,2023-07-16,10:03:00",
                                                   0,
                                                   {"48.137154", "11.575382", "520", "2023-07-16 10:03:00"}},
                                         TLineCase{"48.137154N,11.575382E,520.4,2023-07-16,7:3:0",
                                                   0,
                                                   {"48.137154", "11.575382", "520", "2023-07-16 07:03:00"}},
                                         TLineCase{"33.9S,58.5W,-0.2,2023-07-16,10:03:00.250",
                                                   0,
                                                   {"-33.900000", "-58.500000", "0", "2023-07-16 10:03:00"}},
                                         TLineCase{"-0.0000001,1,1706,2023-07-16,10:03:00",
                                                   1,
                                                   {"0.000000", "1.000000", "520", "2023-07-16 10:03:00"}},
                                         TLineCase{"1,1,100,2023-07-16,10:03:00",
                                                   2,
                                                   {"1.000000", "1.000000", "328", "2023-07-16 10:03:00"}},
                                         TLineCase{"48,11,520,2023-07-16", 0, {}},
                                         TLineCase{"x,11,520,2023-07-16,10:03:00", 0, {}},
                                         TLineCase{"48,11,high,2023-07-16,10:03:00", 0, {}},
                                         TLineCase{"48,11,520,16.07.2023,10:03:00", 0, {}},
                                         TLineCase{"48,11,520,2023-02-30,10:03:00", 0, {}}));

TEST(LineConversions, HugeNumbersAreWrittenWhole) {
    const TSimpleLineResult r = ApplySimpleFilterToLine(CsvFilter(), "1,1,1e300,2023-07-16,10:03:00");
    ASSERT_TRUE(r.Valid) << r.Error;
    EXPECT_EQ(r.Values[2].size(), 301u) << "not cut off at a buffer's end";
}

TEST(LineConversions, TimeAloneAndAdditionalText) {
    TSimpleFilter f;
    f.Separator = "\\#130";
    f.Columns = {0, 0, 0, 0, 2, 1};
    f.TimeFmt = "h:mm tt";
    const TSimpleLineResult r = ApplySimpleFilterToLine(f, "Summit  7:05 pm");
    ASSERT_TRUE(r.Valid) << r.Error;
    EXPECT_EQ(r.Headers, (std::vector<std::string>{"Date", "Add.Text"}));
    EXPECT_EQ(r.Values, (std::vector<std::string>{"1899-12-30 19:05:00", "Summit"}));
}

// --- a simple filter applied to a file

std::string FilterText(int skip, const char* start, const char* stop) {
    TSimpleFilter f = CsvFilter();
    f.Columns = {1, 2, 0, 0, 0, 3};
    f.Skip = skip;
    f.StartTrig = start;
    f.StopTrig = stop;
    return SimpleFilterToText(f);
}

std::vector<std::string> NumberedLines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("1,2,line " + std::to_string(i));
    return lines;
}

std::vector<int> InvalidLines(const TFilterTable& t) {
    std::vector<int> out;
    for (size_t i = 0; i < t.Invalid.size(); ++i)
        if (t.Invalid[i]) out.push_back(static_cast<int>(i) + 1);
    return out;
}

TEST(SimpleFilterFile, SkipAndTriggersMarkLinesInvalid) {
    const auto lines = NumberedLines(12);
    EXPECT_EQ(InvalidLines(ApplyImportFilter(FilterText(2, "", ""), lines)), (std::vector<int>{1, 2}));
    EXPECT_EQ(InvalidLines(ApplyImportFilter(FilterText(0, "", "line 10$"), lines)),
              (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(InvalidLines(ApplyImportFilter(FilterText(0, "LINE 3$", ""), lines)), (std::vector<int>{1, 2}));
    EXPECT_EQ(InvalidLines(ApplyImportFilter(FilterText(0, "line 5$", "line [0-9]$"), lines)),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}))
        << "start and stop on one line: it and all after are stopped";
    EXPECT_EQ(InvalidLines(ApplyImportFilter(FilterText(4, "line 2$", "line 1[1]"), lines)),
              (std::vector<int>{1, 2, 3, 4, 11, 12}));
    // The stop trigger counts only once the start has happened.
    EXPECT_EQ(InvalidLines(ApplyImportFilter(FilterText(0, "line 6", "line 2"), lines)),
              (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(SimpleFilterFile, TableLayoutAndSymbolColumn) {
    TFilterOptions options;
    options.SymbolNumber = 4;
    const TFilterTable t = ApplyImportFilter(FilterText(1, "", ""), {"head", "48.5N,11,Town hall"}, options);
    EXPECT_EQ(t.Headers, (std::vector<std::string>{"###", "Latitude", "Longitude", "Add.Text", "Symbol"}));
    EXPECT_EQ(t.Rows[1], (std::vector<std::string>{"000002", "48.500000", "11.000000", "Town hall", "4"}));
    EXPECT_EQ(t.Rows[0][4], "4");
}

TEST(SimpleFilterFile, BadTriggerIsReported) {
    EXPECT_THROW(ApplyImportFilter(FilterText(0, "a**", ""), {"x"}), EKVLStringlError);
}

TEST(FilterFiles, EntryNames) {
    EXPECT_EQ(ImportFilterEntryName("importflt_x.vlmipf", "pos(1)\r\n#  [NiceName=  My filter ]  \r\n"),
              "My filter");
    EXPECT_EQ(ImportFilterEntryName("importflt_x.vlmipf", "pos(1)\r\n"), "importflt_x.vlmipf");
    // The store cuts long names when the entry is added.
    EXPECT_EQ(ImportFilterEntryName("f", "[nicename=" + std::string(70, 'a') + "]"), std::string(70, 'a'));
    const std::pair<const char*, const char*> shipped[] = {
        {"importflt_ozi_waypoints.vlmipf", "OziExplorer waypoints (.wpt)"},
        {"importflt_ozi_waypoints_time.vlmipf", "OziExplorer waypoints with time (.wpt)"},
        {"importflt_ozi_track.vlmipf", "OziExplorer track (.plt)"},
        {"importflt_csv_lat_long_alt_date_time.vlmipf",
         "Comma separated lat, long, alt (m), yyyy-MM-dd, H:m:s"},
    };
    for (const auto& [file, name] : shipped)
        EXPECT_EQ(ImportFilterEntryName(file, ReadFile(kDataDir / file)), name);
}

// --- the shipped filters on real files, checked against gpsbabel's reading

fs::path SharedOzi() {
    const char* env = std::getenv("VELMORA_SHARED_DATA");
    return fs::path(env && *env ? env : VELMORA_SHARED_DATA) / "ozi";
}

std::vector<std::string> CsvCells(const std::string& line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Seconds since 1970 of "YYYY?MM?DD" and "HH:MM:SS[.fff]".
double Seconds(const std::string& date, const std::string& time) {
    const long long days = DaysFromCivil(std::stoll(date.substr(0, 4)), std::stoul(date.substr(5, 2)),
                                         std::stoul(date.substr(8, 2)));
    return days * 86400.0 + std::stod(time.substr(0, 2)) * 3600 + std::stod(time.substr(3, 2)) * 60 +
           std::stod(time.substr(6));
}

struct TShippedCase {
    const char* Filter;
    const char* Data;
    int Lines;
    int Valid;
    bool HasTime;
};

class ShippedFilters : public testing::TestWithParam<TShippedCase> {};

TEST_P(ShippedFilters, ReadRealFilesLikeGpsbabel) {
    const TShippedCase& c = GetParam();
    const fs::path dir = SharedOzi();
    if (!fs::exists(dir / c.Data)) GTEST_SKIP() << "sample folder missing: " << dir;
    const TFilterTable t = ApplyImportFilter(ReadFile(kDataDir / c.Filter), Lines(ReadFile(dir / c.Data)));
    ASSERT_EQ(static_cast<int>(t.Rows.size()), c.Lines);
    EXPECT_EQ(c.Lines - t.InvalidCount(), c.Valid);
    if (c.Valid == 0) return;

    const int lat = t.Column("Latitude"), lon = t.Column("Longitude"), alt = t.Column("Altitude"),
              date = t.Column("Date"), name = t.Column("Name"), text = t.Column("Add.Text"),
              sym = t.Column("Symbol");
    ASSERT_TRUE(lat > 0 && lon > 0 && alt > 0 && sym > 0);
    EXPECT_EQ(c.HasTime, date > 0);

    const std::vector<std::string> babel =
        Lines(ReadFile(dir / "gpsbabel" / (std::string(c.Data) + ".unicsv.csv")));
    ASSERT_FALSE(babel.empty());
    const std::vector<std::string> head = CsvCells(babel[0]);
    auto col = [&](const char* h) {
        for (size_t i = 0; i < head.size(); ++i)
            if (head[i] == h) return static_cast<int>(i);
        return -1;
    };
    ASSERT_EQ(static_cast<int>(babel.size()) - 1, c.Valid);
    size_t b = 1;
    for (size_t r = 0; r < t.Rows.size(); ++r) {
        if (t.Invalid[r]) continue;
        const auto& row = t.Rows[r];
        const std::vector<std::string> ref = CsvCells(babel[b++]);
        SCOPED_TRACE("line " + row[0]);
        EXPECT_NEAR(std::stod(row[lat]), std::stod(ref[col("Latitude")]), 5e-7);
        EXPECT_NEAR(std::stod(row[lon]), std::stod(ref[col("Longitude")]), 5e-7);
        const int refAlt = col("Altitude");
        if (refAlt >= 0 && !ref[refAlt].empty()) {
            EXPECT_NEAR(std::stod(row[alt]), std::stod(ref[refAlt]), 0.55);
        } else {
            EXPECT_EQ(row[alt], "0") << "-777 is no altitude";
        }
        EXPECT_EQ(row[sym], "1");
        if (name > 0) {
            EXPECT_EQ(row[name], ref[col("Name")]);
        }
        if (text > 0) {
            // gpsbabel puts the name where the description is empty.
            EXPECT_EQ(row[text].empty() ? row[name] : row[text], ref[col("Description")]);
        }
        if (date > 0) {
            if (col("Time") >= 0) {
                const std::string& ours = row[date];
                ASSERT_EQ(ours.size(), 19u) << ours;
                EXPECT_NEAR(Seconds(ours.substr(0, 10), ours.substr(11)),
                            Seconds(ref[col("Date")], ref[col("Time")]), 1.0)
                    << ours;
            } else {
                EXPECT_EQ(row[date], "1970-01-01 00:00:00") << "the placeholder time is kept";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShippedFilters,
    testing::Values(TShippedCase{"importflt_ozi_track.vlmipf", "gpsbabel__20070813_short.plt", 50, 44, true},
                    TShippedCase{"importflt_ozi_track.vlmipf", "gpsbabel__ozitracks-gpx-1.plt", 9, 3, true},
                    TShippedCase{"importflt_ozi_track.vlmipf", "mapsoft2__20040222_full.plt", 636, 630, true},
                    TShippedCase{"importflt_ozi_track.vlmipf", "mapsoft2__brd_n49.plt", 12, 6, true},
                    TShippedCase{"importflt_ozi_waypoints.vlmipf", "gpsbabel__ozi.wpt", 13, 9, false},
                    TShippedCase{"importflt_ozi_waypoints.vlmipf", "mapsoft2__ozi1.wpt", 15, 11, false},
                    TShippedCase{"importflt_ozi_waypoints_time.vlmipf", "mapsoft2__ozi1.wpt", 15, 11, true},
                    TShippedCase{"importflt_ozi_waypoints_time.vlmipf", "gpsbabel__ozi.wpt", 13, 0, true},
                    TShippedCase{"importflt_ozi_waypoints.vlmipf", "gpsbabel__ozi.rte", 13, 0, false},
                    TShippedCase{"importflt_ozi_track.vlmipf", "gpsbabel__ozi.wpt", 13, 0, true}),
    [](const testing::TestParamInfo<TShippedCase>& info) {
        std::string n = std::string(info.param.Filter).substr(10) + "_" + info.param.Data;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ShippedFilters, FirstAndLastPointsOfTheReadme) {
    const fs::path dir = SharedOzi();
    if (!fs::exists(dir)) GTEST_SKIP() << "sample folder missing: " << dir;
    const TFilterTable t = ApplyImportFilter(ReadFile(kDataDir / "importflt_ozi_track.vlmipf"),
                                             Lines(ReadFile(dir / "gpsbabel__20070813_short.plt")));
    EXPECT_EQ(t.Headers,
              (std::vector<std::string>{"###", "Latitude", "Longitude", "Altitude", "Date", "Symbol"}));
    EXPECT_EQ(t.Rows[6], (std::vector<std::string>{"000007", "47.466222", "3.747318", "384",
                                                   "2007-08-13 07:52:19", "1"}));
    // The day count 39307.3312731 is 07:57:01.996 (gpsbabel writes 01.331).
    EXPECT_EQ(t.Rows[49], (std::vector<std::string>{"000050", "47.463833", "3.743018", "327",
                                                    "2007-08-13 07:57:02", "1"}));

    const TFilterTable w = ApplyImportFilter(ReadFile(kDataDir / "importflt_ozi_waypoints_time.vlmipf"),
                                             Lines(ReadFile(dir / "mapsoft2__ozi1.wpt")));
    EXPECT_EQ(w.Headers, (std::vector<std::string>{"###", "Name", "Latitude", "Longitude", "Altitude", "Date",
                                                   "Add.Text", "Symbol"}));
    EXPECT_EQ(w.Rows[4], (std::vector<std::string>{"000005", "AVTOST", "59.08418", "42.28175", "136",
                                                   "2010-02-24 10:26:01", "23-FEB-10 16:15:59", "1"}));
    EXPECT_EQ(w.Rows[14][4], "0");
}

}  // namespace
}  // namespace velmora
