#pragma once
// The extents dialog's overview: a calibrated map (the time-zone map) with
// the extents as a red rectangle whose corners can be dragged, the lower
// left and upper right corners set from the context menu, pan, zoom
// window, distance, zoom in and out, 1:1 and fit, and the position under
// the mouse.
#include <QWidget>
#include <array>
#include <functional>

#include "Calibration.h"
#include "MapViewMath.h"

class QLabel;
class QMenu;

namespace velmora {

class TBabelfish2000;
class TGeoMap;

class TExtentsOverview : public QWidget {
public:
    explicit TExtentsOverview(TBabelfish2000& bf, QWidget* parent = nullptr);

    TGeoMap& Map() { return *map_; }
    // The rectangle to show; repaints.
    void SetExtent(double minLat, double minLong, double maxLat, double maxLong);
    // Magnification 1, centred on the middle of the extent.
    void CenterOnExtent();
    // A corner dragged or set from the context menu (TExtentCorner).
    std::function<void(int corner, double lat, double lon)> OnCornerMoved;

    // The corners on the screen, in TExtentCorner order; false when the map
    // can't place them.
    bool ScreenCorners(std::array<TPixel, 4>& corners) const;
    // The position at a screen pixel; false off the calibration.
    bool PositionAt(TPixel screen, double& lat, double& lon) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Centres on the extent when first shown, at the view's final size.
    void showEvent(QShowEvent* event) override;

private:
    void ZoomTo(double magnification);
    // The distance mode: a line of clicks, its length in km so far.
    void ShowPosition(TPixel screen);
    void Draw(QPainter& painter);
    void Repaint();

    TBabelfish2000& bf_;
    TGeoMap* map_;
    QLabel* position_;
    std::array<TLatLong, 4> corners_{};  // TExtentCorner order
    int dragged_ = -1;
    TPixel lastMouse_{};
    bool shown_ = false;
    bool measuring_ = false;
    TDistanceWalk walk_;
};

}  // namespace velmora
