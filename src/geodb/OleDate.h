#pragma once
// Date-times as day counts since 1899-12-30 00:00 (local time, no zone);
// the fraction is the time of day.
#include <cstdint>
#include <string>

namespace velmora {

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
};

double EncodeOleDate(const TDateParts& p);
// False for values that are not a date (NaN, infinite, beyond year 9999).
bool DecodeOleDate(double value, TDateParts& out);
// A file time (seconds since 1970 UTC) as local date-time.
double UnixToOleLocal(int64_t unixSeconds);
// "YYYY-MM-DD HH:NN:SS"; invalid values give "0000-00-00 00:00:00".
std::string FormatOleDate(double value);

}  // namespace velmora
