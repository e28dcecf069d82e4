/*
 * Turns single coordinates into the texts of three notations and back, and positions into the
 * clipboard's "lat=...;long=...;height=..." text and back. Formatting drops the sign and rounds to
 * whole units of the last part before splitting them by integer division. Parsing reads
 * blank-separated plain numbers and adds minutes/60 and seconds/3600. The clipboard reader splits
 * at ';', tries ScanAngle on each angle and falls back to the local plain-number reader.
 */
#include "PosCoordText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ScanAngle.h"

namespace velmora {

namespace {

// Splits at runs of blanks and tabs only, so leading, trailing or repeated blanks give no empty
// words: "  48  08.5 " yields two words, and an empty text yields none.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A plain decimal number without sign or exponent.
std::optional<double> Number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // The character test rejects signs, exponents, "inf" and "nan", all of which from_chars would
    // accept. A second dot passes the test but stops from_chars early, so "1.2.3" fails the end
    // check.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Trims blanks and tabs in front, and also CR and LF behind, so a value at the end of a pasted
// line still reads. A lone sign leaves an empty text and gives nullopt.
std::optional<double> SignedNumber(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const auto v = Number(s);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
}

}  // namespace

std::string FormatCoord(double degrees, TCoordNotation notation) {
    const double a = std::fabs(degrees);
    char text[48];
    if (notation == cnDecimal) {
        std::snprintf(text, sizeof text, "%.6f", a);
    } else if (notation == cnDegMin) {
        // Work in whole ten-thousandths of a minute so that the carry is exact.
        const long long units = std::llround(a * 60 * 10000);
        // Example: 48.137154 degrees give 28882292 units; 28882292 / 600000 = 48 degrees, and the
        // remainder 82292 prints as "08.2292".
        const long long d = units / (60 * 10000);
        const long long m = units % (60 * 10000);
        std::snprintf(text, sizeof text, "%lld %02lld.%04lld", d, m / 10000, m % 10000);
    } else {
        // Same scheme in hundredths of a second: 48.137154 degrees round to 17329375 units, giving
        // 48 degrees with 49375 left, i.e. 8 minutes and 1375 hundredths, printed "48 08 13.75".
        const long long units = std::llround(a * 3600 * 100);
        const long long d = units / (3600 * 100);
        const long long rest = units % (3600 * 100);
        const long long m = rest / (60 * 100), s = rest % (60 * 100);
        std::snprintf(text, sizeof text, "%lld %02lld %02lld.%02lld", d, m, s / 100, s % 100);
    }
    return text;
}

std::optional<double> ParseCoord(std::string_view text, TCoordNotation notation) {
    const std::vector<std::string_view> w = Words(text);
    // The notation's value is its count of parts minus one: one word for decimal, two for degrees
    // and minutes, three with seconds.
    if (w.size() != static_cast<size_t>(notation) + 1) return std::nullopt;
    std::vector<double> parts;
    for (size_t i = 0; i < w.size(); ++i) {
        const auto v = Number(w[i]);
        if (!v) return std::nullopt;
        // Only the last part may have a fraction; minutes and seconds stay below 60.
        if (i + 1 < w.size() && *v != std::floor(*v)) return std::nullopt;
        if (i > 0 && *v >= 60) return std::nullopt;
        parts.push_back(*v);
    }
    double degrees = parts[0];
    if (parts.size() > 1) degrees += parts[1] / 60;
    if (parts.size() > 2) degrees += parts[2] / 3600;
    return degrees;
}

std::string PositionClipboardText(double lat, double lon, double height) {
    char text[96];
    std::snprintf(text, sizeof text, "lat=%.6f;long=%.6f;height=%.6f", lat, lon, height);
    return text;
}

std::optional<TClipboardPosition> ParsePositionClipboardText(std::string_view text) {
    TClipboardPosition p;
    bool haveLat = false, haveLong = false;
    size_t start = 0;
    // Runs while start is at most the size so that the last item, after the final ';' or with none
    // at all, is read. On that item find gives npos, end becomes the size and start passes it.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string_view item = text.substr(start, end - start);
        start = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        // Keys lose their blanks and are lowercased, so " LAT =" matches; a key given twice keeps
        // its last readable value.
        std::string key;
        for (char c : item.substr(0, eq))
            if (c != ' ' && c != '\t') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string_view value = item.substr(eq + 1);
        if (key == "lat" || key == "long") {
            double v = 0;
            if (!ScanAngle(value, false, v)) {
                const auto n = SignedNumber(value);
                if (!n) continue;
                v = *n;
            }
            (key == "lat" ? p.Lat : p.Long) = v;
            (key == "lat" ? haveLat : haveLong) = true;
        } else if (key == "height") {
            if (const auto n = SignedNumber(value)) p.Height = *n;
        }
    }
    if (!haveLat || !haveLong || std::fabs(p.Lat) > 90 || std::fabs(p.Long) > 180) return std::nullopt;
    return p;
}

}  // namespace velmora
