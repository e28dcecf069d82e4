/*
 * Converts between calendar parts and day counts since 1899-12-30, whose fraction is the time of
 * day, using Hinnant's day-number conversions in both directions. Before the epoch the integer
 * part still picks the day and the fraction's magnitude the time, so encoding and decoding invert
 * each other to the second. UnixToOleLocal goes through the C library's local time, and
 * FormatOleDate decodes and prints.
 */
#include "OleDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace velmora {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so a leap day falls at the end of the counted year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// A constant, so that dates made while other files initialise their statics
// are right too.
constexpr int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

double EncodeOleDate(const TDateParts& p) {
    // The day part is subtracted for dates before the epoch: 1899-12-29 12:00 gives days -1 and
    // fraction 0.5, hence -1.5.
    double days = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) - kOleEpoch);
    double frac = (p.Hour * 3600.0 + p.Minute * 60.0 + p.Second) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight.
    return days >= 0 ? days + frac : days - frac;
}

bool DecodeOleDate(double value, TDateParts& out) {
    if (!std::isfinite(value) || std::fabs(value) > 2958465.0) return false;
    // Truncating toward zero pairs with the encoding rule: -1.5 gives whole -1 and 43200 seconds,
    // which is 1899-12-29 12:00.
    double whole = std::trunc(value);
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(value - whole) * 86400.0));
    auto day = static_cast<int64_t>(whole);
    // For example, 0.9999999 rounds to 86400 seconds and becomes day 1 at 00:00:00, while
    // -0.9999999 becomes day -1 at 00:00:00, which is exactly what encoding 1899-12-29 00:00
    // gives.
    if (seconds >= 86400) {  // rounding carried into the next day
        seconds -= 86400;
        day += value < 0 ? -1 : 1;
    }
    CivilFromDays(day + kOleEpoch, out.Year, out.Month, out.Day);
    out.Hour = static_cast<int>(seconds / 3600);
    out.Minute = static_cast<int>(seconds / 60 % 60);
    out.Second = static_cast<int>(seconds % 60);
    return true;
}

double UnixToOleLocal(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // localtime_r fills in a years-since-1900 and zero-based month, hence the offsets below.
    localtime_r(&t, &tm);
    return EncodeOleDate({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

std::string FormatOleDate(double value) {
    TDateParts p;
    if (!DecodeOleDate(value, p)) return "0000-00-00 00:00:00";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                  p.Minute, p.Second);
    return buf;
}

}  // namespace velmora
