/*
 * Parses a latitude or longitude text into decimal degrees by moving one index through it: an
 * optional sign, a number, optionally a degree sign with minutes and seconds, then an optional
 * hemisphere letter, with blanks skipped between the parts. The helpers advance the shared index
 * only past what they accept. Success needs the whole text consumed, and only then is `degrees`
 * written.
 */
#include "ScanAngle.h"

#include <string>

#include "ScriptValue.h"

namespace velmora {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipBlanks(std::string_view s, size_t& i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
}

// Unsigned decimal number "D", "D.d" or ".d" at i.
bool ReadNumber(std::string_view s, size_t& i, double& value) {
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    const std::string_view number = s.substr(start, i - start);
    // A lone dot or no digits at all is no number; the index goes back to where it started, so
    // nothing is consumed.
    if (number.empty() || number == ".") {
        i = start;
        return false;
    }
    return ParseScriptNumber(number, value);
}

bool ReadDegreeSign(std::string_view s, size_t& i) {
    // The two-byte UTF-8 sign is tried before the single byte 0xB0; near the end of the text
    // substr just returns fewer bytes.
    if (s.substr(i, 2) == "\xC2\xB0") {
        i += 2;
        return true;
    }
    if (i < s.size() && s[i] == '\xB0') {
        ++i;
        return true;
    }
    return false;
}

}  // namespace

bool ScanAngle(std::string_view s, bool allowHemisphere, double& degrees) {
    size_t i = 0;
    SkipBlanks(s, i);
    bool negative = false;
    bool signGiven = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        signGiven = true;
        ++i;
    }
    SkipBlanks(s, i);
    double value = 0;
    if (!ReadNumber(s, i, value)) return false;
    SkipBlanks(s, i);
    if (ReadDegreeSign(s, i)) {
        SkipBlanks(s, i);
        double minutes = 0;
        if (ReadNumber(s, i, minutes)) {
            SkipBlanks(s, i);
            if (i >= s.size() || s[i] != '\'') return false;
            ++i;
            // Written as !(x < 60) so that any value not below 60 is refused.
            if (!(minutes < 60)) return false;
            // Example "48°8'13.75\"": 48 + 8/60 + 13.75/3600 ≈ 48.137153.
            value += minutes / 60;
            SkipBlanks(s, i);
            double seconds = 0;
            if (ReadNumber(s, i, seconds)) {
                SkipBlanks(s, i);
                if (i < s.size() && s[i] == '"') {
                    ++i;
                } else if (s.substr(i, 2) == "''") {
                    i += 2;
                }
                if (!(seconds < 60)) return false;
                value += seconds / 3600;
                SkipBlanks(s, i);
            }
        }
    }
    if (i < s.size() && allowHemisphere) {
        const char h = s[i];
        if (h == 'N' || h == 'n' || h == 'E' || h == 'e' || h == 'S' || h == 's' || h == 'W' || h == 'w') {
            // A letter after an explicit sign is refused, so "-33.9S" fails.
            if (signGiven) return false;
            negative = h == 'S' || h == 's' || h == 'W' || h == 'w';
            ++i;
            SkipBlanks(s, i);
        }
    }
    // Leftover text fails: "1e3" stops at 'e', and "33.9 S" fails when hemispheres are not
    // allowed.
    if (i != s.size()) return false;
    degrees = negative ? -value : value;
    return true;
}

}  // namespace velmora
