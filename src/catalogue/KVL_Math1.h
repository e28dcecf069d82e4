#pragma once
// ScanDateTime, which reads a date-time text by a pattern of format letters,
// and EConvertError, which it raises for dates that do not exist.
//
// Pattern grammar. A field is a run of one field letter; anything else is a
// literal that must stand at the start of the remaining text.
//   yyyy  4 digits, year             yy    2 digits, year by the century window
//   MMMM  full English month name    MMM   3-letter month name (case ignored)
//   MM    2 digits, month            M     variable-length number, month
//   dddd  full English day name      ddd   short day name (checked, skipped)
//   dd    2 digits, day              d     variable-length number, day
//   HH H  hour, 24-hour clock        hh h  hour, 12-hour clock
//   mm m  minute (lower case m)      ss s  second
//   tt    "am" is morning, any other 2 characters afternoon
//   t     "a" is morning, any other character afternoon
//   'x' or "x"  a quoted literal; a doubled quote inside stands for one quote
// A fixed-width number is exactly its width of decimal digits. A
// variable-length number skips blanks (never the text's last character), takes
// an optional sign and all digits that follow (0 when there are none).
// Century window for yy in year c: the year in [c-50, c+49] ending in yy.
//
// Legal:   "yyyy:MM:dd HH:mm:ss", "HHmmss", "ddMMyyHHmmss", "d.MMM.yy",
//          "h:mm tt", "dddd, d MMMM yyyy", "HH'h'mm"
// Illegal: "yyy" and "MMMMM" (error -2 when reached)
//
// Examples: "2004:08:07 03:29:08" with "yyyy:MM:dd HH:mm:ss" -> 2004-08-07
// 03:29:08; "032908" with "HHmmss" -> 0.1452... (the time alone); "7:05 pm"
// with "h:mm tt" -> 19:05; "2004-08-07" with "yyyy:MM:dd" -> error -1.
#include <stdexcept>
#include <string_view>

namespace velmora {

// An impossible date or time (month 13, 30 February, hour 25) met by
// ScanDateTime; its text names the values.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Scans `text` from the left by `pattern`; text left over is ignored.
// `language` selects the month and day names; only English (1) exists, and
// every value reads English names.
// errorCode: 0 success; -1 a literal is not at the start of the remaining
// text; -2 the pattern holds an unknown run of field letters; -3 a field's
// text is no number or no name matches. The result is 0 whenever errorCode
// is not 0.
// Result: a day count since 1899-12-30 with the time of day as fraction;
// when year, month and day are all 0, the time alone (below 1).
// Raises EConvertError when the fields give a date or time that does not
// exist (year 0 with a month or day, hour 24 and above, second 60...).
double ScanDateTime(std::string_view text, std::string_view pattern, int language, int& errorCode);

// As above with the current year for the century window given (tests,
// reproducible imports); the overload above uses the system clock's year.
double ScanDateTime(std::string_view text, std::string_view pattern, int language, int& errorCode,
                    int currentYear);

}  // namespace velmora
