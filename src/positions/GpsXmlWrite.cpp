// Position data as GPX and KML, and the table form of GPX and KML points.
#include <charconv>
#include <cmath>

#include "Geotagging.h"
#include "GpsXml.h"
#include "KVL_Math1.h"
#include "OleDate.h"
#include "PosDataEntry.h"

namespace velmora {
namespace {

// Number(47.5, 7) gives "47.5000000", cut to "47.5"; -0.00000001 rounds to "-0.0000000", cut to
// "-0", written "0".
std::string Number(double v, int decimals) {
    char buf[400];  // any finite double in fixed notation
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // A failed conversion gives an empty string.
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // Apostrophes are left as they are, which element text allows.
            case '"': out += "&quot;"; break;
            default:
                // Control characters other than tab and line ends are not XML.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') out += ' ';
                else out += c;
        }
    }
    return out;
}

// "2024-05-01T12:00:00Z"
std::string XmlTime(double utc) {
    std::string t = FormatOleDate(utc);
    // FormatOleDate's "yyyy-MM-dd HH:mm:ss" has its space at index 10.
    t[10] = 'T';
    return t + "Z";
}

bool IsWaypoint(const TGpsPoint& p) { return p.Part == "waypoint"; }
// Any Part starting with "route" counts, "route 3" and "routeX" alike.
bool IsRoute(const TGpsPoint& p) { return p.Part.rfind("route", 0) == 0; }

// The track a part belongs to: "track 2/3" -> "track 2".
std::string TrackOf(const std::string& part) { return part.substr(0, part.find('/')); }

// Runs of consecutive points sharing a Part, waypoints left out.
struct TRun {
    size_t Begin, End;
};
// Parts waypoint, track 1/1, track 1/1, track 1/2, route 1 give the run {4, 5} for routes and {1,
// 3}, {3, 4} otherwise; an empty Part is a track run.
std::vector<TRun> Runs(const std::vector<TGpsPoint>& points, bool routes) {
    std::vector<TRun> runs;
    for (size_t i = 0; i < points.size();) {
        size_t j = i + 1;
        while (j < points.size() && points[j].Part == points[i].Part) ++j;
        if (!IsWaypoint(points[i]) && IsRoute(points[i]) == routes) runs.push_back({i, j});
        i = j;
    }
    return runs;
}

// Consecutive runs of the same track (or route) together: one element each.
std::vector<std::vector<TRun>> ByOwner(const std::vector<TGpsPoint>& points, const std::vector<TRun>& runs) {
    std::vector<std::vector<TRun>> groups;
    for (size_t s = 0; s < runs.size(); ++s) {
        // Only neighbours in `runs` are compared: the two track runs above share "track 1" and
        // form one trk with two trkseg; a route's TrackOf is the whole "route N".
        if (s == 0 || TrackOf(points[runs[s - 1].Begin].Part) != TrackOf(points[runs[s].Begin].Part))
            groups.emplace_back();
        groups.back().push_back(runs[s]);
    }
    return groups;
}

void GpxPoint(std::string& out, const char* tag, const TGpsPoint& p, const char* indent) {
    out += indent;
    out += "<";
    out += tag;
    out += " lat=\"" + Number(p.Lat, 7) + "\" lon=\"" + Number(p.Long, 7) + "\">";
    // Children in the order the GPX 1.1 schema asks for: ele, time, name.
    if (p.Height) out += "<ele>" + Number(*p.Height, 2) + "</ele>";
    if (p.Time) out += "<time>" + XmlTime(*p.Time) + "</time>";
    if (!p.Name.empty()) out += "<name>" + Escaped(p.Name) + "</name>";
    out += "</";
    out += tag;
    out += ">\n";
}

// sep is ',' for a KML coordinates tuple, ' ' for gx:coord.
std::string KmlCoord(const TGpsPoint& p, char sep) {
    std::string s = Number(p.Long, 7) + sep + Number(p.Lat, 7);
    if (p.Height) s += sep + Number(*p.Height, 2);
    return s;
}

void KmlSegment(std::string& out, const std::vector<TGpsPoint>& points, TRun run) {
    bool timed = true;
    // A gx:Track needs one when per coord, so one untimed point turns the whole segment into a
    // LineString and none of its times are written.
    for (size_t i = run.Begin; i < run.End; ++i) timed = timed && points[i].Time.has_value();
    if (!timed) {
        out += "  <LineString><coordinates>\n";
        for (size_t i = run.Begin; i < run.End; ++i) out += "   " + KmlCoord(points[i], ',') + "\n";
        out += "  </coordinates></LineString>\n";
        return;
    }
    out += "  <gx:Track>\n";
    for (size_t i = run.Begin; i < run.End; ++i) out += "   <when>" + XmlTime(*points[i].Time) + "</when>\n";
    for (size_t i = run.Begin; i < run.End; ++i) out += "   <gx:coord>" + KmlCoord(points[i], ' ') + "</gx:coord>\n";
    out += "  </gx:Track>\n";
}

}  // namespace

