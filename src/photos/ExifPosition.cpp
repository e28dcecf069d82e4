/*
 * Turns decoded EXIF GPS tags into a signed decimal position. ExifGpsPosition finds tags by number
 * in the GPS directory through GpsTag. It converts latitude (tags 1 and 2) and longitude (tags 3
 * and 4) with Angle, which parses the rational text with Rationals and applies the hemisphere
 * letter. It adds the altitude from tags 5 and 6 when that parses as one value. A bad part of
 * latitude or longitude leaves the whole position absent, while a bad altitude only leaves
 * Altitude empty.
 */
#include "ExifPosition.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ImgData.h"

namespace velmora {
namespace {

// "n/d" rationals separated by commas, as TTagEntry::RawValue holds them.
std::optional<std::vector<double>> Rationals(std::string_view raw) {
    // Each comma-separated item must be an integer, a slash and a non-zero integer; anything else
    // rejects the whole text. For example, "52/1,30/1,1800/100" gives 52, 30 and 18, and an empty
    // text gives an empty vector rather than nullopt.
    std::vector<double> values;
    while (!raw.empty()) {
        const size_t comma = raw.find(',');
        const std::string_view item = raw.substr(0, comma);
        const size_t slash = item.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        int64_t n = 0, d = 0;
        const auto [pn, en] = std::from_chars(item.data(), item.data() + slash, n);
        const auto [pd, ed] = std::from_chars(item.data() + slash + 1, item.data() + item.size(), d);
        // The pointer checks demand that from_chars consume the whole numerator and denominator,
        // so "5x/2" or "5/2 " fails.
        if (en != std::errc() || ed != std::errc() || pn != item.data() + slash ||
            pd != item.data() + item.size() || d == 0)
            return std::nullopt;
        values.push_back(static_cast<double>(n) / static_cast<double>(d));
        if (comma == std::string_view::npos) break;
        raw.remove_prefix(comma + 1);
    }
    return values;
}

const TTagEntry* GpsTag(const TImageInfo& info, uint16_t tag) {
    // The first match wins, and tags of any other kind with the same number are ignored.
    for (const TTagEntry& e : info.Tags)
        if (e.Kind == dkGPS && e.Tag == tag) return &e;
    return nullptr;
}

// Degrees from a value tag and its reference tag; `negative` is the
// reference letter of the negative half.
std::optional<double> Angle(const TImageInfo& info, uint16_t refTag, uint16_t valueTag, char positive,
                            char negative) {
    const TTagEntry* ref = GpsTag(info, refTag);
    const TTagEntry* value = GpsTag(info, valueTag);
    if (!ref || !value || ref->Value.empty()) return std::nullopt;
    // Clearing bit 0x20 also accepts a lower-case reference letter, such as 's' for 'S'.
    const char r = static_cast<char>(ref->Value[0] & ~0x20);  // upper case
    if (r != positive && r != negative) return std::nullopt;
    const std::optional<std::vector<double>> dms = Rationals(value->RawValue);
    if (!dms || dms->empty() || dms->size() > 3) return std::nullopt;
    // Each part is divided by 60 to the power of its position, so 52, 30 and 18 give 52 + 0.5 +
    // 0.005 = 52.505. One or two parts are accepted, and the missing ones count as zero. A
    // negative part rejects the angle, because the sign comes only from the reference letter.
    double degrees = 0, scale = 1;
    for (double part : *dms) {
        if (part < 0) return std::nullopt;
        degrees += part / scale;
        scale *= 60;
    }
    return r == negative ? -degrees : degrees;
}

}  // namespace

std::optional<TExifPosition> ExifGpsPosition(const TImageInfo& info) {
    const std::optional<double> lat = Angle(info, 1, 2, 'N', 'S');
    const std::optional<double> lon = Angle(info, 3, 4, 'E', 'W');
    // The range check runs after the sign has been applied, so a latitude of -91 is rejected just
    // as 91 is.
    if (!lat || !lon || std::fabs(*lat) > 90 || std::fabs(*lon) > 180) return std::nullopt;
    TExifPosition p{*lat, *lon, std::nullopt};
    // The altitude needs exactly one rational. A reference tag 5 whose raw text is "1" makes it
    // negative; any other or missing reference keeps it positive.
    if (const TTagEntry* alt = GpsTag(info, 6)) {
        const std::optional<std::vector<double>> metres = Rationals(alt->RawValue);
        if (metres && metres->size() == 1) {
            const TTagEntry* ref = GpsTag(info, 5);
            p.Altitude = ref && ref->RawValue == "1" ? -(*metres)[0] : (*metres)[0];
        }
    }
    return p;
}

}  // namespace velmora
