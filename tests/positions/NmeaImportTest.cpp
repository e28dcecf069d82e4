/*
 * Tests the NMEA import by building sentences with correct checksums, joining them into CR LF logs
 * and reading the resulting table back as latitude, longitude, height and time strings. Nmea, Gga
 * and Rmc make sentences whose fields can each be overridden, Lines joins them, and Import runs
 * ImportNmea with a fixed year and flattens the table through Points. The cases cover pairing GGA
 * with RMC, hemispheres and units, damaged fields, talker prefixes, checksums, several sentences
 * on a line, UTF-16 input, progress reports, and a chunked file read compared with the same bytes
 * read from memory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NmeaImport.h"

using namespace velmora;

namespace {

// Passed as the last argument of every ImportNmea call here, so two-digit years come out the same
// on every run; with it the RMC date "070804" must give 2004.
constexpr int kYear = 2026;

// "$" + body + "*" + its checksum.
std::string Nmea(const std::string& body) {
    // The checksum is the XOR of every byte between "$" and "*"; for example, a body of just "A"
    // would give "*41".
    unsigned char sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char hex[8];
    // %02X writes two upper-case hex digits. The buffer holds "*", the two digits and the
    // terminator, with room to spare.
    std::snprintf(hex, sizeof hex, "*%02X", sum);
    return "$" + body + hex;
}

// The defaults 4807.038 N and 01131.000 E are degrees followed by minutes: 48 + 7.038/60 =
// 48.117300 and 11 + 31/60 = 11.516667, the cells the first table test expects. The two trailing
// empty fields are what the "short gga ignored" case leaves off.
std::string Gga(const std::string& time, const std::string& lat = "4807.038", const std::string& ns = "N",
                const std::string& lon = "01131.000", const std::string& ew = "E", const std::string& alt = "545.4",
                const std::string& unit = "M", const std::string& talker = "GP") {
    return Nmea(talker + "GGA," + time + "," + lat + "," + ns + "," + lon + "," + ew + ",1,08,0.9," + alt + "," +
                unit + ",46.9,M,,");
}

// The date is ddmmyy, so the default 230394 is 1994-03-23, and the status "A" is a valid fix. The
// "short rmc ignored" case stops after the course field, before this date.
std::string Rmc(const std::string& time, const std::string& date = "230394", const std::string& status = "A",
                const std::string& lat = "4807.038", const std::string& ns = "N", const std::string& lon = "01131.000",
                const std::string& ew = "E", const std::string& talker = "GP") {
    return Nmea(talker + "RMC," + time + "," + status + "," + lat + "," + ns + "," + lon + "," + ew +
                ",022.4,084.4," + date + ",003.1,W");
}

// Every line ends in CR LF, including the last one.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

struct Point {
    std::string lat, lon, height, time;
};

// Reads columns 2 to 5 (Latitude, Longitude, Height, Time). Column 1 holds the row number and
// column 6 the symbol.
std::vector<Point> Points(const TPosDataTable& t) {
    std::vector<Point> out;
    for (int r = 1; r <= t.RowCount(); ++r) out.push_back({t.Cell(2, r), t.Cell(3, r), t.Cell(4, r), t.Cell(5, r)});
    return out;
}

std::vector<Point> Import(const std::string& text, TNmeaImportStats* stats = nullptr) {
    return Points(ImportNmea(text, stats, {}, kYear));
}

TEST(NmeaImport, TableHasTheImportColumnsAndCellTexts) {
    const TPosDataTable t = ImportNmea(Lines({Gga("123519"), Rmc("123519")}), nullptr, {}, kYear);
    ASSERT_EQ(t.ColCount(), 6);
    const char* headers[] = {"###", "Latitude", "Longitude", "Height", "Time", "Symbol"};
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(t.Header(c), headers[c - 1]);
    ASSERT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.Cell(0, 1), "");
    EXPECT_EQ(t.Cell(1, 1), "0001");
    EXPECT_EQ(t.Cell(2, 1), "48.117300");
    EXPECT_EQ(t.Cell(3, 1), "11.516667");
    EXPECT_EQ(t.Cell(4, 1), "545");
    EXPECT_EQ(t.Cell(5, 1), "1994-03-23 12:35:19");
    EXPECT_EQ(t.Cell(6, 1), "1");
}

struct PairCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> times;  // of the points, in order
};

class NmeaPairing : public testing::TestWithParam<PairCase> {};

// Each case gives the log lines and the times of the points expected, in order. An empty list
// means no point is made.
TEST_P(NmeaPairing, PairsGgaAndRmcWithinOneSecond) {
    std::vector<std::string> times;
    for (const Point& p : Import(Lines(GetParam().lines))) times.push_back(p.time);
    EXPECT_EQ(times, GetParam().times);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NmeaPairing,
    testing::Values(
        PairCase{"one second apart", {Gga("120000"), Rmc("120001")}, {"1994-03-23 12:00:01"}},
        PairCase{"two seconds apart", {Gga("120000"), Rmc("120002")}, {}},
        PairCase{"rmc first", {Rmc("120000"), Gga("120000")}, {"1994-03-23 12:00:00"}},
        PairCase{"only gga", {Gga("120000"), Gga("120001"), Gga("120002")}, {}},
        // A log without GGA: every valid RMC is a point; void fixes and
        // undated ones are not.
        PairCase{"only rmc", {Rmc("120000"), Rmc("120001")}, {"1994-03-23 12:00:00", "1994-03-23 12:00:01"}},
        PairCase{"only rmc void and undated left out",
                 {Rmc("120000", "230394", "V"), Rmc("120001", ""), Rmc("120002")}, {"1994-03-23 12:00:02"}},
        // One GGA anywhere brings back the pair rule for the whole log.
        PairCase{"rmc then one late gga", {Rmc("110000"), Rmc("110001"), Gga("120000"), Rmc("120000")},
                 {"1994-03-23 12:00:00"}},
        PairCase{"each pair once", {Gga("120000"), Rmc("120000"), Rmc("120000")}, {"1994-03-23 12:00:00"}},
        PairCase{"fractions ignored", {Gga("120000.900"), Rmc("120001.100")}, {"1994-03-23 12:00:01"}},
        PairCase{"void rmc kept", {Gga("120000"), Rmc("120000", "230394", "V")}, {"1994-03-23 12:00:00"}},
        PairCase{"across midnight", {Rmc("235959", "230394"), Gga("000000")}, {"1994-03-23 23:59:59"}},
        // After a pair, the next sentence must not pair with the cleared values,
        // even at 00:00:00 where a cleared time of day would look equal.
        PairCase{"midnight after a pair",
                 {Rmc("235958", "230394"), Gga("235958"), Rmc("000000", "240394"), Gga("000000", "4807.038", "N",
                                                                                          "01131.000", "E", "12.0")},
                 {"1994-03-23 23:59:58", "1994-03-24 00:00:00"}},
        // Start-up output: empty times never make a point at day 0.
        PairCase{"empty times", {Rmc("", "", "V", "", "", "", ""), Gga("", "", "", "", "", "", "")}, {}},
        // A time that does not scan keeps the previous one.
        PairCase{"bad time", {Gga("12x000"), Rmc("120000")}, {}},
        PairCase{"bad time keeps previous", {Gga("120000"), Gga("1x"), Rmc("120000")}, {"1994-03-23 12:00:00"}},
        PairCase{"impossible time", {Gga("256000"), Rmc("250000")}, {}},
        PairCase{"impossible date", {Gga("120000"), Rmc("120000", "300294")}, {}},
        PairCase{"blank in time", {Gga(" 120000"), Rmc("120000 ")}, {"1994-03-23 12:00:00"}},
        PairCase{"two-digit year", {Gga("120000"), Rmc("120000", "070804")}, {"2004-08-07 12:00:00"}},
        PairCase{"short gga ignored", {Nmea("GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M"),
                                       Rmc("120000")}, {}},
        PairCase{"short rmc ignored", {Gga("120000"), Nmea("GPRMC,120000,A,4807.038,N,01131.000,E,022.4,084.4")},
                 {}}),
    [](const testing::TestParamInfo<PairCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the description becomes '_'.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// 545.5 gives 546 and -545.5 gives -546, so halves round away from zero. Lower-case hemisphere and
// unit letters are accepted. The feet unit F turns 1000 into 304.8 m, written as 305. Tiny
// southern or western values print as 0.000000 without a minus sign, and 90 N and 180 W are still
// accepted.
TEST(NmeaImport, HemispheresAndUnits) {
    struct Case {
        std::string lat, ns, lon, ew, alt, unit;
        Point expected;
    } cases[] = {
        {"4807.038", "N", "01131.000", "E", "545.4", "M", {"48.117300", "11.516667", "545", ""}},
        {"4807.038", "S", "01131.000", "W", "545.5", "M", {"-48.117300", "-11.516667", "546", ""}},
        {"4807.038", "s", "01131.000", "w", "-545.5", "m", {"-48.117300", "-11.516667", "-546", ""}},
        {"4807.038", "N", "01131.000", "E", "1000", "F", {"48.117300", "11.516667", "305", ""}},
        {"", "N", "", "E", "", "M", {"0.000000", "0.000000", "0", ""}},
        {"0000.00001", "S", "00000.00001", "W", "-0.2", "M", {"0.000000", "0.000000", "0", ""}},
        {"9000.000", "N", "18000.000", "W", "8848", "M", {"90.000000", "-180.000000", "8848", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lat + c.ns + " " + c.lon + c.ew + " " + c.alt + c.unit);
        const auto points = Import(Lines({Gga("120000", c.lat, c.ns, c.lon, c.ew, c.alt, c.unit),
                                          Rmc("120000", "230394", "A", c.lat, c.ns, c.lon, c.ew)}));
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].lat, c.expected.lat);
        EXPECT_EQ(points[0].lon, c.expected.lon);
        EXPECT_EQ(points[0].height, c.expected.height);
    }
}

// The GGA says 10° while the RMC says 30°. The point takes its latitude from the RMC and its
// height from the GGA.
TEST(NmeaImport, PositionComesFromRmcAltitudeFromGga) {
    const auto points = Import(
        Lines({Gga("120000", "1000.000", "N", "02000.000", "E", "99"), Rmc("120000", "230394", "A", "3000.000")}));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].lat, "30.000000");
    EXPECT_EQ(points[0].height, "99");
}

// After the first GGA, each damaged one fails on one point: a letter in the latitude, a "nan"
// altitude, a negative longitude, 60 minutes, more than 90° or 180°, or 437°. Since none of them
// replaces the first, it pairs with the RMC and the height stays "10".
TEST(NmeaImport, MalformedNumberOrImpossibleAngleLeavesSentenceOut) {
    // The damaged GGA changes nothing: the earlier GGA pairs with the RMC.
    const auto points = Import(Lines({Gga("120000", "4807.038", "N", "01131.000", "E", "10"),
                                      Gga("120000", "48x7.038", "N", "01131.000", "E", "20"),
                                      Gga("120000", "4807.038", "N", "01131.000", "E", "nan"),
                                      Gga("120000", "4807.038", "N", "-1131.000", "E", "30"),
                                      Gga("120000", "4860.000", "N", "01131.000", "E", "40"),
                                      Gga("120000", "9000.001", "N", "01131.000", "E", "50"),
                                      Gga("120000", "4807.038", "N", "18000.001", "E", "60"),
                                      Gga("120000", "43700.88", "N", "01131.000", "E", "70"), Rmc("120000")}));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].height, "10");
}

TEST(NmeaImport, EveryTalkerCounts) {
    for (const char* talker : {"GP", "GN", "GL", "GA", "BD", "GB", "QZ"}) {
        SCOPED_TRACE(talker);
        const auto points = Import(Lines({Gga("120000", "4807.038", "N", "01131.000", "E", "545.4", "M", talker),
                                          Rmc("120000", "230394", "A", "4807.038", "N", "01131.000", "E", talker)}));
        EXPECT_EQ(points.size(), 1u);
    }
    // Proprietary and lower-case names are no GGA: the log is one of RMC
    // alone, whose point has no height.
    for (const char* gga : {"PGGA", "gpGGA"}) {
        TNmeaImportStats stats;
        const auto points =
            Import(Lines({Nmea(std::string(gga) + ",120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
                          Rmc("120000")}),
                   &stats);
        EXPECT_EQ(stats.Gga, 0u) << gga;
        EXPECT_TRUE(stats.RmcOnly) << gga;
        ASSERT_EQ(points.size(), 1u) << gga;
        EXPECT_EQ(points[0].height, "") << gga;
    }
}

TEST(NmeaImport, WrongChecksumSkipsSentenceMissingOneIsRead) {
    std::string bad = Gga("120000");
    // Changing the last hex digit makes the checksum wrong while keeping the sentence shape.
    bad.back() = bad.back() == '0' ? '1' : '0';
    std::string lower = Gga("120000");
    // Lower-cases the two checksum digits; the checksum is still accepted.
    for (size_t i = lower.size() - 2; i < lower.size(); ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    std::string unchecked = Gga("120000");
    // Drops "*XX", leaving a sentence with no checksum, which is still read. The "*3)" and
    // one-digit "*4" endings are counted as bad checksums instead.
    unchecked.resize(unchecked.size() - 3);
    const std::string malformed = unchecked + "*3)";
    const std::string cut = unchecked + "*4";

    struct Case {
        const char* what;
        std::string gga;
        size_t points, badChecksums;
    } cases[] = {
        {"valid", Gga("120000"), 1, 0},     {"wrong", bad, 0, 1},     {"lower-case hex", lower, 1, 0},
        {"none", unchecked, 1, 0},         {"malformed", malformed, 0, 1}, {"one digit", cut, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TNmeaImportStats stats;
        EXPECT_EQ(Import(Lines({c.gga, Rmc("120000")}), &stats).size(), c.points);
        EXPECT_EQ(stats.BadChecksum, c.badChecksums);
    }
}

// Junk before and after sentences, two sentences on one line with no separator, bare LF or CR line
// ends, and empty lines together still give all three pairs.
TEST(NmeaImport, LinesMayHoldSeveralSentencesAndJunk) {
    const auto points = Import("garbage " + Gga("120000") + " trailing " + Rmc("120000") + "\n" + Gga("120002") +
                               "\r" + Rmc("120002") + "\n\n" + "no sentence here\n" + Gga("120004") + Rmc("120004"));
    EXPECT_EQ(points.size(), 3u);
}

// Widens each ASCII byte with a zero byte, in little- or big-endian order. The optional byte-order
// mark is FF FE for little-endian and FE FF for big-endian.
std::string Utf16(const std::string& ascii, bool littleEndian, bool bom) {
    std::string out;
    if (bom) out += littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        if (littleEndian) {
            out += c;
            out += '\0';
        } else {
            out += '\0';
            out += c;
        }
    }
    return out;
}

// The tables are compared in their written form. The last check adds a UTF-8 byte-order mark,
// which must leave the table unchanged and is not reported as UTF-16.
TEST(NmeaImport, Utf16ReadsLikeAscii) {
    const std::string ascii = Lines({Gga("120000"), Rmc("120000"), Gga("120002"), Rmc("120002")});
    const std::string expected = WritePosDataTable(ImportNmea(ascii, nullptr, {}, kYear));
    for (const bool le : {true, false}) {
        for (const bool bom : {true, false}) {
            SCOPED_TRACE(std::string(le ? "LE" : "BE") + (bom ? " with mark" : " without mark"));
            TNmeaImportStats stats;
            EXPECT_EQ(WritePosDataTable(ImportNmea(Utf16(ascii, le, bom), &stats, {}, kYear)), expected);
            EXPECT_TRUE(stats.Utf16);
        }
    }
    EXPECT_EQ(WritePosDataTable(ImportNmea("\xEF\xBB\xBF" + ascii, nullptr, {}, kYear)), expected);
}

TEST(NmeaImport, ProgressRunsFromZeroToHundred) {
    std::string log;
    for (int i = 0; i < 500; ++i) {
        char t[16];
        // Minute i/60 % 60 and second i % 60 after 12 h, so i = 61 gives "120101". All 500 epochs
        // differ, and each GGA pairs with its own RMC.
        std::snprintf(t, sizeof t, "12%02d%02d", i / 60 % 60, i % 60);
        log += Lines({Gga(t), Rmc(t)});
    }
    std::vector<int> reports;
    TNmeaImportStats stats;
    ImportNmea(log, &stats, [&](int p) { reports.push_back(p); }, kYear);
    ASSERT_GE(reports.size(), 50u);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1], reports[i]);
    EXPECT_EQ(stats.Points, 500u);
    EXPECT_EQ(stats.Gga, 500u);
    EXPECT_EQ(stats.Rmc, 500u);
    // Lines counts one per sentence: 500 GGA plus 500 RMC gives 1000.
    EXPECT_EQ(stats.Lines, 1000u);
}

TEST(NmeaImport, UnreadableFileRaises) {
    // Any std::exception is enough; which type is thrown is not checked.
    EXPECT_THROW(ImportNmeaFile("/nonexistent/velmora/log.nmea"), std::exception);
}

}  // namespace

namespace {

TEST(NmeaImport, LongAltitudeTextIsNotCut) {
    // The altitude text is copied whole rather than cut down or reformatted: 81 characters that
    // still read back as 1e80.
    const std::string huge = "1" + std::string(80, '0');  // 1e80 metres: damaged, but written whole
    const auto points = Import(Lines({Gga("120000", "4807.038", "N", "01131.000", "E", huge), Rmc("120000")}));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].height.size(), 81u);
    EXPECT_DOUBLE_EQ(std::stod(points[0].height), 1e80);
}

}  // namespace

namespace {

// A file is read in chunks of 4 MB; lines cut by a chunk's end, a CR LF
// split between two chunks and a byte-order mark read as from memory.
TEST(NmeaImport, LargeFileReadsLikeTheSameBytesInMemory) {
    // 4 MiB, that is 4194304 bytes.
    constexpr size_t kChunk = size_t(1) << 22;
    std::string log = "\xEF\xBB\xBF";
    for (int i = 0; log.size() < 2 * kChunk + 1000; ++i) {
        char t[16];
        // Hour, minute and second taken from i, so times repeat only after 86400 epochs, far more
        // than the file needs.
        std::snprintf(t, sizeof t, "%02d%02d%02d", i / 3600 % 24, i / 60 % 60, i % 60);
        log += Lines({Gga(t), Rmc(t)});
        // The CR of this line end is the chunk's last byte, its LF the next chunk's first.
        if (log.size() < kChunk && log.size() + 200 > kChunk) log += std::string(kChunk - 1 - log.size(), 'x') + "\r\n";
    }
    ASSERT_EQ(log.substr(kChunk - 1, 2), "\r\n");
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velmora-nmea-chunks.log";
    std::ofstream(file, std::ios::binary) << log;
    TNmeaImportStats fromFile, fromMemory;
    std::vector<int> reports;
    const TPosDataTable a = ImportNmeaFile(file.string(), &fromFile, [&](int p) { reports.push_back(p); }, kYear);
    const TPosDataTable b = ImportNmea(log, &fromMemory, {}, kYear);
    // The temporary file is deleted before the comparisons, so a failing check does not leave it
    // behind.
    std::filesystem::remove(file);
    // About 8 MiB of 137-byte pairs gives roughly 61000 points, well over this bound.
    EXPECT_GT(a.RowCount(), 50000);
    EXPECT_EQ(WritePosDataTable(a), WritePosDataTable(b));
    EXPECT_EQ(fromFile.Lines, fromMemory.Lines);
    EXPECT_EQ(fromFile.Points, fromMemory.Points);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
}

}  // namespace
