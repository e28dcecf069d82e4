#pragma once
// GPX (1.0 and 1.1) and KML files: their waypoints, routes and tracks as
// points of a position-data table, and position data written back as GPX or
// KML. Parsing goes through expat; no Qt.
//
// Table layout of an import: "###", "Latitude", "Longitude", "Height",
// "Time", "Symbol", "Name", "Part". Time is UTC ("yyyy-MM-dd HH:mm:ss",
// rounded to the second), empty when the file gives none; so is Height.
// Part tells where a point came from, so that an export rebuilds it:
// "waypoint", "route N" or "track N/M" (segment M of track N).
//
// GPX: wpt, rte/rtept and trk/trkseg/trkpt with their lat and lon
// attributes and the ele, time and name children (extensions ignored).
// KML: each Placemark's Point is a waypoint named with the Placemark's name;
// its LineStrings and gx:Tracks (also inside MultiGeometry or gx:MultiTrack)
// are the segments of one track; gx:Track pairs "when" and "gx:coord" in
// order. Points whose position does not read, or lies beyond ±90/±180, are
// left out and counted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PosDataTable.h"

namespace velmora {

class TBabelfish2000;

struct TGpsPoint {
    double Lat = 0, Long = 0;
    std::optional<double> Height;
    std::optional<double> Time;  // UTC day count
    std::string Name;
    std::string Part;  // "waypoint", "route N", "track N/M"; empty: one track
};

struct TGpsXmlStats {
    int Waypoints = 0, Routes = 0, Tracks = 0, Segments = 0;
    int Points = 0;   // points read, waypoints included
    int Skipped = 0;  // points left out for their position
};

enum class TGpsXmlFormat { Gpx, Kml };

// Reads a GPX or KML file, recognised by its root element. False, with the
// reason in *error (expat's message and line), when the XML is not
// well-formed or the root element is neither "gpx" nor "kml".
bool ReadGpsXml(std::string_view bytes, std::vector<TGpsPoint>& points, TGpsXmlStats* stats = nullptr,
                std::string* error = nullptr, TGpsXmlFormat* format = nullptr);

// The points as a table in the layout above.
TPosDataTable GpsPointsTable(const std::vector<TGpsPoint>& points, std::string commonHeader);

// The points of a stored table, from the columns recognised as latitude,
// longitude, height, time (read as UTC) and name, and a "Part" column when
// there is one. Rows without a readable position are left out.
std::vector<TGpsPoint> GpsPointsFromTable(const TPosDataTable& table, TBabelfish2000& translator);

// GPX 1.1 and KML 2.2 documents. Consecutive points of the same Part form a
// segment (GPX trkseg, KML gx:Track or LineString); waypoints become wpt or
// Point Placemarks; `title` names the document.
std::string WriteGpx(const std::vector<TGpsPoint>& points, std::string_view title);
std::string WriteKml(const std::vector<TGpsPoint>& points, std::string_view title);

// "2024-05-01T12:00:00Z" and "2024-05-01T14:00:00.5+02:00" as UTC day counts
// (fractions rounded to the second; no zone is UTC). False when it does not read.
bool ParseXmlDateTime(std::string_view text, double& utcDayCount);

}  // namespace velmora

namespace velmora {

class TGeoDB;

// A GPX or KML file as a position-data table (ReadGpsXml, GpsPointsTable);
// nullopt with the reason in *error when it does not read. An unreadable
// file raises EInOutError.
std::optional<TPosDataTable> ReadGpsXmlFile(const std::string& path, std::string commonHeader,
                                            TGpsXmlStats* stats = nullptr, TGpsXmlFormat* format = nullptr,
                                            std::string* error = nullptr);

// KML for a path ending in ".kml" (any case), else GPX.
TGpsXmlFormat GpsXmlFormatOfPath(const std::string& path);

// One writer for both formats.
std::string WriteGpsXml(const std::vector<TGpsPoint>& points, std::string_view title, TGpsXmlFormat format);

// The position-data entry `entry` as GPX or KML, titled with its name;
// nullopt with the reason in *error when its table does not read.
std::optional<std::string> PosDataEntryAsGpsXml(TGeoDB& db, int entry, TGpsXmlFormat format,
                                                TBabelfish2000& translator, std::string* error = nullptr,
                                                size_t* pointCount = nullptr);

// The photo entries among `entries` that have a position, as waypoints
// named like them, with their altitude when it is not 0. Their capture
// times are the camera's local clock, not UTC, so no time is written.
std::vector<TGpsPoint> PhotoPositionPoints(TGeoDB& db, const std::vector<int>& entries);
// Those waypoints as a GPX or KML document titled `title`; *count: how many.
std::string PhotoPositionsAsGpsXml(TGeoDB& db, const std::vector<int>& entries, TGpsXmlFormat format,
                                   std::string_view title, size_t* count = nullptr);

}  // namespace velmora
