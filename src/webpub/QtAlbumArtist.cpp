/*
 * Implements the album artist over Qt, copying album bitmaps row by row into QImages for painting
 * and back again. Map cut-outs and overviews share one cached render map, which is reloaded only
 * when the calendar entry changes. A map without an image yields a notice picture of the requested
 * size instead. Overview marks come back with one entry per position, empty wherever the painter
 * placed no mark.
 */
#include "QtAlbumArtist.h"

#include <QImage>
#include <algorithm>

#include "AlbumMapPicture.h"
#include "QtColours.h"
#include "RenderMap.h"
#include "StoredMapSource.h"

namespace velmora {
namespace {

// The RGB888 conversion gives each scan line the three bytes per pixel the bitmap is made with, so
// each row can be copied as RowBytes raw bytes.
TBitmap ToBitmap(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    TBitmap b(image.width(), image.height(), 3);
    for (int y = 0; y < b.Height; ++y) std::copy_n(image.constScanLine(y), b.RowBytes(), b.Row(y));
    return b;
}

TMarkerLook Look(const TAlbumMarker& m) { return {m.Symbol, ToQColor(m.Colour1), ToQColor(m.Colour2)}; }

}  // namespace

TQtAlbumArtist::TQtAlbumArtist() = default;
TQtAlbumArtist::~TQtAlbumArtist() = default;

void TQtAlbumArtist::DrawBandText(TBitmap& image, int left, int top, int height, const std::string& text) {
    // Only the band's rows go through Qt: the photo above stays as it is.
    top = std::clamp(top, 0, image.Height);
    height = std::clamp(height, 0, image.Height - top);
    if (height == 0 || text.empty()) return;
    QImage band(image.Width, height, QImage::Format_RGB888);
    // The band is painted at row 0 in its own coordinates, then copied back over the same rows.
    for (int y = 0; y < height; ++y) std::copy_n(image.Row(top + y), image.RowBytes(), band.scanLine(y));
    velmora::DrawBandText(band, left, 0, height, text);
    for (int y = 0; y < height; ++y) std::copy_n(band.constScanLine(y), image.RowBytes(), image.Row(top + y));
}

const TRenderMap& TQtAlbumArtist::Map(TGeoDB& db, int calEntry) {
    // map_ starts empty, so the first call loads whatever mapEntry_ holds. The new map is filled
    // before it replaces the old one, so a throwing load leaves the previous map and its entry
    // matched.
    if (!map_ || mapEntry_ != calEntry) {
        auto map = std::make_unique<TRenderMap>();
        LoadRenderMap(db, calEntry, *map);
        map_ = std::move(map);
        mapEntry_ = calEntry;
    }
    return *map_;
}

TBitmap TQtAlbumArtist::MapCutout(TGeoDB& db, int calEntry, TLatLong position, double scale, int w, int h,
                                  const TAlbumMarker& marker) {
    const TRenderMap& map = Map(db, calEntry);
    if (map.Image.isNull()) return Notice(w, h, "no suitable map available");
    return ToBitmap(PaintMapCutout(map, position, scale, QSize(w, h), Look(marker)));
}

TBitmap TQtAlbumArtist::MapOverview(TGeoDB& db, int calEntry, const std::vector<TLatLong>& positions, int w, int h,
                                    const TAlbumMarker& marker, std::vector<TPicturePoint>& marks) {
    const TRenderMap& map = Map(db, calEntry);
    // Every position gets an empty entry before any early return, so callers always receive
    // positions.size() marks.
    marks.assign(positions.size(), std::nullopt);
    if (map.Image.isNull()) return Notice(w, h, "no suitable map available");
    const TOverviewPicture picture = PaintMapOverview(map, positions, QSize(w, h), Look(marker));
    // Bounded by both sizes, so a painter returning fewer or more marks never indexes past either
    // vector.
    for (size_t i = 0; i < picture.Marks.size() && i < marks.size(); ++i)
        if (picture.Marks[i]) marks[i] = std::make_pair(picture.Marks[i]->x(), picture.Marks[i]->y());
    return ToBitmap(picture.Image);
}

TBitmap TQtAlbumArtist::Notice(int w, int h, const std::string& text) {
    return ToBitmap(PaintPictureNotice(QSize(w, h), text));
}

}  // namespace velmora
