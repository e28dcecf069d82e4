/*
 * Builds typed script values through the From* factories, each setting Type and the field that
 * type uses, and converts them to text or number. ToText and ToNumber switch on Type: texts become
 * numbers through ParseScriptNumber, numbers become text through FormatScriptNumber, and
 * date-times through FormatDayCount. FormatDayCount splits a day count into whole days and seconds
 * of the day and turns the days into a calendar date with CivilFromDays.
 */
#include "ScriptValue.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace velmora {

TScriptValue TScriptValue::FromText(std::string text) {
    TScriptValue v;
    v.Type = TScriptValueType::svText;
    v.Text = std::move(text);
    return v;
}

TScriptValue TScriptValue::FromNumber(double value) {
    TScriptValue v;
    v.Type = TScriptValueType::svNumber;
    v.Number = value;
    return v;
}

TScriptValue TScriptValue::FromBoolean(bool value) {
    TScriptValue v;
    v.Type = TScriptValueType::svBoolean;
    v.Boolean = value;
    return v;
}

TScriptValue TScriptValue::FromDateTime(double dayCount) {
    TScriptValue v;
    v.Type = TScriptValueType::svDateTime;
    v.Number = dayCount;
    return v;
}

std::string TScriptValue::ToText() const {
    switch (Type) {
        case TScriptValueType::svText:
            return Text;
        case TScriptValueType::svNumber:
            return FormatScriptNumber(Number);
        case TScriptValueType::svBoolean:
            return Boolean ? "TRUE" : "FALSE";
        case TScriptValueType::svDateTime: {
            std::string text;
            if (FormatDayCount(Number, text)) return text;
            return FormatScriptNumber(Number);
        }
    }
    return Text;
}

bool TScriptValue::ToNumber(double& value) const {
    switch (Type) {
        case TScriptValueType::svNumber:
        case TScriptValueType::svDateTime:
            value = Number;
            return true;
        case TScriptValueType::svBoolean:
            value = Boolean ? 1 : 0;
            return true;
        case TScriptValueType::svText:
            return ParseScriptNumber(Text, value);
    }
    return false;
}

bool ParseScriptNumber(std::string_view text, double& value) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    // The sign is taken off here because from_chars accepts a leading "-" but not "+"; a second
    // sign, as in "--5", then fails the digit check below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hexadecimal forms.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return false;
    // Accepts ".5" but rejects "." alone and ".e3".
    if (text.front() == '.' && (text.size() < 2 || !std::isdigit(static_cast<unsigned char>(text[1]))))
        return false;
    double parsed = 0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) return false;
    // The parse must consume the whole trimmed text, so "12abc" is rejected; `value` stays
    // unchanged on every failure.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    value = negative ? -parsed : parsed;
    return true;
}

std::string FormatScriptNumber(double value) {
    char buffer[64];
    // to_chars without a precision gives the shortest form that reads back exactly, which fits
    // easily in 64 bytes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's method).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    // Moves the origin to a 1 March so the leap day ends each year; an era is 400 years, 146097
    // days.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
}

}  // namespace

bool FormatDayCount(double dayCount, std::string& text) {
    // 1 January of the year 1 and 31 December 9999 as day counts.
    if (!(dayCount >= -693593.0 && dayCount < 2958466.0)) return false;
    // Rounding to whole seconds first lets a time such as 23:59:59.7 carry into the next day.
    const long long seconds = std::llround(dayCount * 86400.0);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so negative counts need this correction: seconds -3600 gives
    // days 0 and rest -3600, corrected to days -1 and rest 82800, which is 1899-12-29 23:00:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long y = 0;
    unsigned m = 0, d = 0;
    // Shifts the origin from 1899-12-30 to 1970-01-01, the day 0 of CivilFromDays.
    CivilFromDays(days - 25569, y, m, d);
    // Rounding just below the upper bound can still reach the year 10000, so the year is checked
    // again.
    if (y < 1 || y > 9999) return false;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, rest / 3600,
                  rest / 60 % 60, rest % 60);
    text = buffer;
    return true;
}

}  // namespace velmora
