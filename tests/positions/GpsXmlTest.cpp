// GPX and KML: reading the structures peers write, writing them back, and
// gpsbabel reading our exports (skipped when gpsbabel is not installed).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "GpsXml.h"
#include "NmeaImport.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes; a file that cannot be opened gives an empty string rather than an
// error.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A point without a time gives the empty string, so two points that both lack a time compare equal
// in ExpectSamePoints.
std::string Utc(const TGpsPoint& p) { return p.Time ? FormatOleDate(*p.Time) : ""; }

// A refused read fails the current test with the reader's reason, yet the points gathered so far
// are still returned; `stats` may be null.
std::vector<TGpsPoint> Read(const std::string& text, TGpsXmlStats* stats = nullptr) {
    std::vector<TGpsPoint> points;
    std::string why;
    EXPECT_TRUE(ReadGpsXml(text, points, stats, &why)) << why;
    return points;
}

// GPX 1.1 as GPS receivers and editors write it: extensions, a point
// outside the world, a time with a zone and a fraction.
const char* const kGpx11 = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="x" xmlns="http://www.topografix.com/GPX/1/1" xmlns:gpxtpx="urn:x">
 <metadata><name>ignored</name><time>2020-01-01T00:00:00Z</time></metadata>
 <wpt lat="48.1" lon="11.5"><ele>520</ele><time>2024-05-01T12:00:00Z</time><name>Hut &amp; Inn</name></wpt>
 <rte><name>r</name><rtept lat="48.2" lon="11.6"/><rtept lat="48.3" lon="11.7"><name>end</name></rtept></rte>
 <trk><name>walk</name>
  <trkseg>
   <trkpt lat="48.0" lon="11.0"><ele>500.5</ele><time>2024-05-01T14:00:01.6+02:00</time>
    <extensions><gpxtpx:TrackPointExtension><gpxtpx:ele>9</gpxtpx:ele></gpxtpx:TrackPointExtension></extensions></trkpt>
   <trkpt lat="91" lon="11.0"/>
   <trkpt lat="x" lon="11.0"/>
  </trkseg>
  <trkseg><trkpt lat="-33.9" lon="-70.1"/></trkseg>
 </trk>
 <trk><trkseg><trkpt lat="1" lon="2"><time>2024-05-01T23:59:59.7Z</time></trkpt></trkseg></trk>
</gpx>
)";

TEST(GpsXml, GpxWaypointsRoutesAndTrackSegments) {
    TGpsXmlStats stats;
    const std::vector<TGpsPoint> p = Read(kGpx11, &stats);
    // Six points survive: the waypoint, both route points, the first track's two good points (one
    // from each segment) and the second track's single point; lat 91 and lat "x" are the two
    // skipped.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(stats.Waypoints, 1);
    EXPECT_EQ(stats.Routes, 1);
    EXPECT_EQ(stats.Tracks, 2);
    // Segments are counted over all tracks: two in the first track and one in the second give 3.
    EXPECT_EQ(stats.Segments, 3);
    EXPECT_EQ(stats.Skipped, 2);
    // Tracks and segments are numbered from one, each segment inside its own track, so the point
    // at -33.9 is "track 1/2" even though its segment follows two skipped points.
    const std::vector<std::string> parts = {"waypoint", "route 1", "route 1", "track 1/1", "track 1/2", "track 2/1"};
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].Part, parts[i]) << i;
    EXPECT_EQ(p[0].Name, "Hut & Inn");
    EXPECT_EQ(p[0].Height, 520);
    EXPECT_EQ(Utc(p[0]), "2024-05-01 12:00:00");
    EXPECT_EQ(p[2].Name, "end");
    EXPECT_FALSE(p[1].Height.has_value());
    EXPECT_FALSE(p[1].Time.has_value());
    // The zone is taken off, the fraction rounded; the extension's ele is not the point's.
    EXPECT_EQ(Utc(p[3]), "2024-05-01 12:00:02");
    EXPECT_EQ(p[3].Height, 500.5);
    // 23:59:59.7Z rounds up past midnight, so the fraction can carry the date into the next day.
    EXPECT_EQ(Utc(p[5]), "2024-05-02 00:00:00");
}

