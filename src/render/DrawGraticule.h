#pragma once
// Graticule lines, their labels and the calibration markers over a frame.
// Positions come from the calibration (image pixels) and go through the
// view's magnification and pan.
#include <QColor>
#include <QSize>
#include <string>

#include "Calibration.h"
#include "MapViewMath.h"

class QPainter;

namespace velmora {

// A line's label: "47°N", "11.5°E", "0°"; at most four decimals.
std::string GraticuleLabel(TGratKind kind, double value);

// Lines every `gratLineDist` degrees (0: chosen from the map's span) across
// the part of the map that `size` shows. With `labels`, each line is named
// where it first enters the frame.
void DrawGraticuleLines(QPainter& p, const TCalibration& calibration, const TViewState& view, QSize size,
                        double gratLineDist, const QColor& colour, bool labels);

// A cross and diamonds (red-white-red in the default colour) on every
// calibration point, or every digitized graticule point of model 0.
void DrawCalibrationMarkers(QPainter& p, const TCalibration& calibration, const TViewState& view,
                            const QColor& colour);

}  // namespace velmora
