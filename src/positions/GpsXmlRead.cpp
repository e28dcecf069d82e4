/*
 * Parses GPX or KML through expat: ReadGpsXml feeds the bytes to a parser whose start, end and
 * text callbacks all forward to one TReader. The reader keeps a stack of element local names and
 * the text since the last tag, and sends each event to its GPX or KML handlers by the root
 * element's name. GPX points take their position from attributes at the start tag and their other
 * fields at the end; KML points wait in a per-Placemark buffer until the Placemark closes, and
 * every finished point passes through Keep.
 */
#include <expat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "GpsXml.h"
#include "OleDate.h"

namespace velmora {
namespace {

constexpr double kSecondsPerDay = 86400;

// The element name without its namespace prefix ("gx:Track" -> "Track").
std::string_view LocalName(const XML_Char* name) {
    // The last colon counts, and attribute names go through here too, so a prefixed "x:lat"
    // matches "lat".
    std::string_view n(name);
    const size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// " +12.5 " reads 12.5 (from_chars takes no leading '+'); "12.5m", "" and "inf" fail, the last for
// not being finite.
bool ParseNumber(std::string_view s, double& v) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool ValidPosition(double lat, double lon) { return std::fabs(lat) <= 90 && std::fabs(lon) <= 180; }

// Exactly `count` ASCII digits at `at`: Digits("2024-05", 0, 4, v) gives 2024; a short string or
// another character gives false.
bool Digits(std::string_view s, size_t at, size_t count, int& value) {
    if (at + count > s.size()) return false;
    value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// What the reader collects while it walks the tree; GPX and KML share it.
class TReader {
public:
    std::vector<TGpsPoint>& Points;
    TGpsXmlStats Stats;
    // Name of the first element; every later event is dispatched on it.
    std::string RootName;

    explicit TReader(std::vector<TGpsPoint>& points) : Points(points) {}

    void Start(std::string_view name, const XML_Char** attrs) {
        // Pushed before the handlers run, so at a start tag path_.back() is the element itself;
        // clearing text_ leaves a leaf only its own text.
        path_.emplace_back(name);
        text_.clear();
        if (path_.size() == 1) {
            RootName = name;
            return;
        }
        if (RootName == "gpx") GpxStart(name, attrs);
        else if (RootName == "kml") KmlStart(name);
    }

    void End() {
        const std::string name = path_.back();
        // Handlers run before the pop, so Parent() inside them is the closing element's parent.
        if (RootName == "gpx") GpxEnd(name);
        else if (RootName == "kml") KmlEnd(name);
        path_.pop_back();
        text_.clear();
    }

    void Text(std::string_view s) {
        // Only leaf values are wanted; a cap keeps a huge text node from
        // growing without end.
        if (text_.size() < kMaxText) text_.append(s.substr(0, kMaxText - text_.size()));
    }

    // KML coordinates are the largest texts; they are read in pieces.
    bool WantsLongText() const { return !path_.empty() && path_.back() == "coordinates"; }
    void LongText(std::string_view s) {
        coordText_.append(s);
        // Whole tuples are taken as soon as they are complete.
        const size_t lastSpace = coordText_.find_last_of(" \t\r\n");
        // Expat may split text anywhere, so only text before the last white space is surely whole
        // tuples; past 4096 bytes that part is parsed and the possibly partial tail kept.
        if (lastSpace != std::string::npos && coordText_.size() > 4096) {
            Coordinates(std::string_view(coordText_).substr(0, lastSpace));
            coordText_.erase(0, lastSpace);
        }
    }

private:
    static constexpr size_t kMaxText = 1 << 16;

    std::string_view Parent() const { return path_.size() >= 2 ? path_[path_.size() - 2] : std::string_view(); }

    // ------------------------------------------------------------- GPX
    void GpxStart(std::string_view name, const XML_Char** attrs) {
        if (name == "trk") {
            ++Stats.Tracks;
            // Segments are numbered per track, from 1 at the first trkseg.
            segment_ = 0;
        } else if (name == "trkseg") {
            ++Stats.Segments;
            ++segment_;
        } else if (name == "rte") {
            ++Stats.Routes;
        } else if (name == "wpt" || name == "rtept" || name == "trkpt") {
            point_ = TGpsPoint{};
            pointOk_ = false;
            double lat = 0, lon = 0;
            bool haveLat = false, haveLon = false;
            // Expat passes attributes as a null-ended list of name, value pairs.
            for (int i = 0; attrs[i] && attrs[i + 1]; i += 2) {
                const std::string_view key = LocalName(attrs[i]);
                if (key == "lat") haveLat = ParseNumber(attrs[i + 1], lat);
                if (key == "lon") haveLon = ParseNumber(attrs[i + 1], lon);
            }
            // A bad position does not stop the point being built; Keep counts it as skipped when
            // it ends.
            pointOk_ = haveLat && haveLon && ValidPosition(lat, lon);
            point_.Lat = lat;
            point_.Long = lon;
            // Route and track numbers are the counts so far: the second trkseg of the third trk
            // gives "track 3/2"; a trkpt outside any trkseg gets segment 1.
            if (name == "wpt") point_.Part = "waypoint";
            else if (name == "rtept") point_.Part = "route " + std::to_string(Stats.Routes);
            else point_.Part = "track " + std::to_string(Stats.Tracks) + "/" + std::to_string(std::max(segment_, 1));
        }
    }

    void GpxEnd(std::string_view name) {
        const std::string_view parent = Parent();
        // Only direct children fill the point, so a name inside extensions is ignored; an ele or
        // time that does not read leaves that field empty.
        const bool inPoint = parent == "wpt" || parent == "rtept" || parent == "trkpt";
        if (inPoint) {
            double v = 0;
            if (name == "ele" && ParseNumber(text_, v)) point_.Height = v;
            if (name == "time" && ParseXmlDateTime(Trim(text_), v)) point_.Time = v;
            if (name == "name") point_.Name = std::string(Trim(text_));
            return;
        }
        if (name == "wpt" || name == "rtept" || name == "trkpt") {
            // Waypoints are counted whether or not their position reads.
            if (name == "wpt") ++Stats.Waypoints;
            Keep(std::move(point_), pointOk_);
        }
    }

    // ------------------------------------------------------------- KML
    void KmlStart(std::string_view name) {
        if (name == "Placemark") {
            placemark_.clear();
            placemarkName_.clear();
            placemarkTime_.reset();
            placemarkTrack_ = 0;
            inPlacemark_ = true;
        } else if (!inPlacemark_) {
            return;
        } else if (name == "Point") {
            geometry_ = 'p';
        } else if (name == "LineString" || name == "Track") {
            geometry_ = 'l';
            // The track number is taken at the Placemark's first line or gx:Track, so Placemarks
            // with only Points use none; each further one adds a segment, as in "track 4/2".
            if (placemarkTrack_ == 0) placemarkTrack_ = ++Stats.Tracks;
            ++Stats.Segments;
            ++segment_;
            whens_.clear();
            coords_.clear();
        } else if (name == "coordinates") {
            coordText_.clear();
        }
    }

    void KmlEnd(std::string_view name) {
        if (!inPlacemark_) return;
        // Only the Placemark's own name, not that of a nested element.
        if (name == "name" && Parent() == "Placemark") {
            placemarkName_ = std::string(Trim(text_));
        } else if (name == "coordinates") {
            Coordinates(coordText_);
            coordText_.clear();
        } else if (name == "when" && Parent() == "Track") {
            double t = 0;
            // A when that does not read is kept as nullopt so that the i-th time still pairs with
            // the i-th coord.
            whens_.push_back(ParseXmlDateTime(Trim(text_), t) ? std::optional<double>(t) : std::nullopt);
        } else if (name == "when" && Parent() == "TimeStamp") {
            double t = 0;
            if (ParseXmlDateTime(Trim(text_), t)) placemarkTime_ = t;
        } else if (name == "coord" && Parent() == "Track") {
            TrackCoord(text_);
        } else if (name == "Track") {
            // gx:Track gives the times in "when" in the order of the coords.
            for (size_t i = 0; i < coords_.size(); ++i) {
                // Surplus whens are dropped; three coords and two whens leave the third point
                // without time.
                if (i < whens_.size()) coords_[i].first.Time = whens_[i];
                placemark_.push_back(std::move(coords_[i]));
            }
            coords_.clear();
            geometry_ = 0;
        } else if (name == "LineString" || name == "Point") {
            // With no geometry open, Coordinates ignores any stray coordinates text.
            geometry_ = 0;
        } else if (name == "Placemark") {
            // Points wait for this end tag because the name and TimeStamp may follow the geometry;
            // only waypoints take them, track points keep their own times.
            for (auto& [point, ok] : placemark_) {
                if (point.Part == "waypoint") {
                    point.Name = placemarkName_;
                    point.Time = placemarkTime_;
                    ++Stats.Waypoints;
                }
                Keep(std::move(point), ok);
            }
            placemark_.clear();
            inPlacemark_ = false;
            segment_ = 0;
        }
    }

    void AddKmlPoint(double lon, double lat, std::optional<double> alt, bool ok) {
        TGpsPoint p;
        p.Lat = lat;
        p.Long = lon;
        p.Height = alt;
        p.Part = geometry_ == 'p' ? "waypoint"
                                  : "track " + std::to_string(placemarkTrack_) + "/" + std::to_string(segment_);
        ok = ok && ValidPosition(lat, lon);
        // At a gx:coord's end tag path_ still holds coord, so Parent() is Track; those points wait
        // in coords_ for their whens.
        if (geometry_ == 'l' && path_.size() >= 2 && Parent() == "Track") coords_.emplace_back(std::move(p), ok);
        else placemark_.emplace_back(std::move(p), ok);
    }

    // "lon,lat[,alt]" tuples separated by white space.
    void Coordinates(std::string_view text) {
        if (geometry_ != 'p' && geometry_ != 'l') return;
        size_t at = 0;
        while (at < text.size()) {
            const size_t start = text.find_first_not_of(" \t\r\n", at);
            if (start == std::string_view::npos) break;
            size_t end = text.find_first_of(" \t\r\n", start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view tuple = text.substr(start, end - start);
            at = end;
            double v[3] = {0, 0, 0};
            int n = 0;
            bool ok = true;
            size_t from = 0;
            // "10.5,47.2,300" is lon 10.5, lat 47.2, height 300; "10.5,47.2" has no height; a
            // fourth field is ignored; "10.5" or a trailing comma skips the point.
            while (from <= tuple.size() && n < 3) {
                size_t comma = tuple.find(',', from);
                if (comma == std::string_view::npos) comma = tuple.size();
                ok = ok && ParseNumber(tuple.substr(from, comma - from), v[n]);
                ++n;
                from = comma + 1;
            }
            AddKmlPoint(v[0], v[1], n == 3 && ok ? std::optional<double>(v[2]) : std::nullopt, ok && n >= 2);
        }
    }

    // gx:coord: "lon lat [alt]".
    void TrackCoord(std::string_view text) {
        double v[3] = {0, 0, 0};
        int n = 0;
        bool ok = true;
        text = Trim(text);
        while (!text.empty() && n < 3) {
            size_t end = text.find_first_of(" \t\r\n");
            if (end == std::string_view::npos) end = text.size();
            ok = ok && ParseNumber(text.substr(0, end), v[n++]);
            text = Trim(text.substr(end));
        }
        AddKmlPoint(v[0], v[1], n == 3 && ok ? std::optional<double>(v[2]) : std::nullopt, ok && n >= 2);
    }

    void Keep(TGpsPoint point, bool ok) {
        if (!ok) {
            ++Stats.Skipped;
            return;
        }
        ++Stats.Points;
        Points.push_back(std::move(point));
    }

    std::vector<std::string> path_;
    std::string text_;
    // GPX
    TGpsPoint point_;
    bool pointOk_ = false;
    // Shared: GPX counts trksegs per trk, KML line geometries per Placemark.
    int segment_ = 0;
    // KML
    bool inPlacemark_ = false;
    char geometry_ = 0;  // 'p' Point, 'l' line or track
    std::string placemarkName_;
    std::optional<double> placemarkTime_;
    int placemarkTrack_ = 0;
    std::string coordText_;
    // Each point with whether its position read and lies in range.
    std::vector<std::pair<TGpsPoint, bool>> placemark_;
    std::vector<std::pair<TGpsPoint, bool>> coords_;
    std::vector<std::optional<double>> whens_;
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    // Handlers see only local names, so gx:Track and Track compare alike.
    static_cast<TReader*>(data)->Start(LocalName(name), attrs);
}

void XMLCALL OnEnd(void* data, const XML_Char*) { static_cast<TReader*>(data)->End(); }

void XMLCALL OnText(void* data, const XML_Char* s, int len) {
    auto* reader = static_cast<TReader*>(data);
    const std::string_view text(s, static_cast<size_t>(len));
    if (reader->WantsLongText()) reader->LongText(text);
    else reader->Text(text);
}

struct TParserFree {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

bool ParseXmlDateTime(std::string_view s, double& utc) {
    TDateParts p;
    // Fixed positions: "2024-05-01T12:00:00" with T, t or a space at index 10; fewer than 19
    // characters fail.
    if (!Digits(s, 0, 4, p.Year) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, p.Month) || s[7] != '-' ||
        !Digits(s, 8, 2, p.Day) || (s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !Digits(s, 11, 2, p.Hour) ||
        s[13] != ':' || !Digits(s, 14, 2, p.Minute) || s[16] != ':' || !Digits(s, 17, 2, p.Second))
        return false;
    // Day up to 31 is only a first check, the month's length is tested after encoding; second 60
    // admits a leap second.
    if (p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > 31 || p.Hour > 23 || p.Minute > 59 || p.Second > 60)
        return false;
    size_t at = 19;
    double fraction = 0;
    if (at < s.size() && s[at] == '.') {
        size_t end = at + 1;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
        // A point needs at least one digit; only the first nine are read, the rest skipped: ".5"
        // gives 0.5.
        if (end == at + 1) return false;
        std::from_chars(s.data() + at + 1, s.data() + std::min(end, at + 10), fraction);
        fraction /= std::pow(10.0, static_cast<double>(std::min(end, at + 10) - at - 1));
        at = end;
    }
    int offsetSeconds = 0;
    if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
        ++at;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        int h = 0, m = 0;
        if (!Digits(s, at + 1, 2, h) || at + 3 >= s.size() || s[at + 3] != ':' || !Digits(s, at + 4, 2, m) ||
            h > 14 || m > 59)
            return false;
        // "+02:00" gives 7200, subtracted below, so 14:00:00+02:00 is 12:00:00 UTC.
        offsetSeconds = (s[at] == '+' ? 1 : -1) * (h * 3600 + m * 60);
        at += 6;
    }
    if (at != s.size()) return false;
    const int second = p.Second;
    const int hour = p.Hour, minute = p.Minute;
    p.Hour = p.Minute = p.Second = 0;
    // The date is encoded at midnight and decoded back; a day the month lacks rolls into the next
    // month and fails the comparison.
    const double day = EncodeOleDate(p);
    TDateParts check;
    if (!DecodeOleDate(day, check) || check.Day != p.Day || check.Month != p.Month) return false;  // 31 April
    // Seconds may go below zero or past a day: 01:00:00+02:00 gives -3600, the previous day's
    // 23:00; 12:00:00.5 rounds to 12:00:01.
    const double seconds = std::round(hour * 3600 + minute * 60 + second + fraction) - offsetSeconds;
    utc = day + seconds / kSecondsPerDay;
    return true;
}

bool ReadGpsXml(std::string_view bytes, std::vector<TGpsPoint>& points, TGpsXmlStats* stats, std::string* error,
                TGpsXmlFormat* format) {
    // On failure the vector keeps the points read before the error.
    points.clear();
    TReader reader(points);
    std::unique_ptr<XML_ParserStruct, TParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    // Fed in slices: expat takes an int length.
    constexpr size_t kSlice = 1 << 24;
    bool ok = true;
    do {
        // 16 MiB per call; empty input still makes one final call, which fails for lacking a root
        // element.
        const size_t n = std::min(kSlice, bytes.size());
        const bool last = n == bytes.size();
        ok = XML_Parse(parser.get(), bytes.data(), static_cast<int>(n), last) == XML_STATUS_OK;
        bytes.remove_prefix(n);
        if (last) break;
    } while (ok);
    if (!ok) {
        if (error)
            *error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " (line " +
                     std::to_string(XML_GetCurrentLineNumber(parser.get())) + ")";
        return false;
    }
    // Well-formed XML with another root, such as <html>, fails here.
    if (reader.RootName != "gpx" && reader.RootName != "kml") {
        if (error) *error = "neither GPX nor KML (the root element is <" + reader.RootName + ">)";
        return false;
    }
    if (stats) *stats = reader.Stats;
    if (format) *format = reader.RootName == "gpx" ? TGpsXmlFormat::Gpx : TGpsXmlFormat::Kml;
    return true;
}

}  // namespace velmora