TEST(GpsXml, Gpx10ReadsLikeGpx11) {
    const std::string gpx10 = R"(<?xml version="1.0"?>
<gpx version="1.0" xmlns="http://www.topografix.com/GPX/1/0">
<wpt lat="10" lon="20"><name>w</name></wpt>
<trk><trkseg><trkpt lat="10.5" lon="20.5"><ele>3</ele><time>2003-01-02T03:04:05Z</time><course>1</course><speed>2</speed></trkpt></trkseg></trk>
</gpx>)";
    // The GPX 1.0 point also carries course and speed; the read must pass over them and give the
    // same parts as GPX 1.1.
    const std::vector<TGpsPoint> p = Read(gpx10);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].Part, "waypoint");
    EXPECT_EQ(p[1].Part, "track 1/1");
    EXPECT_EQ(Utc(p[1]), "2003-01-02 03:04:05");
}

TEST(GpsXml, KmlPointsLinesAndTracks) {
    const std::string kml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2"><Document><name>doc</name>
<Folder>
<Placemark><Point><coordinates> 11.5,48.1,520 </coordinates></Point><name>Summit</name>
 <TimeStamp><when>2024-05-01T12:00:00Z</when></TimeStamp></Placemark>
<Placemark><name>line</name><LineString><coordinates>11,48 11.1,48.1,3
   11.2,48.2 200,10</coordinates></LineString></Placemark>
<Placemark><name>tracks</name><gx:MultiTrack>
 <gx:Track><when>2024-05-01T12:00:00Z</when><when>2024-05-01T12:00:05Z</when>
  <gx:coord>11 48 5</gx:coord><gx:coord>11.1 48.1 6</gx:coord></gx:Track>
 <gx:Track><when>2024-05-01T13:00:00Z</when><gx:coord>12 49</gx:coord></gx:Track>
</gx:MultiTrack></Placemark>
</Folder></Document></kml>)";
    TGpsXmlStats stats;
    TGpsXmlFormat format{};
    std::vector<TGpsPoint> p;
    // Passing a format pointer lets the reader report which dialect it recognised; the reason
    // pointer may be null.
    ASSERT_TRUE(ReadGpsXml(kml, p, &stats, nullptr, &format));
    EXPECT_EQ(format, TGpsXmlFormat::Kml);
    // The Summit placemark, three of the four line points, and two plus one gx:Track points give
    // seven; KML writes longitude first, comma separated in coordinates and space separated in
    // gx:coord.
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(stats.Skipped, 1);  // longitude 200
    EXPECT_EQ(p[0].Name, "Summit");  // the name after the geometry counts too
    EXPECT_EQ(p[0].Part, "waypoint");
    EXPECT_EQ(Utc(p[0]), "2024-05-01 12:00:00");
    EXPECT_EQ(p[0].Height, 520);
    EXPECT_DOUBLE_EQ(p[1].Lat, 48);
    EXPECT_DOUBLE_EQ(p[1].Long, 11);
    // Each line or multi-track placemark is its own track: the LineString is track 1, and the
    // MultiTrack is track 2 with one segment per gx:Track.
    EXPECT_EQ(p[1].Part, "track 1/1");
    EXPECT_EQ(p[2].Height, 3);
    EXPECT_EQ(p[4].Part, "track 2/1");
    // The n-th when goes with the n-th gx:coord, so p[5] takes the second time and the height 6.
    EXPECT_EQ(Utc(p[5]), "2024-05-01 12:00:05");
    EXPECT_EQ(p[5].Height, 6);
    EXPECT_EQ(p[6].Part, "track 2/2");
    EXPECT_FALSE(p[6].Height.has_value());
}

