/*
 * Produces the map pictures of a web album and the overview HTML. Map tags queue requests in
 * run.MapQueue, and RenderAlbumMaps drains the queue and saves each picture through run.Folder.
 * Map names are resolved once per run into run.MapEntries, and corners are read once into
 * run.MapCorners, so repeated requests reuse both. OverviewHtml caches its HTML per file name in
 * run.Overviews.
 */
#include "AlbumMaps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AlbumImages.h"
#include "AlbumRun.h"
#include "AlbumText.h"
#include "Calibration.h"
#include "GeoDBTypes.h"
#include "KVL_GeoDB.h"
#include "MapViewMath.h"
#include "PhotoPositions.h"
#include "ShellFiles.h"
#include "StoredMaps.h"

namespace velmora {
namespace {

constexpr size_t kMaxListedMaps = 5;

std::vector<std::string> SplitMaps(const std::string& maps) {
    std::vector<std::string> names;
    size_t start = 0;
    // At most five names are taken. The "<=" lets the piece after the last ';' be read, and empty
    // pieces are dropped without counting; e.g. "a; b.XML;;c" gives a, b, c.
    while (start <= maps.size() && names.size() < kMaxListedMaps) {
        size_t end = maps.find(';', start);
        if (end == std::string::npos) end = maps.size();
        std::string name = TrimWhitespace(maps.substr(start, end - start));
        if (name.size() > 4 && LowerAscii(name.substr(name.size() - 4)) == ".xml") name.resize(name.size() - 4);
        if (!name.empty()) names.push_back(name);
        start = end + 1;
    }
    return names;
}

const TMapCorners& CornersOf(TAlbumRun& run, int calEntry) {
    auto [it, fresh] = run.MapCorners.try_emplace(calEntry);
    // Corners are read once per map entry. A map whose stored data raises EKVLGeoMapError is kept
    // as invalid, so Holds is false for it from then on.
    if (fresh) {
        TCalibData data;
        int model = 0;
        try {
            it->second.Valid = ReadStoredMap(run.Db, calEntry, data, model);
            it->second.Corners = data.Corners;
        } catch (const EKVLGeoMapError&) {
            it->second.Valid = false;
        }
    }
    return it->second;
}

bool Holds(TAlbumRun& run, int calEntry, TLatLong pos) {
    const TMapCorners& c = CornersOf(run, calEntry);
    return c.Valid && InsideMapCorners(c.Corners, pos.Lat, pos.Long);
}

// Degrees of latitude times degrees of longitude that the corners span.
double MapSpan(const TMapCorners& c) {
    double lat0 = 90, lat1 = -90, lon0 = 180, lon1 = -180;
    for (const TLatLong& p : c.Corners) {
        lat0 = std::min(lat0, p.Lat), lat1 = std::max(lat1, p.Lat);
        lon0 = std::min(lon0, p.Long), lon1 = std::max(lon1, p.Long);
    }
    // E.g. corners spanning latitude 10..12 and longitude 5..8 give 6; corners without extent give
    // 0.
    return std::max(0.0, lat1 - lat0) * std::max(0.0, lon1 - lon0);
}

void SavePicture(TAlbumRun& run, const std::string& file, TBitmap picture) {
    DrawOutline(picture);
    // MapsMade counts only pictures that the folder accepted; a kept or refused name is skipped
    // without error.
    if (run.Folder.Write(file, EncodeJpeg(picture, kAlbumJpegQuality))) ++run.MapsMade;
}

std::string Percent(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f%%", v);
    return buf;
}

}  // namespace

std::vector<int> ListedMapEntries(TAlbumRun& run, const std::string& maps) {
    std::vector<int> entries;
    if (TrimWhitespace(maps).empty()) return StoredMapEntries(run.Db);
    for (const std::string& name : SplitMaps(maps)) {
        auto [it, fresh] = run.MapEntries.try_emplace(LowerAscii(name), 0);
        // A FindEntry result below 1 is stored as 0, so an unknown name is cached too and raises
        // again on every later use.
        if (fresh) it->second = std::max(0, run.Db.FindEntry("=" + name + ".xml"));
        if (it->second == 0) throw ETVError("[#map#] tag refers to invalid file: " + name + ".xml");
        entries.push_back(it->second);
    }
    return entries;
}

void QueueMapRequest(TAlbumRun& run, const TMapRequest& request) {
    run.MapQueue.push_back(request);
    // The queue is drained once it holds more than kMaxQueuedMaps, so at most 101 requests wait.
    if (run.MapQueue.size() > kMaxQueuedMaps) RenderAlbumMaps(run);
}

void RenderAlbumMaps(TAlbumRun& run) {
    std::vector<TMapRequest> queue;
    // The queue is swapped out first, so run.MapQueue is already empty if a request below throws.
    queue.swap(run.MapQueue);
    std::stable_sort(queue.begin(), queue.end(), [](const TMapRequest& a, const TMapRequest& b) { return a.Maps < b.Maps; });
    for (size_t k = 0; k < queue.size(); ++k) {
        const TMapRequest& r = queue[k];
        // E.g. four requests report 30, 48, 65 and 83.
        if (run.Progress) run.Progress(30 + static_cast<int>(std::lround(70.0 * double(k) / double(queue.size()))));
        int map = 0;
        // The list is resolved before the position check, so an invalid map name raises even for a
        // request without a position.
        for (int n : ListedMapEntries(run, r.Maps))
            if (!map && Holds(run, n, r.Position)) map = n;
        TBitmap picture;
        // Latitude and longitude both 0 are taken as an unknown position.
        if (r.Position.Lat == 0 && r.Position.Long == 0) picture = run.Artist.Notice(r.Width, r.Height, "position unknown");
        else if (!map) picture = run.Artist.Notice(r.Width, r.Height, "no suitable map available");
        else picture = run.Artist.MapCutout(run.Db, map, r.Position, r.Scale, r.Width, r.Height, r.Marker);
        SavePicture(run, r.File, std::move(picture));
    }
}

std::string OverviewHtml(TAlbumRun& run, const TOverviewRequest& r) {
    if (const auto it = run.Overviews.find(r.File); it != run.Overviews.end()) return it->second;
    std::vector<TLatLong> positions;
    std::vector<const TAlbumPhoto*> photos;
    for (const auto& p : run.Album)
        if (!HasNoPosition(p->Record))
            positions.push_back({p->Record.LowLat, p->Record.LowLong}), photos.push_back(p.get());
    // The map that holds most photos; on a tie the most detailed one (a
    // world map holds them all but shows them as one dot), then the first.
    int best = 0, bestCount = 0;
    double bestSpan = 0;
    for (int n : ListedMapEntries(run, r.Maps)) {
        const int count = static_cast<int>(
            std::count_if(positions.begin(), positions.end(), [&](const TLatLong& pos) { return Holds(run, n, pos); }));
        const double span = MapSpan(CornersOf(run, n));
        // A tie replaces the best only when the count is nonzero and the span is smaller. E.g. a
        // world map and a regional map holding the same five photos leave the regional one. When
        // no map holds any photo, best stays 0 and a notice is painted.
        if (count > bestCount || (count == bestCount && count > 0 && span < bestSpan))
            best = n, bestCount = count, bestSpan = span;
    }
    std::vector<TPicturePoint> marks;
    TBitmap picture = best ? run.Artist.MapOverview(run.Db, best, positions, r.Width, r.Height, r.Marker, marks)
                           : run.Artist.Notice(r.Width, r.Height, "no suitable map available");
    SavePicture(run, r.File, std::move(picture));
    std::string html = "<div class=\"vlm-overview\" style=\"position:relative;max-width:" + std::to_string(r.Width) +
                       "px\"><img src=\"" + r.File + "\" width=\"" + std::to_string(r.Width) + "\" height=\"" +
                       std::to_string(r.Height) +
                       "\" alt=\"Map of the album\" style=\"display:block;width:100%;height:auto\">";
    // marks runs parallel to photos; both come from the positioned photos in album order. Marks
    // left unset get no link.
    for (size_t i = 0; i < marks.size() && i < photos.size(); ++i) {
        if (!marks[i]) continue;
        const TAlbumPhoto& p = *photos[i];
        const std::string title = run.Settings.CaptionsHoldHtml ? TitleOf(p.Fields.Caption, p.Fields.Keywords, p.Record.Name)
                                                                : HtmlEscape(TitleOf(p.Fields.Caption, p.Fields.Keywords, p.Record.Name));
        // Positions become percentages of the picture size, e.g. x 150 in a 400-pixel picture
        // gives left 37.50%. The negative margins centre the 24-pixel link on the mark. The title
        // attribute is always escaped; the label is escaped only when captions are not declared to
        // hold HTML.
        html += "<a class=\"vlm-overview-mark\" href=\"" + HtmlEscape(p.N + ".html") + "\" title=\"" +
                HtmlEscape(TitleOf(p.Fields.Caption, p.Fields.Keywords, p.Record.Name)) +
                "\" style=\"position:absolute;left:" + Percent(100.0 * marks[i]->first / r.Width) +
                ";top:" + Percent(100.0 * marks[i]->second / r.Height) +
                ";width:24px;height:24px;margin:-12px 0 0 -12px\"><span class=\"vlm-overview-label\">" + title +
                "</span></a>";
    }
    html += "</div>";
    run.Overviews[r.File] = html;
    return html;
}

}  // namespace velmora
