/*
 * Parses date and time text against a format pattern into an OLE date value. ScanDateTime walks
 * the pattern: each run of one field letter goes to TScan::Field, which takes digits or English
 * month and day names from the remaining text. Quoted and unquoted literals must match the text
 * exactly. After the scan a 12-hour time is converted, ranges are checked and the values are
 * encoded. A pattern mismatch sets a negative errorCode and returns 0, while values out of range
 * raise EConvertError; the language argument is not consulted.
 */
#include "KVL_Math1.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "OleDate.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",
                                                      "May",     "June",     "July",      "August",
                                                      "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                   "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 7> kShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Field values are clamped here: anything this large is no date anyway, and
// the clamp keeps the arithmetic free of overflow.
constexpr int64_t kValueLimit = 1'000'000'000;

constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

constexpr bool IsFieldLetter(char c) {
    return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 't';
}
constexpr bool IsQuote(char c) { return c == '\'' || c == '"'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The local calendar year, used as the centre of the two-digit-year window.
int SystemYear() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// The scanner's state: the rest of the text and the values read so far.
struct TScan {
    std::string_view text;
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool twelveHour = false;
    bool afternoon = false;

    // Exactly `width` decimal digits; false (nothing consumed) otherwise.
    bool Fixed(size_t width, int64_t& value) {
        // The value is written only on success, so a failed field leaves the earlier value
        // untouched.
        if (text.size() < width) return false;
        int64_t v = 0;
        for (size_t i = 0; i < width; ++i) {
            if (!IsDigit(text[i])) return false;
            v = v * 10 + (text[i] - '0');
        }
        value = v;
        text.remove_prefix(width);
        return true;
    }

    // Skips leading blanks, though never the last character, then reads an optional sign and any
    // number of digits; no digits gives 0 without error. Digits beyond the limit are consumed but
    // no longer added. Example: "  -7x" gives -7 and leaves "x".
    int64_t Variable() {
        while (text.size() > 1 && text.front() == ' ') text.remove_prefix(1);
        bool negative = false;
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        int64_t v = 0;
        while (!text.empty() && IsDigit(text.front())) {
            if (v < kValueLimit) v = v * 10 + (text.front() - '0');
            text.remove_prefix(1);
        }
        return negative ? -v : v;
    }

    // Index of the name that the text begins with (first of the list wins).
    template <size_t N>
    int Name(const std::array<std::string_view, N>& names) {
        // Compared without ASCII case; the first name the text begins with is consumed.
        for (size_t i = 0; i < N; ++i) {
            if (StartsWithNoCase(text, names[i])) {
                text.remove_prefix(names[i].size());
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // One field of `count` letters `letter`: 0, -2 or -3.
    int Field(char letter, size_t count, int currentYear) {
        // Returns -2 for a letter count the field does not support and -3 when the text does not
        // fit it.
        int64_t v = 0;
        switch (letter) {
            case 'y':
                if (count == 4) return Fixed(4, year) ? 0 : -3;
                if (count == 2) {
                    if (!Fixed(2, v)) return -3;
                    // A two-digit year falls in the hundred years starting 50 before currentYear.
                    // With 2024: low 1974, base 1900; "80" gives 1980 and "30" gives 1930, below
                    // 1974, so 2030. The (low - 99) / 100 form floors for negative low.
                    const int64_t low = currentYear - 50;
                    const int64_t base = (low >= 0 ? low / 100 : (low - 99) / 100) * 100;
                    year = base + v;
                    if (year < low) year += 100;
                    return 0;
                }
                return -2;
            case 'M':
                if (count == 4 || count == 3) {
                    if (count == 3) {
                        // Exactly three characters, compared with the short names.
                        if (text.size() < 3) return -3;
                        for (size_t i = 0; i < kShortMonths.size(); ++i) {
                            if (StartsWithNoCase(text.substr(0, 3), kShortMonths[i])) {
                                month = static_cast<int64_t>(i) + 1;
                                text.remove_prefix(3);
                                return 0;
                            }
                        }
                        return -3;
                    }
                    const int i = Name(kMonths);
                    if (i < 0) return -3;
                    month = i + 1;
                    return 0;
                }
                if (count == 2) return Fixed(2, month) ? 0 : -3;
                if (count == 1) return month = Variable(), 0;
                return -2;
            case 'd':
                if (count > 4) return -2;
                // Day names are consumed but not stored, so the weekday is never checked against
                // the date.
                if (count == 4) return Name(kDays) < 0 ? -3 : 0;
                if (count == 3) return Name(kShortDays) < 0 ? -3 : 0;
                if (count == 2) return Fixed(2, day) ? 0 : -3;
                return day = Variable(), 0;  // count == 1
            case 'H':
            case 'h':
                if (count > 2) return -2;
                // Any "h" field switches to 12-hour reading for the whole pattern; an "H" field
                // does not switch it back.
                if (letter == 'h') twelveHour = true;
                if (count == 2) return Fixed(2, hour) ? 0 : -3;
                return hour = Variable(), 0;
            case 'm':
                if (count > 2) return -2;
                if (count == 2) return Fixed(2, minute) ? 0 : -3;
                return minute = Variable(), 0;
            case 's':
                if (count > 2) return -2;
                if (count == 2) return Fixed(2, second) ? 0 : -3;
                return second = Variable(), 0;
            case 't': {
                if (count > 2) return -2;
                if (text.size() < count) return -3;
                // Only "a" (one letter) or "am" (two letters), in any case, means morning; any
                // other text of that length, such as "PM" or "xy", counts as afternoon.
                afternoon = !StartsWithNoCase(text.substr(0, count), count == 2 ? "am" : "a");
                text.remove_prefix(count);
                return 0;
            }
            default:
                return -2;
        }
    }
};

int DaysInMonth(int64_t year, int64_t month) {
    // Gregorian leap rule; the caller checks month is 1..12 before calling, since the table is
    // indexed by month - 1.
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDaysIn[month - 1];
}

// Message with the three values, e.g. "Invalid date: 2023, 2, 30".
[[noreturn]] void RaiseConvert(const char* what, int64_t a, int64_t b, int64_t c) {
    throw EConvertError(std::string("Invalid ") + what + ": " + std::to_string(a) + ", " + std::to_string(b) +
                        ", " + std::to_string(c));
}

}  // namespace

double ScanDateTime(std::string_view text, std::string_view pattern, int language, int& errorCode) {
    // Two-digit years are placed around the current local year.
    return ScanDateTime(text, pattern, language, errorCode, SystemYear());
}

double ScanDateTime(std::string_view text, std::string_view pattern, int /*language*/, int& errorCode,
                    int currentYear) {
    errorCode = 0;
    TScan s;
    s.text = text;
    size_t p = 0;
    // Stops at the first field or literal that fails.
    while (p < pattern.size() && errorCode == 0) {
        const char c = pattern[p];
        if (IsFieldLetter(c)) {
            size_t n = 1;
            while (p + n < pattern.size() && pattern[p + n] == c) ++n;
            p += n;
            errorCode = s.Field(c, n, currentYear);
        } else if (IsQuote(c)) {
            // Quoted literal up to the matching quote (or the pattern's end);
            // a doubled quote inside stands for one quote character.
            std::string literal;
            ++p;
            while (p < pattern.size()) {
                if (pattern[p] == c) {
                    if (p + 1 < pattern.size() && pattern[p + 1] == c) {
                        literal += c;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                literal += pattern[p++];
            }
            // Quoted literals are compared exactly, case included.
            if (s.text.substr(0, literal.size()) != literal) {
                errorCode = -1;
            } else {
                s.text.remove_prefix(literal.size());
            }
        } else {
            size_t n = 1;
            while (p + n < pattern.size() && !IsFieldLetter(pattern[p + n]) && !IsQuote(pattern[p + n])) ++n;
            const std::string_view literal = pattern.substr(p, n);
            p += n;
            if (s.text.substr(0, n) != literal) {
                errorCode = -1;
            } else {
                s.text.remove_prefix(n);
            }
        }
    }
    // A pattern mismatch returns 0 with errorCode set and raises nothing.
    if (errorCode != 0) return 0;

    // 12 AM becomes 0, 1 PM becomes 13, and 12 PM stays 12.
    if (s.twelveHour) {
        if (s.afternoon) {
            if (s.hour != 12) s.hour += 12;
        } else if (s.hour == 12) {
            s.hour = 0;
        }
    }
    // Checked after the 12-hour conversion, so 13 with "pm" becomes 25 and raises.
    if (!(s.hour >= 0 && s.hour <= 23 && s.minute >= 0 && s.minute <= 59 && s.second >= 0 && s.second <= 59))
        RaiseConvert("time", s.hour, s.minute, s.second);
    // Fraction of a day, e.g. 18:00:00 gives 0.75.
    const double time = (s.hour * 3600.0 + s.minute * 60.0 + static_cast<double>(s.second)) / 86400.0;
    // With year, month and day all 0, whether unread or read as zero, only the time fraction is
    // returned.
    if (s.year == 0 && s.month == 0 && s.day == 0) return time;
    // Year 1..9999, month 1..12 and a day that exists in that month; anything else raises.
    if (!(s.year >= 1 && s.year <= 9999 && s.month >= 1 && s.month <= 12 && s.day >= 1 &&
          s.day <= DaysInMonth(s.year, s.month)))
        RaiseConvert("date", s.year, s.month, s.day);
    return EncodeOleDate({static_cast<int>(s.year), static_cast<int>(s.month), static_cast<int>(s.day),
                          static_cast<int>(s.hour), static_cast<int>(s.minute), static_cast<int>(s.second)});
}

}  // namespace velmora
