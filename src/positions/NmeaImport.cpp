#include "NmeaImport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FileSystem.h"
#include "GeoDBTypes.h"
#include "KVL_Math1.h"
#include "OleDate.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

constexpr double kFeetToMetres = 0.3048;
// GGA and RMC pair when their times of day differ by at most 1.001 s; the
// times are read to the whole second, so that is one second at most.
constexpr long kPairSeconds = 1;
constexpr int kSecondsPerDay = 86400;
constexpr size_t kMaxFields = 24;  // more than any GGA or RMC needs

int ClockYear() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A plain decimal number ("12", "-3.5", ".25"); no exponent, inf or nan,
// nothing after it.
bool ParseDecimal(std::string_view s, double& v) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// "ddmm.mmm" (degreeDigits 2) or "dddmm.mmm" (3) with its hemisphere letter;
// an empty field is 0.
bool ParseAngle(std::string_view field, std::string_view hemisphere, size_t degreeDigits, char negative,
                double& out) {
    field = Trim(field);
    if (field.empty()) {
        out = 0;
        return true;
    }
    if (field.size() < degreeDigits) return false;
    int degrees = 0;
    for (size_t i = 0; i < degreeDigits; ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        degrees = degrees * 10 + (field[i] - '0');
    }
    double minutes = 0;
    const std::string_view rest = field.substr(degreeDigits);
    if (!rest.empty() && (rest.front() == '-' || !ParseDecimal(rest, minutes))) return false;
    // Minutes of 60 and more, or beyond the pole or the date line, are
    // damaged data, not a position.
    const double limit = degreeDigits == 2 ? 90.0 : 180.0;
    double v = degrees + minutes / 60.0;
    if (!(minutes < 60.0 && v <= limit)) return false;
    hemisphere = Trim(hemisphere);
    if (!hemisphere.empty() && (hemisphere.front() | 0x20) == negative && hemisphere.size() == 1) v = -v;
    out = v;
    return true;
}

// Checks the "*hh" of a sentence that starts with '$' and cuts it (with
// anything after it) off. False when a checksum is present and wrong or
// malformed.
bool CheckAndStrip(std::string_view& sentence) {
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos) {
        sentence = Trim(sentence);
        return true;
    }
    if (star + 2 >= sentence.size()) return false;
    const int hi = HexValue(sentence[star + 1]);
    const int lo = HexValue(sentence[star + 2]);
    if (hi < 0 || lo < 0) return false;
    unsigned char sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    if (sum != ((hi << 4) | lo)) return false;
    sentence = sentence.substr(0, star);
    return true;
}

size_t SplitFields(std::string_view s, std::array<std::string_view, kMaxFields>& f) {
    size_t n = 0;
    size_t start = 0;
    while (n < kMaxFields) {
        const size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) {
            f[n++] = s.substr(start);
            break;
        }
        f[n++] = s.substr(start, comma - start);
        start = comma + 1;
    }
    return n;
}

// "HHmmss" time text, or with `date` "ddMMyy" in front of it: a day count;
// false when it does not scan or names no existing date or time.
bool ScanNmeaTime(std::string_view date, std::string_view time, int year, double& out) {
    std::string joined;
    std::string_view text = time;
    std::string_view pattern = "HHmmss";
    if (!date.empty()) {
        joined.reserve(date.size() + time.size());
        joined.append(date).append(time);
        text = joined;
        pattern = "ddMMyyHHmmss";
    }
    int err = 0;
    double v = 0;
    try {
        v = ScanDateTime(text, pattern, 1, err, year);
    } catch (const EConvertError&) {
        return false;  // a damaged field keeps the previous value
    }
    if (err != 0) return false;
    out = v;
    return true;
}

long SecondOfDay(double dateTime) {
    // Before 1899-12-30 the fraction still counts forward from midnight.
    const double frac = std::fabs(dateTime - std::trunc(dateTime));
    return std::lround(frac * kSecondsPerDay) % kSecondsPerDay;
}

