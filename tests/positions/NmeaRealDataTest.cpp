// Imports the real receiver logs of the shared sample folder and compares the
// points with the figures recorded there (expected.tsv: sentence counts and
// the GGA/RMC pairs per second) and with gpsbabel's fixes of the same logs.
//
// Differences that remain, and why:
// - gpsbabel__nmeadatetime.nmea: three of its time fields carry junk after
//   the seconds ("222515.x", "222523.0x") or hold no time at all (".1").
//   gpsbabel gives up on all three and reports 00:00:00. We read the whole
//   seconds of the first two as the time pattern does (22:25:15, 22:25:23)
//   and drop the pair whose time cannot be read at all. So 2 of our points
//   have no gpsbabel fix of the same time and 3 of its fixes none of ours.
// - gpsbabel__amod-nmea.nmea: the logger writes each RMC one second before
//   the GGA of the next epoch (RMC 41, GGA 42, RMC 42, GGA 43...). The
//   one-second pairing rule joins RMC 41 with GGA 42 and so on; the last RMC
//   (44) has no GGA after it. gpsbabel also keeps the RMC-only fix 41 and 44,
//   so it has one fix more. Our altitudes come from the GGA one second later;
//   the logger stood still, so they agree anyway.
// - nmeaparser__NmeaSampleData_head3121.txt (Garmin, RMC before GGA in each
//   2 s epoch): gpsbabel's fixes run one epoch late. Its fix of time T holds
//   the position and altitude of the sentences stamped T - 2 s (its first
//   fix, from the lone first RMC, excepted), e.g. 00:00:32 has 3923.5163 N
//   and 1601.7 m, which the log gives at 00:00:30. So our point of time T is
//   compared with gpsbabel's fix of T + 2 s; our last point then has no
//   partner and gpsbabel's first fix none of ours.
// - pynmeagps__nmeastartup.log: start-up output with empty times; no point,
//   like gpsbabel (which also drops the void fixes).
// - Two-digit years read by the century window: "04", "05", "08", "19" and
//   "22" are 20yy as in gpsbabel for any current year from 2023 to 2053.
// - The UTF-16 copy of gpsbabel__track_nmea.nmea gives the same table as its
//   ASCII twin.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KVL_Math1.h"
#include "NmeaImport.h"
#include "OleDate.h"

using namespace velmora;

namespace {

std::filesystem::path NmeaFolder() {
    if (const char* env = std::getenv("VELMORA_SHARED_DATA")) return std::filesystem::path(env) / "nmea";
    return std::filesystem::path(VELMORA_SHARED_DATA) / "nmea";
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::string cell;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == sep && !quoted) {
            out.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    out.push_back(cell);
    return out;
}

// Rows of a table with a header line, as column name -> value.
std::vector<std::map<std::string, std::string>> ReadTable(const std::filesystem::path& p, char sep) {
    std::istringstream in(ReadFile(p));
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        const auto cells = Split(line, sep);
        if (header.empty()) {
            header = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i) row[header[i]] = cells[i];
        rows.push_back(row);
    }
    return rows;
}

struct Fix {
    double lat = 0, lon = 0;
    bool hasAlt = false;
    double alt = 0;
};

// gpsbabel's fixes by time to the second ("YYYY-MM-DD HH:MM:SS").
std::multimap<std::string, Fix> GpsbabelFixes(const std::filesystem::path& csv) {
    std::multimap<std::string, Fix> fixes;
    for (auto& row : ReadTable(csv, ',')) {
        std::string date = row["Date"];
        for (char& c : date)
            if (c == '/') c = '-';
        const std::string time = row["Time"].substr(0, 8);
        Fix f;
        f.lat = std::stod(row["Latitude"]);
        f.lon = std::stod(row["Longitude"]);
        f.hasAlt = !row["Altitude"].empty();
        if (f.hasAlt) f.alt = std::stod(row["Altitude"]);
        fixes.emplace(date + " " + time, f);
    }
    return fixes;
}

struct KnownDifference {
    size_t oursWithoutFix;  // our points with no gpsbabel fix of the same second
    size_t fixesWithoutOurs;
    int gpsbabelLagSeconds;  // gpsbabel's time of a fix minus the log's
};

const std::map<std::string, KnownDifference> kKnown = {
    {"gpsbabel__nmeadatetime.nmea", {2, 3, 0}},
    {"gpsbabel__amod-nmea.nmea", {0, 1, 0}},
    {"nmeaparser__NmeaSampleData_head3121.txt", {1, 1, 2}},
};

std::string ShiftSeconds(const std::string& time, int seconds) {
    if (seconds == 0) return time;
    int err = 0;
    const double t = ScanDateTime(time, "yyyy-MM-dd HH:mm:ss", 1, err);
    EXPECT_EQ(err, 0) << time;
    return FormatOleDate(t + seconds / 86400.0);
}

