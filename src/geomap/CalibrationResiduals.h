#pragma once
// How well a calibration's points agree with its model: each point's error
// in image pixels and on the ground, and its leave-one-out error (the model
// fitted without the point), so that a mistyped or misplaced point stands
// out. Also the faults of a point list that no model can use.
#include <string>
#include <vector>

#include "Calibration.h"

namespace velmora {

struct TPointResidual {
    int Index = 0;  // in the calibration's point table
    // The point's position converted to the image, its distance from the
    // point's pixel; invalid when the model gives no pixel.
    bool Valid = false;
    double Pixels = 0;
    // The point's pixel converted to a position, its ground distance from the
    // point's position.
    double Metres = 0;
    // The same pixel distance with the model fitted without the point;
    // invalid when the other points fit no model.
    bool LeaveOneOutValid = false;
    double LeaveOneOutPixels = 0;
    // The point with the largest pixel error (one point, the first of equals).
    bool Worst = false;
};

// One row per calibration point (models 1 to 3; the digitized lines of model
// 0 give none). Fewer than three points give rows without leave-one-out
// figures.
std::vector<TPointResidual> PointResiduals(const TCalibration& calibration);

// The root mean square of the valid pixel errors (0 without any).
double RmsPixels(const std::vector<TPointResidual>& residuals);

// What makes a point list unusable for a model, in English; empty when
// nothing does: fewer than three points, a latitude outside -90..90 or a
// longitude outside -180..180, two points at one pixel or one position,
// all points on one parallel or one meridian.
std::string CalibPointsProblem(const std::vector<TCalibPoint>& points);

}  // namespace velmora