// Fixed-point text, correctly rounded like printf's "%.*f".
void AppendFixed(std::string& out, double v, int decimals) {
    char buf[400];  // enough for any finite double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.assign(buf, r.ec == std::errc() ? r.ptr : buf);
    // "-0.000000" is a zero like any other.
    if (out.size() > 1 && out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
}

// "YYYY-MM-DD HH:MM:SS" without the cost of printf.
void FormatDateTime(std::string& out, double dateTime) {
    TDateParts p;
    if (!DecodeOleDate(dateTime, p) || p.Year < 0 || p.Year > 9999) {
        out = FormatOleDate(dateTime);
        return;
    }
    char buf[19];
    auto two = [&](int at, int v) {
        buf[at] = static_cast<char>('0' + v / 10 % 10);
        buf[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, p.Year / 100);
    two(2, p.Year % 100);
    buf[4] = buf[7] = '-';
    two(5, p.Month);
    two(8, p.Day);
    buf[10] = ' ';
    two(11, p.Hour);
    buf[13] = buf[16] = ':';
    two(14, p.Minute);
    two(17, p.Second);
    out.assign(buf, sizeof buf);
}

class TNmeaReader {
public:
    TNmeaReader(TPosDataTable& table, TNmeaImportStats& stats, int year)
        : table_(table), stats_(stats), year_(year) {}

    void Line(std::string_view line) {
        size_t at = line.find('$');
        while (at != std::string_view::npos) {
            const size_t next = line.find('$', at + 1);
            Sentence(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
            at = next;
        }
    }

private:
    void Sentence(std::string_view s) {
        if (s.size() < 7 || s[6] != ',' || !IsUpper(s[1]) || !IsUpper(s[2])) return;
        const std::string_view type = s.substr(3, 3);
        const bool gga = type == "GGA";
        if (!gga && type != "RMC") return;
        sawGga_ = sawGga_ || gga;
        if (!CheckAndStrip(s)) {
            ++stats_.BadChecksum;
            return;
        }
        std::array<std::string_view, kMaxFields> f;
        const size_t n = SplitFields(s, f);
        if (gga) {
            ++stats_.Gga;
            if (n >= 14) Gga(f);
        } else {
            ++stats_.Rmc;
            if (n >= 10) Rmc(f);
        }
        Pair();
    }

    void Gga(const std::array<std::string_view, kMaxFields>& f) {
        double lat = 0, lon = 0, alt = 0;
        if (!ParseAngle(f[2], f[3], 2, 's', lat) || !ParseAngle(f[4], f[5], 3, 'w', lon)) return;
        const std::string_view altText = Trim(f[9]);
        if (!altText.empty() && !ParseDecimal(altText, alt)) return;
        const std::string_view unit = Trim(f[10]);
        if (!(unit.size() == 1 && (unit.front() | 0x20) == 'm')) alt *= kFeetToMetres;
        double t = 0;
        if (ScanNmeaTime({}, Trim(f[1]), year_, t)) {
            ggaSecond_ = SecondOfDay(t);
            haveGga_ = true;
        }
        ggaAlt_ = alt;  // the point takes its position from the RMC
    }

    void Rmc(const std::array<std::string_view, kMaxFields>& f) {
        double lat = 0, lon = 0;
        if (!ParseAngle(f[3], f[4], 2, 's', lat) || !ParseAngle(f[5], f[6], 3, 'w', lon)) return;
        double dt = 0;
        const std::string_view date = Trim(f[9]);
        // An empty date would let the time digits be read as a date.
        const bool timed = !date.empty() && ScanNmeaTime(date, Trim(f[1]), year_, dt);
        if (timed) {
            rmcDateTime_ = dt;
            haveRmc_ = true;
        }
        rmcLat_ = lat;
        rmcLong_ = lon;
        // Kept aside until the end shows whether the log has any GGA at all.
        const std::string_view status = Trim(f[2]);
        if (!sawGga_ && timed && status == "A")
            rmcOnly_.push_back({dt, lat, lon});
    }

    void Pair() {
        if (!haveGga_ || !haveRmc_) return;
        long d = std::labs(SecondOfDay(rmcDateTime_) - ggaSecond_);
        if (d > kSecondsPerDay / 2) d = kSecondsPerDay - d;  // the pair straddles midnight
        if (d > kPairSeconds) return;
        AddPoint(rmcDateTime_, rmcLat_, rmcLong_, &ggaAlt_);
        haveGga_ = haveRmc_ = false;
    }

    void AddPoint(double dateTime, double lat, double lon, const double* alt) {
        const int row = table_.AddRow();
        char num[16];
        const auto r = std::to_chars(num, num + sizeof num, row);
        const size_t digits = static_cast<size_t>(r.ptr - num);
        std::string& cell = table_.Cell(1, row);
        cell.assign(digits < 4 ? 4 - digits : 0, '0');
        cell.append(num, digits);
        AppendFixed(table_.Cell(2, row), lat, 6);
        AppendFixed(table_.Cell(3, row), lon, 6);
        if (alt) AppendFixed(table_.Cell(4, row), std::round(*alt), 0);
        FormatDateTime(table_.Cell(5, row), dateTime);
        table_.Cell(6, row) = "1";
        ++stats_.Points;
    }

public:
    // A log without a single GGA: every valid RMC is a point without height.
    void Finish() {
        if (sawGga_) return;
        for (const TRmcFix& fix : rmcOnly_) AddPoint(fix.DateTime, fix.Lat, fix.Long, nullptr);
        stats_.RmcOnly = !rmcOnly_.empty();
    }

private:
    struct TRmcFix {
        double DateTime, Lat, Long;
    };

    TPosDataTable& table_;
    TNmeaImportStats& stats_;
    int year_;
    bool haveGga_ = false, haveRmc_ = false;
    bool sawGga_ = false;  // any GGA sentence, even one with a bad checksum
    long ggaSecond_ = 0;
    double ggaAlt_ = 0;
    double rmcDateTime_ = 0, rmcLat_ = 0, rmcLong_ = 0;
    std::vector<TRmcFix> rmcOnly_;
};

// Position of the first CR or LF at or after `pos` (the text's size if none).
size_t LineEnd(std::string_view text, size_t pos) {
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') ++pos;
    return pos;
}

}  // namespace

bool LooksLikeUtf16(std::string_view bytes) {
    auto u8 = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((u8(0) == 0xFF && u8(1) == 0xFE) || (u8(0) == 0xFE && u8(1) == 0xFF))) return true;
    return bytes.size() >= 4 && ((u8(0) != 0 && u8(1) == 0 && u8(2) != 0 && u8(3) == 0) ||
                                 (u8(0) == 0 && u8(1) != 0 && u8(2) == 0 && u8(3) != 0));
}

std::string DecodeNmeaText(std::string_view bytes, bool* wasUtf16) {
    auto u8 = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool le = false, be = false;
    size_t start = 0;
    if (bytes.size() >= 2 && u8(0) == 0xFF && u8(1) == 0xFE) {
        le = true;
        start = 2;
    } else if (bytes.size() >= 2 && u8(0) == 0xFE && u8(1) == 0xFF) {
        be = true;
        start = 2;
    } else if (bytes.size() >= 4 && u8(0) != 0 && u8(1) == 0 && u8(2) != 0 && u8(3) == 0) {
        le = true;  // ASCII text as UTF-16LE without a mark
    } else if (bytes.size() >= 4 && u8(0) == 0 && u8(1) != 0 && u8(2) == 0 && u8(3) != 0) {
        be = true;
    }
    if (wasUtf16) *wasUtf16 = le || be;
    if (!le && !be) {
        if (bytes.size() >= 3 && u8(0) == 0xEF && u8(1) == 0xBB && u8(2) == 0xBF) bytes.remove_prefix(3);
        return std::string(bytes);
    }
    std::string out;
    out.reserve((bytes.size() - start) / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = le ? (u8(i) | (u8(i + 1) << 8)) : ((u8(i) << 8) | u8(i + 1));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const uint32_t low = le ? (u8(i + 2) | (u8(i + 3) << 8)) : ((u8(i + 2) << 8) | u8(i + 3));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // lone surrogate
        AppendUtf8(out, unit);
    }
    return out;
}

namespace {

TPosDataTable NewNmeaTable() {
    TPosDataTable table;
    table.CommonHeader = "Converted Position Data";
    for (const char* h : {"###", "Latitude", "Longitude", "Height", "Time", "Symbol"}) table.AddColumn(h);
    return table;
}

// Feeds the lines from `pos` on to the reader until `limit` is passed and
// returns the position after the last line fed. Unless `final`, a line cut
// by the end of the text, or a CR there that may have its LF still to come,
// waits for more text.
size_t FeedLines(TNmeaReader& reader, TNmeaImportStats& stats, std::string_view text, size_t pos, size_t limit,
                 bool final) {
    while (pos < text.size() && pos < limit) {
        const size_t eol = LineEnd(text, pos);
        if (!final && (eol == text.size() || (text[eol] == '\r' && eol + 1 == text.size()))) break;
        reader.Line(text.substr(pos, eol - pos));
        ++stats.Lines;
        // CR LF is one line end; a lone CR or LF is one too.
        pos = eol + (eol + 1 < text.size() && text[eol] == '\r' && text[eol + 1] == '\n' ? 2 : 1);
    }
    return pos;
}

constexpr size_t kFileChunk = size_t(1) << 22;

}  // namespace

TPosDataTable ImportNmea(std::string_view bytes, TNmeaImportStats* statsOut, const TNmeaProgress& progress,
                         int currentYear) {
    TNmeaImportStats stats;
    // Only UTF-16 needs a converted copy; a large log is read in place.
    std::string decoded;
    std::string_view text = bytes;
    if (LooksLikeUtf16(bytes)) {
        decoded = DecodeNmeaText(bytes, &stats.Utf16);
        text = decoded;
    } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }

    TPosDataTable table = NewNmeaTable();
    TNmeaReader reader(table, stats, currentYear > 0 ? currentYear : ClockYear());
    if (progress) progress(0);
    const size_t step = text.size() / 100 + 1;
    size_t pos = 0;
    while (pos < text.size()) {
        pos = FeedLines(reader, stats, text, pos, pos + step, true);
        if (progress) progress(static_cast<int>(std::min<size_t>(100, pos * 100 / text.size())));
    }
    reader.Finish();
    if (progress) progress(100);
    if (statsOut) *statsOut = stats;
    return table;
}

