#include "SimpleFilter.h"

#include <cmath>
#include <cstdio>

#include "GeoDBTypes.h"
#include "KVL_Math1.h"
#include "ScanAngle.h"
#include "ScriptValue.h"

namespace velmora {

namespace {

constexpr std::string_view kKeys[] = {"Nicename=", "Separator=",  "StartTrig=", "StopTrig=", "Skip=",
                                      "Columns=",  "Conversion=", "DateFmt=",   "TimeFmt="};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutBytes(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s.substr(0, n));
}

bool ReadInt(std::string_view s, int& value) {
    double x = 0;
    if (!ParseScriptNumber(s, x) || x != std::trunc(x) || !(x >= -1e9 && x <= 1e9)) return false;
    value = static_cast<int>(x);
    return true;
}

std::string Fixed(double value, int decimals) {
    // "-0.000000" would read as a southern or western zero.
    const double scale = std::pow(10.0, decimals);
    if (std::fabs(value) * scale < 0.5) value = 0;
    // Huge numbers take hundreds of digits in this form.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

bool ScanDate(std::string_view text, const std::string& pattern, double& value) {
    int errorCode = 0;
    try {
        const double v = ScanDateTime(TrimBlanks(text), pattern, 1, errorCode);
        if (errorCode != 0) return false;
        value = v;
        return true;
    } catch (const std::exception&) {
        return false;  // a date that does not exist
    }
}

}  // namespace

bool IsSimpleFilterText(std::string_view filterText) {
    return filterText.find(kWizardMark) != std::string_view::npos;
}

std::string SimpleFilterToText(const TSimpleFilter& f) {
    std::string name = f.Name;
    // "]" ends the name when it is read back; line breaks would end the line.
    for (char& c : name)
        if (c == ']' || c == '\r' || c == '\n') c = ' ';
    name = std::string(TrimBlanks(name));
    auto oneLine = [](std::string s) {
        for (char& c : s)
            if (c == '\r' || c == '\n') c = ' ';
        return s;
    };
    std::string columns;
    for (size_t i = 0; i < f.Columns.size(); ++i) {
        if (i) columns += ',';
        columns += std::to_string(f.Columns[i]);
    }
    std::string t;
    t += "# [Nicename=" + name + "]\r\n";
    t += std::string(kWizardMark) + " - DO NOT EDIT MANUALLY!\r\n";
    t += "Skip=" + std::to_string(f.Skip) + "\r\n";
    t += "Separator=" + oneLine(CutBytes(f.Separator, kMaxSeparatorBytes)) + "\r\n";
    t += "Columns=" + columns + "\r\n";
    t += "Conversion=" + std::to_string(f.Conversion) + "\r\n";
    t += "DateFmt=" + oneLine(f.DateFmt) + "\r\n";
    t += "TimeFmt=" + oneLine(f.TimeFmt) + "\r\n";
    t += "StartTrig=" + oneLine(f.StartTrig) + "\r\n";
    t += "StopTrig=" + oneLine(f.StopTrig) + "\r\n";
    return t;
}

TSimpleFilter SimpleFilterFromText(std::string_view text) {
    TSimpleFilter f;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;

        size_t best = std::string_view::npos;
        std::string_view key;
        for (std::string_view k : kKeys) {
            const size_t at = line.find(k);
            if (at < best) {
                best = at;
                key = k;
            }
        }
        if (best == std::string_view::npos) continue;
        const std::string_view value = line.substr(best + key.size());
        if (key == "Nicename=") {
            f.Name = std::string(TrimBlanks(value.substr(0, value.find(']'))));
        } else if (key == "Separator=") {
            f.Separator = CutBytes(value, kMaxSeparatorBytes);
        } else if (key == "StartTrig=") {
            f.StartTrig = std::string(value);
        } else if (key == "StopTrig=") {
            f.StopTrig = std::string(value);
        } else if (key == "Skip=") {
            int n = 0;
            if (ReadInt(value, n) && n >= 0) f.Skip = n;
        } else if (key == "Columns=") {
            f.Columns.fill(0);
            size_t from = 0;
            for (size_t k = 0; k < f.Columns.size() && from <= value.size(); ++k) {
                size_t comma = value.find(',', from);
                if (comma == std::string_view::npos) comma = value.size();
                int n = 0;
                if (ReadInt(value.substr(from, comma - from), n) && n >= 0 && n <= kMaxFieldNumber)
                    f.Columns[k] = n;
                from = comma + 1;
            }
        } else if (key == "Conversion=") {
            int n = 0;
            if (ReadInt(value, n) && n >= acNone && n <= acMetresToFeet) f.Conversion = n;
        } else if (key == "DateFmt=") {
            f.DateFmt = std::string(value);
        } else if (key == "TimeFmt=") {
            f.TimeFmt = std::string(value);
        }
    }
    return f;
}