TPosDataTable GpsPointsTable(const std::vector<TGpsPoint>& points, std::string commonHeader) {
    TPosDataTable table;
    table.CommonHeader = std::move(commonHeader);
    for (const char* h : {"###", "Latitude", "Longitude", "Height", "Time", "Symbol", "Name", "Part"})
        table.AddColumn(h);
    for (const TGpsPoint& p : points) {
        const int row = table.AddRow();
        std::string number = std::to_string(row);
        // Zero-padded to four digits: row 7 is "0007", row 12345 stays "12345".
        table.Cell(1, row) = std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
        table.Cell(2, row) = Number(p.Lat, 7);
        table.Cell(3, row) = Number(p.Long, 7);
        if (p.Height) table.Cell(4, row) = Number(*p.Height, 2);
        if (p.Time) table.Cell(5, row) = FormatOleDate(*p.Time);
        // Every row gets Symbol "1"; an absent height or time leaves its cell empty.
        table.Cell(6, row) = "1";
        table.Cell(7, row) = p.Name;
        table.Cell(8, row) = p.Part;
    }
    return table;
}

std::vector<TGpsPoint> GpsPointsFromTable(const TPosDataTable& table, TBabelfish2000& translator) {
    const TPosDataColumns cols = FindPosDataColumns(table, translator);
    const int partCol = table.FindColumn("Part");
    // Rows and track points are matched by index, row r with track[r-1], up to the shorter of the
    // two.
    const std::vector<TTrackPoint> track = TrackFromTable(table, translator);
    std::vector<TGpsPoint> points;
    for (int row = 1; row <= table.RowCount() && row <= static_cast<int>(track.size()); ++row) {
        const TTrackPoint& t = track[static_cast<size_t>(row - 1)];
        // Checked with the same ±90/±180 bounds as the reader.
        if (!std::isfinite(t.Lat) || !std::isfinite(t.Long) || std::fabs(t.Lat) > 90 || std::fabs(t.Long) > 180)
            continue;
        TGpsPoint p;
        p.Lat = t.Lat;
        p.Long = t.Long;
        // An empty height cell gives no height even when the track holds a finite value for it.
        if (cols.Height >= 0 && std::isfinite(t.Height) && !table.Cell(cols.Height, row).empty()) p.Height = t.Height;
        // A time of exactly 0 is taken as none.
        if (t.Time != 0) p.Time = t.Time;
        if (cols.Name >= 0) p.Name = table.Cell(cols.Name, row);
        // The "Part" header is matched as written; without that column every Part is empty and all
        // points form one track.
        if (partCol >= 0) p.Part = table.Cell(partCol, row);
        points.push_back(std::move(p));
    }
    return points;
}

std::string WriteGpx(const std::vector<TGpsPoint>& points, std::string_view title) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Velmora\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        " <metadata><name>" +
        Escaped(title) + "</name></metadata>\n";
    // Waypoints, then routes, then tracks, the order GPX 1.1 requires; points are regrouped by
    // kind, so their interleaving in `points` is lost.
    for (const TGpsPoint& p : points)
        if (IsWaypoint(p)) GpxPoint(out, "wpt", p, " ");
    // Each route run is its own rte, even when two runs share a Part.
    for (const TRun& run : Runs(points, true)) {
        out += " <rte>\n";
        for (size_t i = run.Begin; i < run.End; ++i) GpxPoint(out, "rtept", points[i], "  ");
        out += " </rte>\n";
    }
    for (const std::vector<TRun>& track : ByOwner(points, Runs(points, false))) {
        out += " <trk>\n";
        for (const TRun& segment : track) {
            out += "  <trkseg>\n";
            for (size_t i = segment.Begin; i < segment.End; ++i) GpxPoint(out, "trkpt", points[i], "   ");
            out += "  </trkseg>\n";
        }
        out += " </trk>\n";
    }
    out += "</gpx>\n";
    return out;
}

std::string WriteKml(const std::vector<TGpsPoint>& points, std::string_view title) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
        "<Document>\n<name>" +
        Escaped(title) + "</name>\n";
    for (const TGpsPoint& p : points) {
        if (!IsWaypoint(p)) continue;
        // A waypoint without name gets an empty name element.
        out += "<Placemark><name>" + Escaped(p.Name) + "</name>";
        if (p.Time) out += "<TimeStamp><when>" + XmlTime(*p.Time) + "</when></TimeStamp>";
        out += "<Point><coordinates>" + KmlCoord(p, ',') + "</coordinates></Point></Placemark>\n";
    }
    // One Placemark per route and per track, its segments in a MultiGeometry.
    std::vector<TRun> runs = Runs(points, true);
    const std::vector<TRun> tracks = Runs(points, false);
    // Routes go before tracks, and grouping by TrackOf puts a route's or a track's runs in one
    // Placemark when they are adjacent in this list.
    runs.insert(runs.end(), tracks.begin(), tracks.end());
    for (const std::vector<TRun>& owner : ByOwner(points, runs)) {
        const std::string name = TrackOf(points[owner.front().Begin].Part);
        // Named "route 1" or "track 2"; the empty Part of a Part-less table falls back to the
        // title.
        out += "<Placemark><name>" + Escaped(name.empty() ? std::string(title) : name) + "</name>\n <MultiGeometry>\n";
        for (const TRun& segment : owner) KmlSegment(out, points, segment);
        out += " </MultiGeometry>\n</Placemark>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

}  // namespace velmora