TPosDataTable ImportNmeaFile(const std::string& path, TNmeaImportStats* statsOut, const TNmeaProgress& progress,
                             int currentYear) {
    auto file = DefaultFileSystem().Open(path, TOpenMode::omRead);
    const uint64_t size = file->Size();
    std::string buffer(static_cast<size_t>(std::min<uint64_t>(size, 4)), '\0');
    buffer.resize(file->Read(0, buffer.data(), buffer.size()));
    // UTF-16 is decoded whole; anything else is read in chunks, so that a
    // large log never sits in memory beside its table.
    if (LooksLikeUtf16(buffer)) return ImportNmea(ReadWholeFile(path), statsOut, progress, currentYear);

    TNmeaImportStats stats;
    TPosDataTable table = NewNmeaTable();
    TNmeaReader reader(table, stats, currentYear > 0 ? currentYear : ClockYear());
    if (progress) progress(0);
    buffer.clear();
    uint64_t offset = 0;
    bool first = true;
    for (;;) {
        const size_t kept = buffer.size();
        buffer.resize(kept + kFileChunk);
        const size_t got = file->Read(offset, buffer.data() + kept, kFileChunk);
        buffer.resize(kept + got);
        offset += got;
        const bool final = got == 0;
        if (first && buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) buffer.erase(0, 3);
        first = false;
        const size_t used = FeedLines(reader, stats, buffer, 0, std::string_view::npos, final);
        buffer.erase(0, used);
        if (final) break;
        if (progress && size > 0) progress(static_cast<int>(std::min<uint64_t>(100, offset * 100 / size)));
    }
    reader.Finish();
    if (progress) progress(100);
    if (statsOut) *statsOut = stats;
    return table;
}

}  // namespace velmora