TSeparator DecodeSeparator(std::string_view s) {
    TSeparator result;
    for (size_t i = 0; i < s.size();) {
        if (s.substr(i, 2) == "\\#" && i + 2 < s.size() && s[i + 2] >= '0' && s[i + 2] <= '9') {
            size_t j = i + 2;
            unsigned code = 0;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
                code = code * 10 + static_cast<unsigned>(s[j] - '0');
                if (code > 0x10FFFF) code = 0x110000;  // stays out of range
                ++j;
            }
            if (code == 129) {
                result.Mode = TSeparator::smBlanks;
            } else if (code == 130) {
                result.Mode = TSeparator::smColumns;
            } else if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                result.Text += s.substr(i, j - i);  // no character: taken as written
            } else {
                AppendUtf8(result.Text, code);
            }
            i = j;
        } else {
            result.Text += s[i++];
        }
    }
    if (result.Mode != TSeparator::smPlain) result.Text.clear();
    return result;
}

std::vector<std::string> SplitFields(std::string_view line, const TSeparator& sep) {
    std::vector<std::string> fields;
    if (sep.Mode == TSeparator::smPlain) {
        if (sep.Text.empty()) {
            fields.emplace_back(line);
            return fields;
        }
        size_t from = 0;
        for (;;) {
            const size_t at = line.find(sep.Text, from);
            if (at == std::string_view::npos) break;
            fields.emplace_back(line.substr(from, at - from));
            from = at + sep.Text.size();
        }
        fields.emplace_back(line.substr(from));
        return fields;
    }
    line = TrimBlanks(line);
    size_t i = 0;
    std::string current;
    while (i < line.size()) {
        if (!IsBlank(line[i])) {
            current += line[i++];
            continue;
        }
        size_t j = i;
        int blanks = 0;
        bool tab = false;
        while (j < line.size() && IsBlank(line[j])) {
            if (line[j] == '\t')
                tab = true;
            else
                ++blanks;
            ++j;
        }
        if (sep.Mode == TSeparator::smBlanks || tab || blanks >= 2) {
            fields.push_back(std::move(current));
            current.clear();
        } else {
            current.append(line.substr(i, j - i));
        }
        i = j;
    }
    fields.push_back(std::move(current));
    return fields;
}

std::vector<std::string> SimpleFilterHeaders(const TSimpleFilter& f) {
    std::vector<std::string> h;
    if (f.Columns[scLatitude]) h.emplace_back("Latitude");
    if (f.Columns[scLongitude]) h.emplace_back("Longitude");
    if (f.Columns[scAltitude]) h.emplace_back("Altitude");
    if (f.Columns[scDate] || f.Columns[scTime]) h.emplace_back("Date");
    if (f.Columns[scText]) h.emplace_back("Add.Text");
    return h;
}

TSimpleLineResult ApplySimpleFilterToLine(const TSimpleFilter& f, std::string_view line) {
    TSimpleLineResult r;
    r.Fields = SplitFields(line, DecodeSeparator(f.Separator));
    r.Headers = SimpleFilterHeaders(f);
    const auto field = [&](TSimpleColumn c, std::string_view& out) {
        const int n = f.Columns[c];
        if (n < 1 || size_t(n) > r.Fields.size()) {
            r.Error = "field " + std::to_string(n) + " missing";
            return false;
        }
        out = r.Fields[size_t(n) - 1];
        return true;
    };
    std::string_view text;
    for (TSimpleColumn c : {scLatitude, scLongitude}) {
        if (!f.Columns[c]) continue;
        if (!field(c, text)) return r;
        double degrees = 0;
        if (!ScanAngle(text, true, degrees) && !ScanAngle(text, false, degrees) &&
            !ParseScriptNumber(text, degrees)) {
            r.Error = "no angle: " + std::string(text);
            return r;
        }
        r.Values.push_back(Fixed(degrees, 6));
    }
    if (f.Columns[scAltitude]) {
        if (!field(scAltitude, text)) return r;
        double altitude = 0;
        if (!ParseScriptNumber(text, altitude)) {
            r.Error = "no number: " + std::string(text);
            return r;
        }
        if (f.Conversion == acFeetToMetres) altitude *= 0.3048;
        if (f.Conversion == acMetresToFeet) altitude /= 0.3048;
        r.Values.push_back(Fixed(std::round(altitude), 0));
    }
    if (f.Columns[scDate] || f.Columns[scTime]) {
        double when = 0;
        if (f.Columns[scDate]) {
            if (!field(scDate, text)) return r;
            if (!ScanDate(text, f.DateFmt, when)) {
                r.Error = "no date: " + std::string(text);
                return r;
            }
        }
        if (f.Columns[scTime]) {
            if (!field(scTime, text)) return r;
            double time = 0;
            if (!ScanDate(text, f.TimeFmt, time)) {
                r.Error = "no time: " + std::string(text);
                return r;
            }
            when = std::floor(when) + (time - std::floor(time));
        }
        std::string written;
        if (!FormatDayCount(when, written)) {
            r.Error = "date out of range";
            return r;
        }
        r.Values.push_back(written);
    }
    if (f.Columns[scText]) {
        if (!field(scText, text)) return r;
        r.Values.emplace_back(text);
    }
    r.Valid = true;
    return r;
}

}  // namespace velmora
