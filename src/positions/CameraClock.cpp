// The camera's clock against UTC: zone, and drift from synchronisation points.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "Geotagging.h"
#include "GpsXml.h"

namespace velmora {
namespace {

// One second as a fraction of a day, since all times here are day counts.
constexpr double kSecond = 1.0 / 86400;
constexpr int kMaxZoneSeconds = 14 * 3600;

// "yyyy:MM:dd ..." (EXIF) as "yyyy-MM-dd ...".
std::string DashedDate(std::string_view text) {
    std::string s(text);
    // Only positions 4 and 7 change, so the time's colons stay: "yyyy:MM:dd HH:mm:ss" becomes
    // "yyyy-MM-dd HH:mm:ss".
    if (s.size() >= 10 && s[4] == ':' && s[7] == ':') s[4] = s[7] = '-';
    return s;
}

}  // namespace

double TCameraClock::ToUtc(double cameraTime, std::optional<int> photoZoneSeconds) const {
    const double utc = cameraTime - photoZoneSeconds.value_or(ZoneSeconds) * kSecond;
    if (Syncs.empty()) return utc;
    // Each sync point: where on the UTC axis it lies before correction, and
    // its correction.
    std::vector<std::pair<double, double>> points;
    for (const TClockSync& s : Syncs) {
        // Each sync point's position uses the clock's ZoneSeconds, never a photo's zone; its
        // correction is what must be added there to reach the shown UTC.
        const double at = s.Camera - ZoneSeconds * kSecond;
        points.emplace_back(at, s.Utc - at);
    }
    std::sort(points.begin(), points.end());
    // Binary search for the two neighbours of utc; outside the points it stops at the first or
    // last two, so the formula below extrapolates. With one point i0 == i1 and f is 0, giving that
    // point's correction unchanged.
    size_t i0 = 0, i1 = points.size() - 1;
    while (i1 > i0 + 1) {
        const size_t mid = (i0 + i1) / 2;
        (utc < points[mid].first ? i1 : i0) = mid;
    }
    const auto [t0, c0] = points[i0];
    const auto [t1, c1] = points[i1];
    const double f = t1 == t0 ? 0 : (utc - t0) / (t1 - t0);
    // Example: corrections +60 s at 10:00 and +180 s at 12:00; at 11:00 f is 0.5 and the
    // correction +120 s, at 14:00 f is 2 and it is 2·180 - 60 = +300 s.
    return utc + c1 * f + c0 * (1 - f);
}

std::optional<int> ParseZoneOffset(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text == "Z" || text == "z" || text == "UTC" || text == "utc") return 0;
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const int sign = text[0] == '-' ? -1 : 1;
    const std::string_view body = text.substr(1);
    const size_t colon = body.find(':');
    // With a colon the minutes must be two digits; four digits without colon split as hhmm;
    // anything else is all hours. So "+2" gives 7200 and "-0530" gives -19800, while "+530" fails
    // on three hour digits.
    std::string_view h = body.substr(0, colon), m;
    if (colon != std::string_view::npos) m = body.substr(colon + 1);
    else if (body.size() == 4) h = body.substr(0, 2), m = body.substr(2);
    if (h.empty() || h.size() > 2 || (colon != std::string_view::npos && m.size() != 2)) return std::nullopt;
    int hours = 0, minutes = 0;
    for (const char c : h) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        hours = hours * 10 + (c - '0');
    }
    for (const char c : m) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        minutes = minutes * 10 + (c - '0');
    }
    const int seconds = sign * (hours * 3600 + minutes * 60);
    // The limit applies to the signed total: "+14:00" (50400) passes, "+14:30" (52200) does not.
    if (minutes > 59 || std::abs(seconds) > kMaxZoneSeconds) return std::nullopt;
    return seconds;
}

std::optional<TCameraClock> ParseCameraClock(std::string_view zone, std::string_view syncs, std::string* bad) {
    auto trim = [](std::string_view t) {
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        return t;
    };
    TCameraClock clock;
    zone = trim(zone);
    // An empty zone keeps ZoneSeconds 0, that is UTC; a bad zone fails before any sync is read.
    if (!zone.empty()) {
        const std::optional<int> seconds = ParseZoneOffset(zone);
        if (!seconds) {
            if (bad) *bad = std::string(zone);
            return std::nullopt;
        }
        clock.ZoneSeconds = *seconds;
    }
    while (!syncs.empty()) {
        const size_t semicolon = syncs.find(';');
        const std::string_view part = trim(syncs.substr(0, semicolon));
        syncs = semicolon == std::string_view::npos ? std::string_view() : syncs.substr(semicolon + 1);
        // Only whole parts are trimmed and empty ones skipped, so "a; ;b;" yields two syncs.
        if (part.empty()) continue;
        const std::optional<TClockSync> sync = ParseClockSync(part);
        if (!sync) {
            if (bad) *bad = std::string(part);
            return std::nullopt;
        }
        clock.Syncs.push_back(*sync);
    }
    return clock;
}

std::vector<std::optional<int>> ZoneSeconds(const std::vector<std::optional<std::string>>& texts) {
    std::vector<std::optional<int>> zones;
    for (const std::optional<std::string>& text : texts)
        zones.push_back(text ? ParseZoneOffset(*text) : std::nullopt);
    return zones;
}

std::optional<TClockSync> ParseClockSync(std::string_view text) {
    const size_t at = text.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    const std::string camera = DashedDate(text.substr(0, at));
    const std::string gps = DashedDate(text.substr(at + 1));
    TClockSync sync;
    // The camera's time is its own clock: a zone there would mean nothing.
    if (camera.size() != 19 || !ParseXmlDateTime(camera, sync.Camera)) return std::nullopt;
    if (!ParseXmlDateTime(gps, sync.Utc)) return std::nullopt;
    return sync;
}

}  // namespace velmora
