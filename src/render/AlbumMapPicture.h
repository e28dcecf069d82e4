#pragma once
// The pictures of web albums that need painting: the part of a stored map
// around a photo with its marker, the overview of many photos on one map,
// a picture that only says why it shows no map, and the line of text in a
// photo's notice band.
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

#include "Calibration.h"
#include "RenderMap.h"

namespace velmora {

struct TMarkerLook {
    int Symbol = 6;  // a TSymbolElement
    QColor Line{255, 255, 255};
    QColor Fill{255, 0, 0};
};

// Whole-pixel markers are 20 pixels across, as album pictures show them.
inline constexpr int kAlbumMarkerHalfSize = 10;

// The window of `size` picture pixels at `scale` picture pixels per image
// pixel, centred on the position and shifted to stay inside the map image
// (centred on the image along an axis where the image is smaller), smoothly
// scaled, with the marker at the position. A position that does not convert
// gives the map's centre part without a marker. Raises EKVLGeoMapError when
// the map has no image.
QImage PaintMapCutout(const TRenderMap& map, TLatLong position, double scale, QSize size, const TMarkerLook& look);

struct TOverviewPicture {
    QImage Image;
    // Per position: the marker's centre in picture pixels, or nothing when
    // the position lies outside the map.
    std::vector<std::optional<QPointF>> Marks;
};

// The part of the map that holds every position inside the map, with a
// margin, widened to the picture's aspect ratio and kept inside the image
// where it fits, scaled into `size` with a marker at each position.
TOverviewPicture PaintMapOverview(const TRenderMap& map, const std::vector<TLatLong>& positions, QSize size,
                                  const TMarkerLook& look);

// A light grey picture with `text` centred: "position unknown", "no
// suitable map available".
QImage PaintPictureNotice(QSize size, const std::string& text);

// `text` (UTF-8) in black in the band rows [top, top + height), starting
// `left` pixels from the left edge, cut at the right edge.
void DrawBandText(QImage& image, int left, int top, int height, const std::string& text);

}  // namespace velmora
