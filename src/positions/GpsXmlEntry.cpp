// GPX and KML of stored entries: position data and the photos' positions.
#include <cctype>

#include "DocumentKinds.h"
#include "GeoDBTypes.h"
#include "GpsXml.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"
#include "ShellFiles.h"

namespace velmora {

// Stats and format are written only when the file reads; the table's rows follow the points in
// file order.
std::optional<TPosDataTable> ReadGpsXmlFile(const std::string& path, std::string commonHeader, TGpsXmlStats* stats,
                                            TGpsXmlFormat* format, std::string* error) {
    std::vector<TGpsPoint> points;
    if (!ReadGpsXml(ReadWholeFile(path), points, stats, error, format)) return std::nullopt;
    return GpsPointsTable(points, std::move(commonHeader));
}

TGpsXmlFormat GpsXmlFormatOfPath(const std::string& path) {
    // Paths shorter than four characters have no extension and give GPX; "Trip.KML" lowers to
    // ".kml" and gives KML.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".kml" ? TGpsXmlFormat::Kml : TGpsXmlFormat::Gpx;
}

std::string WriteGpsXml(const std::vector<TGpsPoint>& points, std::string_view title, TGpsXmlFormat format) {
    return format == TGpsXmlFormat::Gpx ? WriteGpx(points, title) : WriteKml(points, title);
}

std::optional<std::string> PosDataEntryAsGpsXml(TGeoDB& db, int entry, TGpsXmlFormat format,
                                                TBabelfish2000& translator, std::string* error,
                                                size_t* pointCount) {
    // When the table does not load, *pointCount is left untouched.
    const std::optional<TPosDataTable> table = LoadPosDataEntry(db, entry, error);
    if (!table) return std::nullopt;
    // Rows without a readable position are dropped here, so the count can be smaller than the
    // table's row count.
    const std::vector<TGpsPoint> points = GpsPointsFromTable(*table, translator);
    if (pointCount) *pointCount = points.size();
    return WriteGpsXml(points, db.GetEntry(entry).Name, format);
}

std::vector<TGpsPoint> PhotoPositionPoints(TGeoDB& db, const std::vector<int>& entries) {
    std::vector<TGpsPoint> points;
    for (const int n : entries) {
        const TGeoDBEntry e = db.GetEntry(n);
        // Points keep the order of `entries`; a number listed twice gives two waypoints.
        if (e.Tag != btPhoto || HasNoPosition(e)) continue;
        TGpsPoint p;
        // Only LowLat and LowLong are taken as the position.
        p.Lat = e.LowLat;
        p.Long = e.LowLong;
        if (e.Altitude != 0) p.Height = e.Altitude;
        p.Name = e.Name;
        // Tagged as waypoints, they become wpt elements or Point Placemarks and stay out of the
        // route and track runs.
        p.Part = "waypoint";
        points.push_back(std::move(p));
    }
    return points;
}

std::string PhotoPositionsAsGpsXml(TGeoDB& db, const std::vector<int>& entries, TGpsXmlFormat format,
                                   std::string_view title, size_t* count) {
    const std::vector<TGpsPoint> points = PhotoPositionPoints(db, entries);
    if (count) *count = points.size();
    return WriteGpsXml(points, title, format);
}

}  // namespace velmora
