#pragma once
// Values of the extraction script language (TExtractor) and their text forms.
#include <string>
#include <string_view>

namespace velmora {

enum class TScriptValueType { svText, svNumber, svBoolean, svDateTime };

// One script value. Numbers and date-times live in Number (a date-time is a
// day count since 1899-12-30 with the time as fraction), booleans in Boolean,
// texts in Text.
struct TScriptValue {
    TScriptValueType Type = TScriptValueType::svText;
    std::string Text;
    double Number = 0;
    bool Boolean = false;

    static TScriptValue FromText(std::string text);
    static TScriptValue FromNumber(double value);
    static TScriptValue FromBoolean(bool value);
    static TScriptValue FromDateTime(double dayCount);

    // Text form: texts as they are, numbers in the shortest form that reads
    // back exactly ("47.466222", "384", "1e+21"), booleans "TRUE"/"FALSE",
    // date-times "YYYY-MM-DD HH:NN:SS" (the day count when out of range).
    std::string ToText() const;
    // The numeric reading: numbers and date-times as they are, booleans 1 or
    // 0, texts when they hold a number (ParseScriptNumber). False otherwise.
    bool ToNumber(double& value) const;
};

// Reads a decimal number with a full stop, optional sign, fraction and
// exponent, blanks and tabs around it allowed ("  48.137154", "-777", "1e3").
// No "inf" or "nan", no thousands separators. On failure `value` is unchanged.
bool ParseScriptNumber(std::string_view text, double& value);

// Shortest text that reads back as the same double.
std::string FormatScriptNumber(double value);

// Day count (1899-12-30 = 0, time as fraction) as "YYYY-MM-DD HH:NN:SS",
// rounded to the nearest second. False for NaN, infinities and years outside
// 1 to 9999; `text` is then unchanged.
bool FormatDayCount(double dayCount, std::string& text);

}  // namespace velmora
