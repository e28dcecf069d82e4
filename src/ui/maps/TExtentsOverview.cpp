/*
 * Shows an extent as a red rectangle over a calibrated TGeoMap and turns mouse work on that
 * rectangle into corner moves reported through OnCornerMoved. SetExtent stores four corners, and
 * Repaint re-renders the map; the map's OnDataRendered callback then calls Draw, which projects
 * the corners to screen through ScreenCorners. The event filter on the map shows the position
 * under the mouse and runs corner drags: a left press near a corner starts one, each move reports
 * the new corner, and release ends it. Rubber-band callbacks feed walk_, so ShowPosition can
 * append the distance walked while measuring.
 */
#include "TExtentsOverview.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

#include "GeneratedMaps.h"
#include "KVL_GeoDB.h"
#include "TBabelfish2000.h"
#include "TGeoMap.h"
#include "TMapPage.h"

namespace velmora {

// The event filter goes on the child map, so a corner drag can consume presses and moves before
// the map's own mouse action (pan, zoom window, rubber band) sees them.
TExtentsOverview::TExtentsOverview(TBabelfish2000& bf, QWidget* parent) : QWidget(parent), bf_(bf) {
    setObjectName("Overview");
    map_ = new TGeoMap(this, "Overview");
    map_->setObjectName("OverviewMap");
    map_->setMinimumSize(360, 240);
    map_->SetMouseAction(maPan);
    map_->setMouseTracking(true);
    map_->installEventFilter(this);
    // Runs after the map data is painted, so the rectangle is drawn on top of the map.
    map_->OnDataRendered = [this](TGeoMap&, QPainter& painter) { Draw(painter); };
    position_ = new QLabel(this);
    position_->setObjectName("OverviewPosition");

    auto* tools = new QHBoxLayout;
    // Builds one toolbar button with a translated caption and a click handler. It captures `tools`
    // by reference, so it is only valid inside this constructor.
    const auto tool = [&](const char* name, const char* caption, auto click) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QString::fromStdString(bf.Translate(caption)));
        connect(b, &QToolButton::clicked, this, click);
        tools->addWidget(b);
        return b;
    };
    auto* pan = tool("OverviewPan", "Pan", [this] { map_->SetMouseAction(maPan); });
    auto* window = tool("OverviewZoomWindow", "Zoom Window", [this] { map_->SetMouseAction(maZoomWind); });
    auto* distance = tool("OverviewDistance", "Distance", [this] { map_->SetMouseAction(maRubberBand); });
    // Only the three mouse-mode buttons are checkable and auto-exclusive, so checking one unchecks
    // the others; the zoom buttons never take part in that group.
    for (QToolButton* mode : {pan, window, distance}) {
        mode->setCheckable(true);
        mode->setAutoExclusive(true);
    }
    pan->setChecked(true);
    // Starts a new walk at the pressed point in lat/long and turns measuring on, so ShowPosition
    // starts appending the distance.
    map_->OnBeginRubberBand = [this](TGeoMap&, TPixel image) {
        bool valid = false;
        walk_.Begin({map_->Calibration().PixelToLat(image.X, image.Y, valid),
                     map_->Calibration().PixelToLong(image.X, image.Y, valid)});
        measuring_ = true;
    };
    // Each rubber-band move adds the current point to the walk.
    map_->OnContinueRubberBand = [this](TGeoMap&, TPixel image) {
        bool valid = false;
        walk_.Step({map_->Calibration().PixelToLat(image.X, image.Y, valid),
                    map_->Calibration().PixelToLong(image.X, image.Y, valid)});
    };
    // Ends measuring, so the position label drops the distance.
    map_->OnEndRubberBand = [this](TGeoMap&, TPixel) { measuring_ = false; };
    // Zoom in multiplies the magnification by kZoomStep and zoom out divides by it; ZoomTo keeps
    // the same image pixel at the centre of the view.
    tool("OverviewZoomIn", "zoom in", [this] { ZoomTo(map_->Magnification() * kZoomStep); });
    tool("OverviewZoomOut", "zoom out", [this] { ZoomTo(map_->Magnification() / kZoomStep); });
    tool("OverviewOneToOne", "Zoom 1:1", [this] { ZoomTo(1); });
    tool("OverviewFit", "Fit", [this] {
        map_->ZoomToFit();
        Repaint();
    });
    tools->addStretch();
    tools->addWidget(position_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addWidget(map_, 1);

    auto* menu = new QMenu(this);
    menu->setObjectName("OverviewMenu");
    // Uses lastMouse_, which the context-menu request sets before the menu opens. The corner is
    // therefore the right-clicked point, not the spot where the menu item is chosen.
    const auto setCorner = [this](int corner) {
        double lat = 0, lon = 0;
        // Nothing is reported when the point is off the calibration, when no map is loaded, or
        // when there is no handler.
        if (PositionAt(lastMouse_, lat, lon) && OnCornerMoved) OnCornerMoved(corner, lat, lon);
    };
    menu->addAction(QString::fromStdString(bf.Translate(Tr("Lower Left Corner"))), this,
                    [setCorner] { setCorner(ecLowerLeft); })->setObjectName("LowerLeftCorner");
    menu->addAction(QString::fromStdString(bf.Translate(Tr("Upper Right Corner"))), this,
                    [setCorner] { setCorner(ecUpperRight); })->setObjectName("UpperRightCorner");
    map_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in map widget coordinates, the same space PositionAt expects, so it
    // is stored before the popup is mapped to global coordinates.
    connect(map_, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
        lastMouse_ = {at.x(), at.y()};
        menu->popup(map_->mapToGlobal(at));
    });
}