TEST(NmeaRealData, LogsImportAsRecorded) {
    const auto folder = NmeaFolder();
    if (!std::filesystem::exists(folder / "expected.tsv"))
        GTEST_SKIP() << "sample folder absent: " << folder << " (set VELMORA_SHARED_DATA)";
    const auto expected = ReadTable(folder / "expected.tsv", '\t');
    ASSERT_GE(expected.size(), 7u);
    for (auto row : expected) {
        const std::string file = row["file"];
        SCOPED_TRACE(file);
        TNmeaImportStats stats;
        const TPosDataTable t = ImportNmeaFile((folder / file).string(), &stats);

        EXPECT_EQ(stats.Gga, std::stoul(row["gga_ok"]));
        EXPECT_EQ(stats.Rmc, std::stoul(row["rmc_ok"]));
        EXPECT_EQ(static_cast<size_t>(t.RowCount()), std::stoul(row["pairs_same_second"]));
        EXPECT_EQ(stats.Utf16, row["encoding"] == "utf-16");

        const auto fixes = GpsbabelFixes(folder / "gpsbabel" / (file + ".unicsv.csv"));
        ASSERT_EQ(fixes.size(), std::stoul(row["gpsbabel_points"]));
        const auto known = kKnown.count(file) ? kKnown.at(file) : KnownDifference{0, 0, 0};
        size_t oursWithoutFix = 0;
        std::multimap<std::string, Fix> unmatched = fixes;
        for (int r = 1; r <= t.RowCount(); ++r) {
            const std::string time = ShiftSeconds(t.Cell(5, r), known.gpsbabelLagSeconds);
            const auto it = fixes.find(time);
            if (it == fixes.end()) {
                ++oursWithoutFix;
                continue;
            }
            unmatched.erase(unmatched.find(time));
            const Fix& f = it->second;
            // Both sides print 6 decimals: one unit of the last place apart at most.
            EXPECT_NEAR(std::stod(t.Cell(2, r)), f.lat, 1.000001e-6) << time;
            EXPECT_NEAR(std::stod(t.Cell(3, r)), f.lon, 1.000001e-6) << time;
            if (f.hasAlt) {
                EXPECT_NEAR(std::stod(t.Cell(4, r)), f.alt, 0.5 + 1e-9) << time;
            }
        }
        EXPECT_EQ(oursWithoutFix, known.oursWithoutFix);
        EXPECT_EQ(unmatched.size(), known.fixesWithoutOurs);
    }
}

TEST(NmeaRealData, Utf16LogImportsLikeItsAsciiTwin) {
    const auto folder = NmeaFolder();
    if (!std::filesystem::exists(folder / "gpsbabel__track_nmea_utf16.nmea"))
        GTEST_SKIP() << "sample folder absent: " << folder;
    const TPosDataTable ascii = ImportNmeaFile((folder / "gpsbabel__track_nmea.nmea").string());
    const TPosDataTable utf16 = ImportNmeaFile((folder / "gpsbabel__track_nmea_utf16.nmea").string());
    EXPECT_EQ(ascii.RowCount(), 154);
    EXPECT_EQ(WritePosDataTable(utf16), WritePosDataTable(ascii));
}

TEST(NmeaRealData, GarminLogCrossesMidnightWithRolledDate) {
    const auto file = NmeaFolder() / "nmeaparser__NmeaSampleData_head3121.txt";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "sample folder absent: " << file;
    const TPosDataTable t = ImportNmeaFile(file.string());
    ASSERT_EQ(t.RowCount(), 240);
    EXPECT_EQ(t.Cell(5, 1), "2005-09-25 23:52:34");
    EXPECT_EQ(t.Cell(5, 240), "2005-09-26 00:00:32");
    // Altitudes stay with their own epoch at the date change, 2 s steps throughout.
    for (int r = 2; r <= t.RowCount(); ++r) {
        const std::string a = t.Cell(5, r - 1), b = t.Cell(5, r);
        EXPECT_LT(a, b) << r;
        EXPECT_NE(t.Cell(4, r), "0") << b;
    }
}

}  // namespace

namespace {

// A real log with its GGA sentences taken out reads as an RMC-only logger's:
// the same points as gpsbabel's fixes, none with a height.
TEST(NmeaRealData, RmcOnlyLogGivesEveryFixWithoutHeight) {
    const auto folder = NmeaFolder();
    const auto file = folder / "gpsbabel__track_nmea.nmea";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "sample folder absent: " << file;
    std::ifstream in(file, std::ios::binary);
    std::string line, rmcOnly;
    while (std::getline(in, line))
        if (line.find("GGA,") == std::string::npos) rmcOnly += line + "\n";
    TNmeaImportStats stats;
    const TPosDataTable t = ImportNmea(rmcOnly, &stats);
    EXPECT_TRUE(stats.RmcOnly);
    const auto fixes = GpsbabelFixes(folder / "gpsbabel" / "gpsbabel__track_nmea.nmea.unicsv.csv");
    ASSERT_EQ(static_cast<size_t>(t.RowCount()), fixes.size());
    for (int r = 1; r <= t.RowCount(); ++r) {
        const auto it = fixes.find(t.Cell(5, r));
        ASSERT_NE(it, fixes.end()) << t.Cell(5, r);
        EXPECT_NEAR(std::stod(t.Cell(2, r)), it->second.lat, 1.000001e-6);
        EXPECT_NEAR(std::stod(t.Cell(3, r)), it->second.lon, 1.000001e-6);
        EXPECT_EQ(t.Cell(4, r), "");
    }
}

}  // namespace
