#pragma once
// A calibrated map painted into a picture, for everything that needs one
// outside the map view: velmora-cli, printouts, web albums, generated maps.
// The map view paints its frames with the same drawing functions.
#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

#include "Calibration.h"
#include "DrawPhotoMarks.h"
#include "MapViewMath.h"

class QPainter;

namespace velmora {

// The map view's largest magnification; pictures hold at most
// kMaxMapImagePixels pixels, as map images do.
inline constexpr double kMaxRenderScale = kMaxMagnification;

// A map ready to paint: its calibration (image size set) and its image.
struct TRenderMap {
    TCalibration Calibration;
    QImage Image;
};

struct TMapRenderOptions {
    double Scale = 1;  // picture pixels per image pixel, above 0 and at most kMaxRenderScale
    QRect Clip;        // in image pixels; empty: the whole image
    bool Smooth = true;
    bool Graticule = false;
    double GratLineDist = 0;  // degrees; 0 chosen from the map's span
    bool GraticuleLabels = true;
    bool CalibrationMarkers = false;
    QColor Background{192, 192, 192};
    QColor GraticuleColour{0, 0, 255};
    QColor CalibrationColour{255, 0, 0};
    // Landmarks and map symbols: drawn over graticule and markers, under
    // the photo marks, in picture pixels through `view`.
    std::function<void(QPainter& p, const TCalibration& calibration, const TViewState& view)> DrawSymbols;
    std::vector<TPhotoPosition> Photos;  // marked when not empty
    TPhotoMarks PhotoMarks;
};

// The view and the picture's size for the options: pan at the clip's
// corner, magnification the scale, each side the clip's times the scale,
// rounded, at least 1.
struct TRenderFrame {
    TViewState View;
    QSize Size;
};
TRenderFrame RenderFrameFor(QSize imageSize, const TMapRenderOptions& options);

// Why the options cannot make a picture of an image of `imageSize` (scale
// out of range, clip not inside the image, picture above the pixel limit);
// empty when they can.
std::string RenderProblem(QSize imageSize, const TMapRenderOptions& options);

// The picture. Raises EKVLGeoMapError with RenderProblem's text when there
// is one, and when the map has no image. `photosMarked` receives the number
// of photo marks centred inside the picture.
QImage RenderMap(const TRenderMap& map, const TMapRenderOptions& options, int* photosMarked = nullptr);

}  // namespace velmora
