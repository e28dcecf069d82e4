#pragma once
// The map image part of a frame: the view's part of the image at its
// magnification, drawn from the image itself or from a copy scaled once
// (the map view's zoom cache; pictures below the cache limit).
#include <QImage>
#include <QSize>

#include "MapViewMath.h"

class QPainter;

namespace velmora {

// Scales the image from the image pixel at the view's pan to fill `size`.
void DrawMapImage(QPainter& p, const QImage& image, const TViewState& view, QSize size, bool smooth);

// The whole image scaled by `magnification` (sides rounded to even, at
// least 1), in Format_RGB32.
QImage ScaleMapImage(const QImage& image, double magnification, bool smooth);

// Copies the view's part of an image that ScaleMapImage scaled by the
// view's magnification; what lies beside it keeps the painter's background.
void DrawScaledMapImage(QPainter& p, const QImage& scaled, const TViewState& view, QSize size);

}  // namespace velmora
