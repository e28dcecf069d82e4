/*
 * Reads landmark points from comma-separated text by splitting it into lines, then each line into
 * fields. Latitude, longitude, name and time are taken from the default column order or from the
 * columns a header line names. Number and Time parse each field strictly. ReadCsvPoints stops at
 * the first bad line and returns the points read so far together with a line-numbered error.
 */
#include "LandmarkCsv.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "OleDate.h"

namespace velmora {

namespace {

// A quote toggles a quoted state rather than wrapping a whole field, so a"b"c reads as abc. Inside
// quotes, a doubled quote gives one quote and commas stay literal. The list starts with one field:
// an empty line gives one empty field, and "a," gives two.
std::vector<std::string> SplitCsvLine(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') fields.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
            else quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The whole text must be consumed, so "8.5x" fails; from_chars ignores the locale and refuses a
// leading plus. Infinity and NaN are refused too.
std::optional<double> Number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "YYYY-MM-DD HH:MM:SS" with fixed widths.
std::optional<double> Time(const std::string& text) {
    if (text.size() != 19) return std::nullopt;
    for (size_t i : {4u, 7u})
        if (text[i] != '-') return std::nullopt;
    if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
    if (text[13] != ':' || text[16] != ':') return std::nullopt;
    // Each part must fill its width exactly. A leading minus does parse into the int (a month of
    // "-1"), and the range check below then rejects it.
    auto part = [&](size_t at, size_t len, int& out) {
        const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
        return ec == std::errc() && ptr == text.data() + at + len;
    };
    TDateParts p;
    if (!part(0, 4, p.Year) || !part(5, 2, p.Month) || !part(8, 2, p.Day) || !part(11, 2, p.Hour) ||
        !part(14, 2, p.Minute) || !part(17, 2, p.Second))
        return std::nullopt;
    // February is allowed 29 days here, and the leap test then removes the 29th in common years.
    // So 1900-02-29 fails (divisible by 100, not by 400), while 2000-02-29 passes.
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (p.Year % 4 == 0 && p.Year % 100 != 0) || p.Year % 400 == 0;
    if (p.Year < 1 || p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > kDays[size_t(p.Month - 1)] ||
        (p.Month == 2 && p.Day == 29 && !leap) || p.Hour > 23 || p.Minute > 59 || p.Second > 59)
        return std::nullopt;
    return EncodeOleDate(p);
}

struct TColumns {
    // The defaults are the headerless order: latitude, longitude, name, time.
    int Lat = 0, Long = 1, Name = 2, Time = 3;
};

// A header names at least one column; -1 for a column it does not name.
std::optional<TColumns> HeaderColumns(const std::vector<std::string>& fields) {
    // Every column starts at -1 so that an unnamed one reads as empty later. When a name repeats,
    // the later column wins.
    TColumns c{-1, -1, -1, -1};
    bool any = false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string f = Lower(Trim(fields[i]));
        const int col = static_cast<int>(i);
        if (f == "lat" || f == "latitude") c.Lat = col, any = true;
        else if (f == "lon" || f == "long" || f == "longitude") c.Long = col, any = true;
        else if (f == "name") c.Name = col, any = true;
        else if (f == "time") c.Time = col, any = true;
    }
    return any ? std::optional<TColumns>(c) : std::nullopt;
}

}  // namespace

TCsvPoints ReadCsvPoints(std::string_view text) {
    TCsvPoints result;
    TColumns cols;
    bool first = true;
    size_t lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.Error = "line " + std::to_string(lineNo) + ": " + why;
        return result;
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no newline; npos empties the text and ends the loop after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Trim(line).empty()) continue;
        const std::vector<std::string> fields = SplitCsvLine(line);
        // Only the first non-blank line is tried as a header. A first line naming no column is
        // read as data with the default columns.
        if (first) {
            first = false;
            if (const auto header = HeaderColumns(fields)) {
                cols = *header;
                if (cols.Lat < 0 || cols.Long < 0) return fail("the header names no latitude or no longitude column");
                continue;
            }
        }
        // A column set to -1, or past the end of a short row, reads as empty text. That makes
        // Number fail for a position column but leaves name and time empty.
        auto field = [&](int col) { return col >= 0 && size_t(col) < fields.size() ? Trim(fields[size_t(col)]) : std::string(); };
        TCsvPoint p;
        const auto lat = Number(field(cols.Lat)), lon = Number(field(cols.Long));
        if (!lat || !lon) return fail("latitude and longitude must be decimal numbers");
        if (!(*lat >= -90 && *lat <= 90) || !(*lon >= -180 && *lon <= 180))
            return fail("the position lies outside -90..90, -180..180");
        p.Lat = *lat;
        p.Long = *lon;
        p.Name = field(cols.Name);
        // An empty time leaves Time at 0.
        if (const std::string t = field(cols.Time); !t.empty()) {
            const auto time = Time(t);
            if (!time) return fail("the time must be YYYY-MM-DD HH:MM:SS");
            p.Time = *time;
        }
        // The limit is checked before adding, so exactly kMaxCsvPoints points are accepted and the
        // next data line fails.
        if (result.Points.size() >= kMaxCsvPoints) return fail("more than " + std::to_string(kMaxCsvPoints) + " points");
        result.Points.push_back(std::move(p));
    }
    return result;
}

}  // namespace velmora