TEST(GpsXml, BrokenOrForeignFilesAreRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<gpx><wpt lat=\"1\" lon=\"2\"></gpx>", "mismatched tag (line 1)"},
        {"<?xml version=\"1.0\"?>\n<html><body/></html>", "root element is <html>"},
        {"", "no element found"},
        // Entity expansion far beyond the input is stopped, not carried out.
        {"<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
         "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
         "<gpx><wpt lat=\"1\" lon=\"2\"><name>&e;&e;&e;&e;&e;&e;</name></wpt></gpx>",
         "amplification"},
    };
    for (const auto& c : cases) {
        std::vector<TGpsPoint> points;
        std::string why;
        // Only a fragment of the reason is matched, so the surrounding wording can change without
        // breaking these cases.
        EXPECT_FALSE(ReadGpsXml(c.text, points, nullptr, &why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(GpsXml, XmlDateTimes) {
    const struct {
        const char* text;
        const char* utc;  // nullptr: does not read
    } cases[] = {
        {"2024-05-01T12:00:00Z", "2024-05-01 12:00:00"},
        {"2024-05-01T12:00:00", "2024-05-01 12:00:00"},
        {"2024-05-01T00:30:00+02:00", "2024-04-30 22:30:00"},
        {"2024-12-31T23:00:00-01:30", "2025-01-01 00:30:00"},
        {"2024-05-01T12:00:00.499Z", "2024-05-01 12:00:00"},
        {"2024-05-01T12:00:00.5Z", "2024-05-01 12:00:01"},
        {"2024-02-30T12:00:00Z", nullptr},
        {"2024-05-01 12:00", nullptr},
        {"2024-05-01T12:00:00+2", nullptr},
        {"2024-05-01T12:00:00Zjunk", nullptr},
        {"2024-05-01T12:00:00.Z", nullptr},
    };
    // Times without a zone read as UTC and offsets are subtracted: 00:30+02:00 falls back to the
    // previous day, and 23:00-01:30 moves forward into the next year.
    for (const auto& c : cases) {
        double t = 0;
        const bool ok = ParseXmlDateTime(c.text, t);
        EXPECT_EQ(ok, c.utc != nullptr) << c.text;
        // Formatting is checked only when a read was both expected and achieved, so a wrong
        // success is reported once, by the line above.
        if (ok && c.utc) {
            EXPECT_EQ(FormatOleDate(t), c.utc) << c.text;
        }
    }
}

// Points are compared in order; coordinates may differ by 1e-7 degrees, while heights and times
// are compared exactly, with an absent value matching only an absent value.
void ExpectSamePoints(const std::vector<TGpsPoint>& a, const std::vector<TGpsPoint>& b, bool names) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].Lat, b[i].Lat, 1e-7) << i;
        EXPECT_NEAR(a[i].Long, b[i].Long, 1e-7) << i;
        EXPECT_EQ(a[i].Height, b[i].Height) << i;
        EXPECT_EQ(Utc(a[i]), Utc(b[i])) << i;
        EXPECT_EQ(a[i].Part, b[i].Part) << i;
        if (names) {
            EXPECT_EQ(a[i].Name, b[i].Name) << i;
        }
    }
}

TEST(GpsXml, WrittenFilesReadBackToTheSamePoints) {
    const std::vector<TGpsPoint> original = Read(kGpx11);
    // A GPX round trip keeps every field, names included, and the title is passed with characters
    // that need escaping.
    ExpectSamePoints(Read(WriteGpx(original, "a <title>")), original, true);
    // KML has no routes: they come back as tracks. Names stay on waypoints only.
    std::vector<TGpsPoint> expected = original;
    for (TGpsPoint& p : expected) {
        // The else-if chain matters: a route point renamed "track 1/1" must not then match the
        // "track 1/" branch and be moved again to track 2.
        if (p.Part == "route 1") p.Part = "track 1/1";
        else if (p.Part.rfind("track 1/", 0) == 0) p.Part = "track 2/" + p.Part.substr(8);
        else if (p.Part == "track 2/1") p.Part = "track 3/1";
        if (p.Part != "waypoint") p.Name.clear();
    }
    ExpectSamePoints(Read(WriteKml(original, "t")), expected, true);
}

