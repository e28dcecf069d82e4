/*
 * Table-driven and single tests pin down ScanDateTime, which reads a date or a time from text by a
 * field pattern and then does one of three things: it returns an OLE date, it sets a negative
 * error code, or it throws EConvertError for a value that cannot exist. Scan folds each call into
 * one comparable string, so a table row states its whole outcome in one column. The table covers
 * literals, month and day names, fixed and variable widths, the 12-hour clock and unknown runs of
 * field letters. The tests after it cover the two-digit-year window, time-only fractions, days
 * before the epoch, impossible values and the reset of the error code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "KVL_Math1.h"
#include "OleDate.h"

using namespace velmora;

namespace {

// The window tests below show what this value decides: with 2026, "76" reads as 1976 but "75"
// reads as 2075.
constexpr int kYear = 2026;  // current year for the century window in these tables

// Outcomes map to strings as follows: a throw gives "EConvertError", an error code with a zero
// result gives "0", a value below one day gives "T" plus a clock time, and anything else gives
// FormatOleDate text. err is passed back by reference so the caller can check the code as well.
std::string Scan(std::string_view text, std::string_view pattern, int& err, int year = kYear) {
    double v = 0;
    try {
        v = ScanDateTime(text, pattern, 1, err, year);
    } catch (const EConvertError&) {
        return "EConvertError";
    }
    // A nonzero result together with an error gets its own string, so a table row cannot mistake
    // it for the expected "0".
    if (err != 0) return v == 0 ? "0" : "nonzero result with error";
    // A value below 1 is a fraction of one day. Zero also lands here, which is how the all-zero
    // EXIF stamp prints as T00:00:00.
    if (v < 1) {
        // Rounding recovers whole seconds despite the double. For example, 03:29:08 is 12548 s,
        // stored as about 0.145231 days, and lround gives 12548 back.
        const long secs = std::lround(v * 86400);
        char buf[32];
        // With 12548 s: 12548/3600 = 3, 12548/60 % 60 = 29 and 12548 % 60 = 8, so the result is
        // "T03:29:08".
        std::snprintf(buf, sizeof buf, "T%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
        return buf;
    }
    return FormatOleDate(v);
}

// Each row holds the input text, the pattern, the error code expected after the call, and the
// string Scan is expected to give.
struct Case {
    const char* text;
    const char* pattern;
    int error;
    const char* expected;  // FormatOleDate text, "T" + time for a time alone, "0" on error
};

// gtest names a failing parameter with this, showing its text and pattern instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << "\" with \"" << c.pattern << '"'; }

class ScanDateTimeTable : public testing::TestWithParam<Case> {};

TEST_P(ScanDateTimeTable, GivesDateOrErrorCode) {
    const Case& c = GetParam();
    // err starts at 99, so a call that never writes it fails the second check. Even the rows that
    // throw expect 0, so the code must be set before the exception leaves.
    int err = 99;
    EXPECT_EQ(Scan(c.text, c.pattern, err), c.expected);
    EXPECT_EQ(err, c.error);
}

// The codes in this table are -1 where a literal does not stand at the start of the remaining
// text, -2 for an unknown run of field letters, and -3 where a field cannot be read from the text.
// A zero code still throws when the values form no date, as with a year alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanDateTimeTable,
    testing::Values(
        // Patterns the program uses.
        Case{"2004:08:07 03:29:08", "yyyy:MM:dd HH:mm:ss", 0, "2004-08-07 03:29:08"},
        Case{"032908.379", "HHmmss", 0, "T03:29:08"},
        Case{"070804032908", "ddMMyyHHmmss", 0, "2004-08-07 03:29:08"},
        Case{"032908", "ddMMyyHHmmss", -3, "0"},  // NMEA time without its date
        Case{"20191023222507", "yyyyMMddHHmmss", 0, "2019-10-23 22:25:07"},
        Case{"2019-10-23 22:25:07", "yyyy-MM-dd HH:mm:ss", 0, "2019-10-23 22:25:07"},
        // An all-zero EXIF stamp is "no date": the time alone, 0.
        Case{"0000:00:00 00:00:00", "yyyy:MM:dd HH:mm:ss", 0, "T00:00:00"},
        // Literals must stand at the start of the rest of the text.
        Case{"2004-08-07 03:29:08", "yyyy:MM:dd HH:mm:ss", -1, "0"},
        Case{"x2004", "yyyy", -3, "0"},
        Case{"2004", "yyyy", 0, "EConvertError"},  // a year without month and day is no date
        Case{"at 2004-8-7", "'at' yyyy-M-d", 0, "2004-08-07 00:00:00"},
        Case{"at 2004-8-7", "'At' yyyy-M-d", -1, "0"},
        Case{"o'clock 5", "'o''clock' H", 0, "T05:00:00"},
        Case{"2004/8", "\"/\"", -1, "0"},
        // Names.
        Case{"15.jun.07", "d.MMM.yy", 0, "2007-06-15 00:00:00"},
        Case{"15.jux.07", "d.MMM.yy", -3, "0"},
        Case{"ju", "MMM", -3, "0"},
        Case{"Saturday, 7 AUGUST 2004", "dddd, d MMMM yyyy", 0, "2004-08-07 00:00:00"},
        Case{"sat 7 aug 2004", "ddd d MMM yyyy", 0, "2004-08-07 00:00:00"},
        Case{"Sonntag", "dddd", -3, "0"},
        // Fixed widths take exactly their width; variable fields take digits.
        Case{"7:30", "MM:dd", -3, "0"},
        Case{"7/3/2004", "M/d/yyyy", 0, "2004-07-03 00:00:00"},
        Case{"  7/  3/2004", "M/d/yyyy", 0, "2004-07-03 00:00:00"},
        Case{"+7/3/2004", "M/d/yyyy", 0, "2004-07-03 00:00:00"},
        Case{"9", "H", 0, "T09:00:00"},
        Case{" ", "H", 0, "T00:00:00"},
        Case{"20-1-1", "yyyy-M-d", -3, "0"},
        // 12-hour clock.
        Case{"7:05 pm", "h:mm tt", 0, "T19:05:00"},
        Case{"12:05 am", "h:mm tt", 0, "T00:05:00"},
        Case{"12:05 PM", "h:mm tt", 0, "T12:05:00"},
        Case{"07:05 AM", "hh:mm tt", 0, "T07:05:00"},
        Case{"7:05 p", "h:mm t", 0, "T19:05:00"},
        Case{"7:05 A", "h:mm t", 0, "T07:05:00"},
        Case{"19:05 am", "H:mm tt", 0, "T19:05:00"},  // 24-hour clock ignores the half
        Case{"7:05 p", "h:mm tt", -3, "0"},
        // Unknown runs of field letters.
        Case{"2004", "yyy", -2, "0"},
        Case{"2004", "y", -2, "0"},
        Case{"August", "MMMMM", -2, "0"},
        Case{"Saturday", "ddddd", -2, "0"},
        Case{"123", "sss", -2, "0"},
        Case{"pm", "ttt", -2, "0"},
        Case{"120", "HHH", -2, "0"},
        // The first error stops the scan.
        Case{"x", "yyyyyy", -2, "0"},
        Case{"2004", "yyyy:yyy", -1, "0"},
        // Leftover text is ignored; an empty pattern reads nothing.
        Case{"2004:08:07 and more", "yyyy:MM:dd", 0, "2004-08-07 00:00:00"},
        Case{"anything", "", 0, "T00:00:00"}));

// Two digits resolve into the 100 years from the current year minus 50 to the current year plus
// 49. For 2026, "76" gives 1976 and "75" gives 2075. For 2057, "07" gives 2007, the lowest year in
// the window, while for 2058 it gives 2107.
TEST(ScanDateTime, TwoDigitYearFollowsFiftyYearWindow) {
    int err = 0;
    for (int year = 2000; year <= 2056; ++year)
        EXPECT_EQ(Scan("150607", "ddMMyy", err, year), "2007-06-15 00:00:00") << "current year " << year;
    EXPECT_EQ(Scan("010180", "ddMMyy", err, 2026), "1980-01-01 00:00:00");
    EXPECT_EQ(Scan("010176", "ddMMyy", err, 2026), "1976-01-01 00:00:00");
    EXPECT_EQ(Scan("010175", "ddMMyy", err, 2026), "2075-01-01 00:00:00");
    EXPECT_EQ(Scan("010107", "ddMMyy", err, 2057), "2007-01-01 00:00:00");
    EXPECT_EQ(Scan("010107", "ddMMyy", err, 2058), "2107-01-01 00:00:00");
}

TEST(ScanDateTime, TimeAloneIsFractionOfOneDay) {
    int err = 1;
    // 23:59:59 is 86399 s, so v = 86399/86400, about 0.999988. It stays below 1, so no day is
    // added.
    const double v = ScanDateTime("235959", "HHmmss", 1, err, kYear);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(v, (23 * 3600 + 59 * 60 + 59) / 86400.0, 1e-12);
    EXPECT_LT(v, 1.0);
}

// The only requirement here is that 06:00 on a day before the epoch comes back unchanged through
// FormatOleDate.
TEST(ScanDateTime, DatesBeforeEpochKeepTimeForward) {
    int err = 1;
    const double v = ScanDateTime("1899-12-29 06:00:00", "yyyy-MM-dd HH:mm:ss", 1, err, kYear);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(FormatOleDate(v), "1899-12-29 06:00:00");
}

TEST(ScanDateTime, ImpossibleDatesAndTimesRaise) {
    // Leap rules appear in these rows: 2005 is not a leap year, and 1900 is divisible by 100 but
    // not by 400. Also present are year 0, month 0 and month 13, hour 24 or 25, minute or second
    // 60, 13 pm, a negative month, and 20 digits of seconds, which is more than any 64-bit integer
    // holds.
    const Case impossible[] = {
        {"2004-13-01", "yyyy-MM-dd", 0, ""},          {"2005-02-29", "yyyy-MM-dd", 0, ""},
        {"1900-02-29", "yyyy-MM-dd", 0, ""},          {"0000-01-01", "yyyy-MM-dd", 0, ""},
        {"2004-00-01", "yyyy-MM-dd", 0, ""},          {"250000", "HHmmss", 0, ""},
        {"240000", "HHmmss", 0, ""},                  {"236000", "HHmmss", 0, ""},
        {"235960", "HHmmss", 0, ""},                  {"13:00 pm", "h:mm tt", 0, ""},
        {"-5/3/2004", "M/d/yyyy", 0, ""},             {"99999999999999999999", "s", 0, ""},
    };
    for (const Case& c : impossible) {
        int err = 99;
        EXPECT_THROW(ScanDateTime(c.text, c.pattern, 1, err, kYear), EConvertError) << c.text;
    }
    int err = 0;
    // 2004 is divisible by 4, and 2000 by 400, so both leap days must be accepted.
    EXPECT_EQ(Scan("2004-02-29", "yyyy-MM-dd", err), "2004-02-29 00:00:00");
    EXPECT_EQ(Scan("2000-02-29", "yyyy-MM-dd", err), "2000-02-29 00:00:00");
}

// The -3 from the failed call must not carry over: the next successful call has to write 0.
TEST(ScanDateTime, ErrorCodeResetOnEachCall) {
    int err = 0;
    ScanDateTime("x", "yyyy", 1, err, kYear);
    EXPECT_EQ(err, -3);
    ScanDateTime("2004-1-1", "yyyy-M-d", 1, err, kYear);
    EXPECT_EQ(err, 0);
}

// This overload takes the year from the system clock, so the expectation holds only while that
// year lies between 2000 and 2056, as the window test shows.
TEST(ScanDateTime, SystemYearOverloadUsesWindow) {
    int err = 1;
    const double v = ScanDateTime("150607", "ddMMyy", 1, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(FormatOleDate(v), "2007-06-15 00:00:00");  // holds for current years 2000 to 2056
}

}  // namespace
