#pragma once
// Photo position marks over a frame: one icon centred on each photo that
// lies on the map, the selected photo with its own icon.
#include <QColor>
#include <QImage>
#include <vector>

#include "Calibration.h"
#include "MapViewMath.h"
#include "PhotoPositions.h"

class QPainter;

namespace velmora {

inline constexpr int kPhotoMarkSize = 16;

// The icons, kPhotoMarkSize square; the mark's centre is the icon's.
struct TPhotoMarks {
    QImage Normal, Selected;
    int SelectedEntry = 0;
};

// A mark drawn in the photo mark colours (rim and inner colour), used when
// no icon strip is at hand.
QImage DrawnPhotoMark(bool selected, const QColor& rim, const QColor& inner);
// Both drawn marks, nothing selected.
TPhotoMarks DrawnPhotoMarks(const QColor& rim, const QColor& inner);

// Marks the photos inside the map's corners whose position converts to an
// image pixel. Returns the frame pixels the marks are centred on.
std::vector<TPixel> DrawPhotoMarks(QPainter& p, const TCalibration& calibration, const TViewState& view,
                                   const std::vector<TPhotoPosition>& photos, const TPhotoMarks& marks);

}  // namespace velmora