TEST(GpsXml, TableKeepsThePointsForAnExport) {
    TBabelfish2000 bf("velmora");
    bf.LoadTranslations(ReadAll(fs::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english"));
    const std::vector<TGpsPoint> original = Read(kGpx11);
    // The table keeps the part in a column of its own, at index 8, so converting it back recovers
    // route and track membership.
    const TPosDataTable table = GpsPointsTable(original, "Converted Position Data");
    EXPECT_EQ(table.Header(8), "Part");
    ExpectSamePoints(GpsPointsFromTable(table, bf), original, true);
}

// gpsbabel reads our GPX and KML of a real NMEA log and finds the same points.
struct TBabelFix {
    // Alt stays NaN when gpsbabel leaves the altitude cell empty, so the height comparison fails
    // for a point written without a height.
    double Lat = 0, Lon = 0, Alt = NAN;
    std::string Utc;
};

std::vector<std::string> CsvCells(const std::string& line) {
    // Splits on every comma with no quoting, and drops everything from a carriage return onward so
    // that CRLF output reads like LF.
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string c; std::getline(in, c, ',');) cells.push_back(c.substr(0, c.find('\r')));
    return cells;
}

// gpsbabel's reading of one kind of points (-w waypoints, -t tracks).
std::vector<TBabelFix> GpsbabelRead(const fs::path& file, const char* format, const char* kind) {
    // The kind is part of the CSV name, so the -w and -t reads of one file do not overwrite each
    // other.
    const fs::path csv = file.string() + kind + ".csv";
    const std::string command = std::string("TZ=UTC gpsbabel ") + kind + " -i " + format + " -f '" + file.string() +
                                "' -o unicsv,utc=0 -F '" + csv.string() + "' 2>/dev/null";
    // A failed gpsbabel run gives no fixes, which the caller's size assertion then reports.
    if (std::system(command.c_str()) != 0) return {};
    std::istringstream lines(ReadAll(csv));
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> header = CsvCells(line);
    std::vector<TBabelFix> fixes;
    while (std::getline(lines, line)) {
        const std::vector<std::string> f = CsvCells(line);
        TBabelFix fix;
        std::string date, time;
        // Cells are found by header name, so the column order of the unicsv output does not
        // matter.
        for (size_t i = 0; i < header.size() && i < f.size(); ++i) {
            if (header[i] == "Latitude") fix.Lat = std::stod(f[i]);
            if (header[i] == "Longitude") fix.Lon = std::stod(f[i]);
            if (header[i] == "Altitude" && !f[i].empty()) fix.Alt = std::stod(f[i]);
            if (header[i] == "Date") date = f[i];
            if (header[i] == "Time") time = f[i];
        }
        for (char& c : date)
            if (c == '/') c = '-';
        // Slashes in the date become dashes and the time is cut to eight characters, which drops
        // any fraction and matches the form Utc() gives.
        fix.Utc = date.empty() ? "" : date + " " + time.substr(0, 8);
        fixes.push_back(fix);
    }
    return fixes;
}

TEST(GpsXml, GpsbabelReadsOurExportsOfARealLog) {
    fs::path data = fs::path(VELMORA_SHARED_DATA) / "nmea";
    // The environment variable, when set and non-empty, overrides the data folder fixed at build
    // time.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) data = fs::path(env) / "nmea";
    const fs::path log = data / "nmeaparser__NmeaSampleData_head3121.txt";
    if (!fs::exists(log)) GTEST_SKIP() << "sample folder absent: " << log;
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
    TBabelfish2000 bf("velmora");
    bf.LoadTranslations(ReadAll(fs::path(VELMORA_SOURCE_DIR) / "data" / "velmora.language.english"));
    std::vector<TGpsPoint> points = GpsPointsFromTable(ImportNmeaFile(log.string()), bf);
    // Pins the number of points the importer takes from this log; the comparison below relies on
    // gpsbabel returning the same count.
    ASSERT_EQ(points.size(), 240u);
    // Turning the first point into a waypoint means both the -w and the -t reads return something.
    points[0].Part = "waypoint";  // one waypoint among the track points
    points[0].Name = "start";

    // The process id in the folder name keeps runs that happen at the same time from sharing
    // files.
    const fs::path dir = fs::temp_directory_path() / ("velmora-gpsxml-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* format : {"gpx", "kml"}) {
        SCOPED_TRACE(format);
        const fs::path file = dir / (std::string("track.") + format);
        std::ofstream(file, std::ios::binary)
            << (std::string(format) == "gpx" ? WriteGpx(points, "real log") : WriteKml(points, "real log"));
        std::vector<TBabelFix> fixes = GpsbabelRead(file, format, "-w");
        const std::vector<TBabelFix> track = GpsbabelRead(file, format, "-t");
        // Waypoints are appended first and track points after, which matches our order only
        // because the single waypoint is at index 0.
        fixes.insert(fixes.end(), track.begin(), track.end());
        ASSERT_EQ(fixes.size(), points.size());
        // Waypoints first, then the track: the same order as ours here.
        for (size_t i = 0; i < fixes.size(); ++i) {
            EXPECT_NEAR(fixes[i].Lat, points[i].Lat, 1e-6) << i;
            EXPECT_NEAR(fixes[i].Lon, points[i].Long, 1e-6) << i;
            // Every imported point must carry a height, since the altitude check dereferences it.
            ASSERT_TRUE(points[i].Height.has_value());
            // Altitude is allowed 0.01, which is looser than the tolerance on coordinates.
            EXPECT_NEAR(fixes[i].Alt, *points[i].Height, 0.01) << i;
            EXPECT_EQ(fixes[i].Utc, Utc(points[i])) << i;
        }
    }
    // The folder is removed only when the loop finishes; a fatal assertion inside the loop returns
    // first and leaves it behind.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora
