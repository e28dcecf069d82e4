/*
 * Reads a photo's position, keywords and caption through exiv2, from a file or a memory buffer,
 * into TPhotoTags. Collect prefers the EXIF GPS tags and falls back to XMP only when EXIF gives no
 * valid latitude and longitude; altitude comes from the same source as the position. Keywords are
 * merged from IPTC and XMP dc:subject, with the first spelling kept. The caption is IPTC's, else
 * XMP's default-language description. Any exiv2 failure leaves the result empty.
 */
#include "ExivPhotoTags.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "ExivGuard.h"

namespace velmora {
namespace {

std::string Trimmed(std::string s) {
    // NUL counts as space too, so padding at either end of a value is dropped.
    const auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0; };
    while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
    size_t first = 0;
    while (first < s.size() && space(static_cast<unsigned char>(s[first]))) ++first;
    return s.substr(first);
}

std::string LowerAscii(std::string s) {
    // Only A–Z are folded; other bytes, UTF-8 included, compare exactly.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Degrees from one to three rationals (degrees, minutes, seconds) and the
// reference letter; the same rules as the program's own EXIF reader.
std::optional<double> ExifAngle(const Exiv2::ExifData& exif, const char* valueKey, const char* refKey,
                                char positive, char negative) {
    const auto value = exif.findKey(Exiv2::ExifKey(valueKey));
    const auto ref = exif.findKey(Exiv2::ExifKey(refKey));
    if (value == exif.end() || ref == exif.end()) return std::nullopt;
    const std::string r = Trimmed(ref->toString());
    if (r.size() != 1) return std::nullopt;
    // Clearing bit 0x20 upper-cases an ASCII letter, so 'n' is accepted as 'N'.
    const char letter = static_cast<char>(r[0] & ~0x20);
    if (letter != positive && letter != negative) return std::nullopt;
    const long count = value->count();
    if (count < 1 || count > 3) return std::nullopt;
    double degrees = 0, scale = 1;
    // Each further rational is divided by one more factor of 60: "60/1 13/1 480000/10000" gives 60
    // + 13/60 + 48/3600 = 60.23. A zero denominator or a negative part rejects the angle.
    for (long i = 0; i < count; ++i) {
        const Exiv2::Rational part = value->toRational(i);
        if (part.second <= 0 || part.first < 0) return std::nullopt;
        degrees += static_cast<double>(part.first) / part.second / scale;
        scale *= 60;
    }
    return letter == negative ? -degrees : degrees;
}

std::optional<double> ExifAltitude(const Exiv2::ExifData& exif) {
    const auto value = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitude"));
    if (value == exif.end() || value->count() != 1) return std::nullopt;
    const Exiv2::Rational metres = value->toRational(0);
    if (metres.second <= 0 || metres.first < 0) return std::nullopt;
    const auto ref = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"));
    // A missing reference means above sea level; only the value 1 makes the altitude negative.
    const bool below = ref != exif.end() && ref->count() >= 1 && ref->toLong(0) == 1;
    const double m = static_cast<double>(metres.first) / metres.second;
    return below ? -m : m;
}

std::optional<double> XmpAngle(const Exiv2::XmpData& xmp, const char* key) {
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end()) return std::nullopt;
    return ParseXmpGpsAngle(Trimmed(it->toString()));
}

std::optional<double> XmpAltitude(const Exiv2::XmpData& xmp) {
    const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSAltitude"));
    if (it == xmp.end()) return std::nullopt;
    // A rational "n/d" as text.
    const std::string text = Trimmed(it->toString());
    // A plain integer such as "24" is accepted with d = 1, and "2450/100" gives 24.5; signs,
    // trailing text and zero denominators reject the value.
    long long n = 0, d = 1;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || n < 0) return std::nullopt;
    if (p != end) {
        if (*p != '/') return std::nullopt;
        auto [q, ec2] = std::from_chars(p + 1, end, d);
        if (ec2 != std::errc() || q != end || d <= 0) return std::nullopt;
    }
    const auto ref = xmp.findKey(Exiv2::XmpKey("Xmp.exif.GPSAltitudeRef"));
    const bool below = ref != xmp.end() && Trimmed(ref->toString()) == "1";
    const double m = static_cast<double>(n) / static_cast<double>(d);
    return below ? -m : m;
}

std::optional<TGpsTags> Position(std::optional<double> lat, std::optional<double> lon, std::optional<double> alt) {
    // Both coordinates are required, and the negated <= also rejects NaN; the altitude passes
    // through unchecked and may be absent.
    if (!lat || !lon || !(std::fabs(*lat) <= 90) || !(std::fabs(*lon) <= 180)) return std::nullopt;
    return TGpsTags{*lat, *lon, alt};
}

void AddKeyword(std::vector<std::string>& keywords, std::string word) {
    // Duplicates are detected case-insensitively over ASCII; the first spelling met is kept and
    // later ones are dropped.
    word = Trimmed(std::move(word));
    if (word.empty()) return;
    const std::string lower = LowerAscii(word);
    for (const std::string& k : keywords)
        if (LowerAscii(k) == lower) return;
    keywords.push_back(std::move(word));
}

void Collect(Exiv2::Image& image, TPhotoTags& tags) {
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    const Exiv2::IptcData& iptc = image.iptcData();
    const Exiv2::XmpData& xmp = image.xmpData();

    tags.Gps = Position(ExifAngle(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'N', 'S'),
                        ExifAngle(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'E', 'W'),
                        ExifAltitude(exif));
    // Any missing or invalid EXIF part discards the whole EXIF position, its altitude included,
    // before XMP is tried.
    if (!tags.Gps)
        tags.Gps = Position(XmpAngle(xmp, "Xmp.exif.GPSLatitude"), XmpAngle(xmp, "Xmp.exif.GPSLongitude"),
                            XmpAltitude(xmp));

    // IPTC keywords come first, in their stored order, then the entries of XMP dc:subject.
    for (const Exiv2::Iptcdatum& d : iptc)
        if (d.key() == "Iptc.Application2.Keywords") AddKeyword(tags.Keywords, d.toString());
    if (const auto subject = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject")); subject != xmp.end())
        for (long i = 0; i < subject->count(); ++i) AddKeyword(tags.Keywords, subject->toString(i));

    if (const auto caption = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.Caption")); caption != iptc.end())
        tags.Caption = Trimmed(caption->toString());
    if (tags.Caption.empty())
        if (const auto d = xmp.findKey(Exiv2::XmpKey("Xmp.dc.description")); d != xmp.end()) {
            // A language-alternative value yields its x-default entry; other value types fall back
            // to their plain text.
            const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&d->value());
            tags.Caption = Trimmed(alt ? alt->toString("x-default") : d->toString());
        }
}

}  // namespace

bool ReadPhotoTags(const std::string& file, TPhotoTags& tags, std::string* error) {
    // Cleared before the read and again on failure, so a partly filled result never reaches the
    // caller.
    tags = {};
    const bool ok = exiv::Guard([&] { Collect(*Exiv2::ImageFactory::open(file), tags); }, error);
    if (!ok) tags = {};
    return ok;
}

bool ReadPhotoTags(const unsigned char* data, size_t size, TPhotoTags& tags, std::string* error) {
    tags = {};
    const bool ok = exiv::Guard(
        [&] {
            // Sizes beyond long's range are refused with a length_error, which Guard reports as
            // false with the message "too large".
            if (size > static_cast<size_t>(std::numeric_limits<long>::max())) throw std::length_error("too large");
            Collect(*Exiv2::ImageFactory::open(data, static_cast<long>(size)), tags);
        },
        error);
    if (!ok) tags = {};
    return ok;
}

std::optional<double> ParseXmpGpsAngle(std::string_view text) {
    // The shortest accepted text has four characters, such as "1,2N". The direction letter must be
    // upper case, and degrees are not range-checked here; Position does that in Collect.
    if (text.size() < 4) return std::nullopt;
    const char k = text.back();
    if (k != 'N' && k != 'S' && k != 'E' && k != 'W') return std::nullopt;
    text.remove_suffix(1);
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0) return std::nullopt;
    // Whole degrees, then decimal minutes or whole minutes and seconds.
    const auto number = [](std::string_view s, bool whole) -> std::optional<double> {
        // The first character must be a digit, so signs and spaces are refused. from_chars must
        // consume the whole part, and `whole` also refuses points and exponents, so degrees such
        // as "60.5" fail.
        if (s.empty() || !(s[0] >= '0' && s[0] <= '9')) return std::nullopt;
        double v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
        if (whole && s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        return v;
    };
    const std::optional<double> degrees = number(text.substr(0, comma), true);
    std::string_view rest = text.substr(comma + 1);
    const size_t second = rest.find(',');
    std::optional<double> minutes, seconds = 0.0;
    // One comma means decimal minutes, as in "60,13.8N"; two mean whole minutes and decimal
    // seconds, as in "60,13,48N", both giving 60.23. A third comma leaves the seconds part
    // unparsable.
    if (second == std::string_view::npos) {
        minutes = number(rest, false);
    } else {
        minutes = number(rest.substr(0, second), true);
        seconds = number(rest.substr(second + 1), false);
    }
    if (!degrees || !minutes || !seconds || !(*minutes < 60) || !(*seconds < 60)) return std::nullopt;
    const double v = *degrees + *minutes / 60 + *seconds / 3600;
    return k == 'S' || k == 'W' ? -v : v;
}

}  // namespace velmora
