// GPX and KML of stored entries: position data and the photos' positions.
#include "DocumentKinds.h"
#include "GeoDBTypes.h"
#include "GpsXml.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"

namespace velmora {

std::string WriteGpsXml(const std::vector<TGpsPoint>& points, std::string_view title, TGpsXmlFormat format) {
    return format == TGpsXmlFormat::Gpx ? WriteGpx(points, title) : WriteKml(points, title);
}

std::optional<std::string> PosDataEntryAsGpsXml(TGeoDB& db, int entry, TGpsXmlFormat format,
                                                TBabelfish2000& translator, std::string* error,
                                                size_t* pointCount) {
    const std::optional<TPosDataTable> table = LoadPosDataEntry(db, entry, error);
    if (!table) return std::nullopt;
    const std::vector<TGpsPoint> points = GpsPointsFromTable(*table, translator);
    if (pointCount) *pointCount = points.size();
    return WriteGpsXml(points, db.GetEntry(entry).Name, format);
}

std::vector<TGpsPoint> PhotoPositionPoints(TGeoDB& db, const std::vector<int>& entries) {
    std::vector<TGpsPoint> points;
    for (const int n : entries) {
        const TGeoDBEntry e = db.GetEntry(n);
        if (e.Tag != btPhoto || HasNoPosition(e)) continue;
        TGpsPoint p;
        p.Lat = e.LowLat;
        p.Long = e.LowLong;
        if (e.Altitude != 0) p.Height = e.Altitude;
        p.Name = e.Name;
        p.Part = "waypoint";
        points.push_back(std::move(p));
    }
    return points;
}

}  // namespace velmora