// Corners go round the rectangle: (min lat, min long), (max lat, min long), (max lat, max long),
// (min lat, max long). Draw then connects them in order without crossing.
void TExtentsOverview::SetExtent(double minLat, double minLong, double maxLat, double maxLong) {
    corners_ = {TLatLong{minLat, minLong}, TLatLong{maxLat, minLong}, TLatLong{maxLat, maxLong},
                TLatLong{minLat, maxLong}};
    Repaint();
}

void TExtentsOverview::CenterOnExtent() {
    // Resets the magnification to 1 before centring. For example, an extent from 40 to 50 N and 0
    // to 10 E centres on 45 N, 5 E.
    map_->SetMagnification(1);
    map_->CenterOnLatLong((corners_[ecLowerLeft].Lat + corners_[ecUpperRight].Lat) / 2,
                          (corners_[ecLowerLeft].Long + corners_[ecUpperRight].Long) / 2);
    Repaint();
}

void TExtentsOverview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show centres the view, so later shows keep whatever pan and zoom the user
    // set.
    if (shown_) return;
    shown_ = true;
    CenterOnExtent();
}

void TExtentsOverview::ZoomTo(double magnification) {
    // The image pixel at the view centre is taken before the magnification changes and re-centred
    // afterwards. Going from 2 to 4, that same pixel stays in the middle.
    const TPixel centre = map_->ScreenToImage({map_->width() / 2, map_->height() / 2});
    map_->SetMagnification(magnification);
    map_->CenterOnPixel(centre);
    Repaint();
}

void TExtentsOverview::Repaint() {
    map_->Render();
    map_->update();
}

bool TExtentsOverview::ScreenCorners(std::array<TPixel, 4>& corners) const {
    for (size_t i = 0; i < 4; ++i) {
        int x = 0, y = 0;
        // One unplaceable corner fails the whole call; the output array may then be partly
        // written.
        if (!map_->Calibration().LatLongToPixel(corners_[i].Lat, corners_[i].Long, x, y)) return false;
        corners[i] = map_->ImageToScreen({x, y});
    }
    return true;
}

bool TExtentsOverview::PositionAt(TPixel screen, double& lat, double& lon) const {
    const TPixel image = map_->ScreenToImage(screen);
    bool latValid = false, longValid = false;
    lat = map_->Calibration().PixelToLat(image.X, image.Y, latValid);
    lon = map_->Calibration().PixelToLong(image.X, image.Y, longValid);
    // Also fails when the map has no image width, even if the calibration gives values.
    return latValid && longValid && map_->MapWidth() > 0;
}

void TExtentsOverview::Draw(QPainter& painter) {
    std::array<TPixel, 4> c;
    // If any corner cannot be placed, the rectangle is not drawn at all.
    if (!ScreenCorners(c)) return;
    QPolygon rectangle;
    for (const TPixel& p : c) rectangle << QPoint(p.X, p.Y);
    painter.save();
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(rectangle);
    // 5×5 black handles centred on each corner (offset 2 each way) mark where a drag can start.
    for (const TPixel& p : c) painter.fillRect(p.X - 2, p.Y - 2, 5, 5, Qt::black);
    painter.restore();
}

void TExtentsOverview::ShowPosition(TPixel screen) {
    double lat = 0, lon = 0;
    if (!PositionAt(screen, lat, lon)) return;
    std::string text = LatToText(1, 0, lat) + "  " + LongToText(1, 0, lon);
    if (measuring_) {
        char km[32];
        // Distance from the walk so far to the current mouse point, formatted to three decimals in
        // km.
        std::snprintf(km, sizeof km, "%.3f km", walk_.KmTo({lat, lon}));
        text += "   " + bf_.Translate(Tr("Distance")) + " = " + km;
    }
    position_->setText(QString::fromStdString(text));
}

bool TExtentsOverview::eventFilter(QObject* watched, QEvent* event) {
    if (watched != map_) return QWidget::eventFilter(watched, event);
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // Non-mouse events on the map pass through untouched.
    if (mouse == nullptr) return false;
    const TPixel at{mouse->position().toPoint().x(), mouse->position().toPoint().y()};
    std::array<TPixel, 4> corners;
    // The nearest corner is recomputed on every mouse event; it is ecNone when the corners cannot
    // be placed.
    const int near = ScreenCorners(corners) ? ExtentCornerNear(corners, at) : ecNone;
    double lat = 0, lon = 0;
    switch (event->type()) {
        case QEvent::MouseMove:
            lastMouse_ = at;
            ShowPosition(at);
            // During a drag, moves are consumed so the map does not pan. Each move reports the
            // corner's new lat/long; in TFrmMapExtents that rewrites the fields, whose change
            // signals call SetExtent, so the rectangle follows the mouse.
            if (dragged_ != ecNone) {
                if (PositionAt(at, lat, lon) && OnCornerMoved) OnCornerMoved(dragged_, lat, lon);
                return true;
            }
            if (near != ecNone) {
                map_->setCursor(Qt::SizeAllCursor);
            } else {
                map_->unsetCursor();
            }
            return false;
        case QEvent::MouseButtonPress:
            // Only a left press near a corner is consumed; any other press goes to the map's
            // current mouse action.
            if (mouse->button() != Qt::LeftButton || near == ecNone) return false;
            dragged_ = near;
            return true;
        case QEvent::MouseButtonRelease:
            // A release is consumed only when it ends a drag.
            if (dragged_ == ecNone) return false;
            dragged_ = ecNone;
            return true;
        default:
            return false;
    }
}

}  // namespace velmora
