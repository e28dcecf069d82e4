// The map page's mouse: moving photos, the cursor with its status fields,
// the nearest photo and its preview, dropped photos, distance measurement,
// and what is drawn over the map.
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>

#include "DrawPhotoMarks.h"
#include "KVL_GeoDB.h"
#include "KVL_Math2.h"
#include "MapViewMath.h"
#include "PhotoStrips.h"
#include "PosCoordText.h"
#include "QtColours.h"
#include "TBabelfish2000.h"
#include "TMapPage.h"

namespace velmora {

namespace {

// Only the integer x and y are carried over; nothing else of the point is used.
TPixel P(const QPoint& p) {
    return {p.x(), p.y()};
}

// The position of a photo dropped at screen point `at`: only on a map with
// a calibration, inside the map's corners.
bool PhotoDropPosition(TGeoMap& map, const QPoint& at, double& lat, double& lon) {
    // A map without an image name has no calibration to convert with, so a drop there never gets a
    // position and lat and lon stay untouched.
    if (map.MapImageName().empty()) return false;
    const TPixel image = map.ScreenToImage(P(at));
    bool validLat = false, validLong = false;
    lat = map.Calibration().PixelToLat(image.X, image.Y, validLat);
    lon = map.Calibration().PixelToLong(image.X, image.Y, validLong);
    // Past the first check, lat and lon are written even when false is returned. True needs both
    // conversions to succeed and the position to lie inside the map's corners.
    return validLat && validLong && map.InsideMapCorners(lat, lon);
}

}  // namespace

// The entry and the moved flag are read before move mode is switched off, so the end notice gets
// the values from the drag that just finished.
bool TMapPage::MovePhotoMouse(QMouseEvent& event) {
    if (event.type() == QEvent::MouseButtonRelease && event.button() == Qt::LeftButton) {
        const int entry = selectedPhoto_;
        const bool moved = photoMoved_;
        SetMovePhotoMode(false);
        // OnPhotoMoveEnded fires only when a photo was selected and at least one valid position
        // was passed on during the drag; a click without movement ends the mode silently.
        if (moved && entry > 0 && OnPhotoMoveEnded) OnPhotoMoveEnded(entry);
        return true;
    }
    // A move without the left button, or with no selected photo, returns false so the normal
    // cursor handling still runs. Presses and other non-move events return true and are swallowed,
    // so calibration and panning never see them while moving.
    if (event.type() != QEvent::MouseMove || !(event.buttons() & Qt::LeftButton) || selectedPhoto_ < 1)
        return event.type() != QEvent::MouseMove;
    const TPixel image = map_->ScreenToImage(P(event.position().toPoint()));
    bool validLat = false, validLong = false;
    const double lat = map_->Calibration().PixelToLat(image.X, image.Y, validLat);
    const double lon = map_->Calibration().PixelToLong(image.X, image.Y, validLong);
    // Over an uncalibrated pixel the move is consumed but the photo keeps its last position.
    if (!validLat || !validLong) return true;
    photoMoved_ = true;
    if (OnPhotoMoved) OnPhotoMoved(selectedPhoto_, lat, lon);
    // The cached positions are read again so the mark is drawn at the new place on the next
    // render.
    PhotosChanged();
    return true;
}

// ---- the cursor

bool TMapPage::eventFilter(QObject* watched, QEvent* event) {
    // Only the map view is handled here; any other watched object gets QWidget's default.
    if (watched != map_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The order is photo moving first, then the calibration hook (only with a map loaded),
        // then the cursor. Whichever consumes the event ends the chain and keeps it from the map.
        if (movingPhoto_ && MovePhotoMouse(*mouse)) return true;
        if (OnMapMouse && !map_->MapImageName().empty() &&
            OnMapMouse(*mouse, map_->ScreenToImage(P(mouse->position().toPoint()))))
            return true;
        if (event->type() == QEvent::MouseMove)
            MapMouseMove(P(mouse->position().toPoint()), mouse->buttons() != Qt::NoButton);
        break;
    }
    case QEvent::MouseButtonDblClick:
        MapDoubleClick();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag is accepted only when it carries a photo entry and a map is loaded; true is
        // returned either way so the map never handles drags itself.
        if (drag->mimeData()->hasFormat(kPhotoEntryMimeType) && !map_->MapImageName().empty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        double lat = 0, lon = 0;
        // toInt gives 0 for data that is not a number, which the entry > 0 test rejects.
        const int entry = drop->mimeData()->data(kPhotoEntryMimeType).toInt();
        if (entry > 0 && PhotoDropPosition(*map_, drop->position().toPoint(), lat, lon) && OnPhotoDropped) {
            drop->acceptProposedAction();
            OnPhotoDropped(entry, lat, lon);
        }
        // A rejected drop is still consumed.
        return true;
    }
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // angleDelta counts eighths of a degree, 120 per ordinary notch: one notch gives 1.0 step,
        // 240 gives 2.0, and negative values zoom the other way.
        if (delta != 0) ZoomWheel(delta / 120.0);
        return true;
    }
    case QEvent::Resize:
    case QEvent::Show:
        // A zero timer defers the work until the resize or show has been processed, so the fit and
        // the scroll bars use the view's final size. A pending fit runs only once, and only when
        // the view is visible.
        QTimer::singleShot(0, this, [this] {
            if (fitPending_ && map_->isVisible()) {
                fitPending_ = false;
                map_->ZoomToFit();
            }
            AfterZoom();
        });
        break;
    default:
        break;
    }
    // Events not returned above still reach the map.
    return false;
}

void TMapPage::MapMouseMove(TPixel screen, bool buttonHeld) {
    // With no map loaded the status fields are cleared and nothing else happens.
    if (map_->MapImageName().empty()) {
        ClearStatus();
        return;
    }
    const TPixel image = map_->ScreenToImage(screen);
    // lastCursor_ keeps the pixel even when it lies outside the calibration.
    lastCursor_ = image;
    ShowStatus(image);
    // ShowStatus has just set cursorValid_; without a valid position there is neither a distance
    // nor a nearest photo.
    if (!cursorValid_) return;
    bool valid = false;
    const double lat = map_->Calibration().PixelToLat(image.X, image.Y, valid);
    // The shared flag is not looked at here because cursorValid_ already vouches for both
    // conversions at this pixel.
    const double lon = map_->Calibration().PixelToLong(image.X, image.Y, valid);
    if (measuring_) {
        char number[64];
        // The distance is printed with three decimals, so 12.3456 km shows as 12.346.
        std::snprintf(number, sizeof number, "%.3f", walk_.KmTo({lat, lon}));
        distance_->setText(QString::fromStdString(bf_.Translate(Tr("Distance from")) + " [" +
                                                  CoordText(walk_.Anchor.Lat, true, 4) + ", " +
                                                  CoordText(walk_.Anchor.Long, false, 4) + "] = " + number + " km"));
        return;
    }
    // The nearest photo follows the cursor only with no button held, outside rubber band mode and
    // while photo marks are shown.
    if (!buttonHeld && map_->MouseAction() != maRubberBand && MarkPhotos()) SelectNearest(lat, lon);
}

std::string TMapPage::CoordText(double value, bool latitude, int decimals) const {
    // The caller picks the decimals: the status line uses the format's own, the distance anchor
    // always 4.
    return latitude ? LatToText(format_.Format, decimals, value) : LongToText(format_.Format, decimals, value);
}

void TMapPage::ShowStatus(TPixel image) {
    bool validLat = false, validLong = false;
    const double lat = map_->Calibration().PixelToLat(image.X, image.Y, validLat);
    const double lon = map_->Calibration().PixelToLong(image.X, image.Y, validLong);
    // cursorValid_ is read by MapMouseMove right after this call.
    cursorValid_ = validLat && validLong;
    statusX_->setText(QString::number(image.X));
    statusY_->setText(QString::number(image.Y));
    // Outside the calibration x and y are still shown, but latitude and longitude are left blank.
    statusLat_->setText(cursorValid_ ? QString::fromStdString(CoordText(lat, true, format_.Decimals)) : QString());
    statusLong_->setText(cursorValid_ ? QString::fromStdString(CoordText(lon, false, format_.Decimals)) : QString());
    UpdateMagnificationField();
}

void TMapPage::ClearStatus() {
    cursorValid_ = false;
    statusX_->clear();
    statusY_->clear();
    statusLat_->clear();
    statusLong_->clear();
}

QStringList TMapPage::StatusFields() const {
    return {statusX_->text(), statusY_->text(), statusLat_->text(), statusLong_->text(), statusMag_->text()};
}

QString TMapPage::DistanceText() const {
    // A hidden field reports empty text even if it still holds old text.
    return distance_->isHidden() ? QString() : distance_->text();
}

const std::vector<TPhotoPosition>& TMapPage::Photos() {
    // The positions are cached and read again, with the current position filter, only after
    // photosValid_ was cleared.
    if (!photosValid_) {
        photos_ = PhotoPositions(db_, PosFilter());
        photosValid_ = true;
    }
    return photos_;
}

void TMapPage::SelectNearest(double lat, double lon) {
    TNearestPhotos nearest = NearestPhotos(Photos(), lat, lon);
    // Nothing happens when no photo is near or when the nearest one is already selected, so a
    // moving cursor neither repaints nor restarts the cycle.
    if (nearest.Entries.empty() || nearest.Entries.front() == selectedPhoto_) return;
    nearest_ = std::move(nearest.Entries);
    selectedPhoto_ = nearest_.front();
    cycleIndex_ = 0;
    // The map is rendered again so the selected mark changes.
    map_->Render();
    map_->update();
    ShowPreview(selectedPhoto_);
    // The cycle timer runs only when the list has more than one entry.
    if (nearest_.size() > 1)
        cycle_->start();
    else
        cycle_->stop();
}

bool TMapPage::PreviewCycling() const {
    return cycle_->isActive();
}

void TMapPage::CyclePreview() {
    if (nearest_.empty()) return;
    // The index wraps: with 3 entries it goes 0, 1, 2, 0.
    cycleIndex_ = (cycleIndex_ + 1) % nearest_.size();
    ShowPreview(nearest_[cycleIndex_]);
}

void TMapPage::ShowPreview(int entry) {
    previewPhoto_ = entry;
    // An out-of-range entry, 0 included, clears both labels; previewPhoto_ still records it.
    if (entry < 1 || entry > db_.NumEntries()) {
        preview_->clear();
        previewName_->clear();
        return;
    }
    const TGeoDBEntry e = db_.GetEntry(entry);
    previewName_->setText(QString::fromStdString(e.Name));
    char thumb[40];
    // The thumbnail record's name is built from ItemId padded to 8 digits, so 42 gives
    // "=thumbnail_00000042.jpg".
    std::snprintf(thumb, sizeof thumb, "=thumbnail_%08d.jpg", static_cast<int>(e.ItemId));
    const int n = db_.FindEntry(thumb);
    QPixmap picture;
    TMemoryStream bytes;
    TBlobHeader header;
    // A missing record or a failed retrieval leaves the pixmap null, so the preview image is
    // cleared.
    if (n > 0 && db_.RetrieveBLOB(n, bytes, header))
        picture.loadFromData(bytes.Data.data(), static_cast<uint>(bytes.Data.size()));
    preview_->setPixmap(picture);
}

void TMapPage::MapDoubleClick() {
    // The double click is ignored when marks are hidden, while measuring, in rubber band mode, or
    // with no map loaded.
    if (!MarkPhotos() || measuring_ || map_->MouseAction() == maRubberBand || map_->MapImageName().empty()) return;
    // The mouse-down pixel is used, not the last cursor position.
    const TPixel p = map_->MouseDownPixel();
    bool validLat = false, validLong = false;
    const double lat = map_->Calibration().PixelToLat(p.X, p.Y, validLat);
    const double lon = map_->Calibration().PixelToLong(p.X, p.Y, validLong);
    if (!validLat || !validLong) return;
    // All photos are searched, ignoring the position filter and the cached list.
    const int entry = NearestPhoto(PhotoPositions(db_, pfAllPhotos), lat, lon);
    if (entry > 0 && OnShowPhoto) OnShowPhoto(entry);
}

// ---- distance measurement

void TMapPage::BeginDistance(TPixel image) {
    bool validLat = false, validLong = false;
    // A new walk starts at this pixel's position; the field is cleared and shown so the
    // measurement owns it.
    walk_.Begin({map_->Calibration().PixelToLat(image.X, image.Y, validLat),
                 map_->Calibration().PixelToLong(image.X, image.Y, validLong)});
    measuring_ = true;
    distance_->clear();
    distance_->show();
}

void TMapPage::ContinueDistance(TPixel image) {
    bool valid = false;
    const double lat = map_->Calibration().PixelToLat(image.X, image.Y, valid);
    const double lon = map_->Calibration().PixelToLong(image.X, image.Y, valid);
    walk_.Step({lat, lon});
}

void TMapPage::EndDistance() {
    measuring_ = false;
    // When measuring ends, the field goes back to the landmark line if there is one and is hidden
    // otherwise.
    if (landmarkStatus_.isEmpty())
        distance_->hide();
    else
        distance_->setText(landmarkStatus_);
}

void TMapPage::ShowLandmarkStatus(const QString& text) {
    landmarkStatus_ = text;
    if (measuring_) return;  // the distance keeps the field while measuring
    distance_->setText(text);
    distance_->setVisible(!text.isEmpty());
}

// ---- drawing over the map

void TMapPage::DataRendered(TGeoMap&, QPainter& p) {
    // Nothing is drawn without a map. The highlight goes over the marks and the scale bar last, on
    // top.
    if (map_->MapImageName().empty()) return;
    if (MarkPhotos()) DrawPhotoMarks(p);
    DrawHighlight(p);
    if (ShowScale()) DrawScaleBar(p);
}

void TMapPage::DrawPhotoMarks(QPainter& p) {
    velmora::DrawPhotoMarks(p, map_->Calibration(), map_->ViewState(), Photos(),
                            {iconNormal_, iconSelected_, selectedPhoto_});
}

void TMapPage::DrawHighlight(QPainter& p) {
    // The position 0, 0 means "no highlight" and is therefore never drawn.
    if (highlightLat_ == 0 && highlightLong_ == 0) return;
    int x = 0, y = 0;
    // A position with no pixel in the calibration draws nothing.
    if (!map_->Calibration().LatLongToPixel(highlightLat_, highlightLong_, x, y)) return;
    const TPixel s = map_->ImageToScreen({x, y});
    const QPoint centre(s.X, s.Y);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ToQColor(display_.PhotoColBG), 2));
    // Five 2-pixel circles with radii 15 down to 11 make a solid ring in the background colour;
    // thin foreground circles at 16 and 10 border it.
    for (int r = 15; r >= 11; --r) p.drawEllipse(centre, r, r);
    p.setPen(QPen(ToQColor(display_.PhotoColFG), 1));
    p.drawEllipse(centre, 16, 16);
    p.drawEllipse(centre, 10, 10);
    p.restore();
}

void TMapPage::DrawScaleBar(QPainter& p) {
    const TScaleBar bar = ViewScaleBar(map_->ViewState(), {map_->width(), map_->height()}, map_->Calibration());
    if (!bar.Valid) return;
    p.save();
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 224));
    // The box sits at a fixed screen corner from (10, 10) and is LengthPixels + 1 wide, so it does
    // not move with scrolling.
    p.drawRect(QRect(QPoint(10, 10), QPoint(bar.LengthPixels + 11, 30)));
    QFont font = p.font();
    font.setPointSize(8);
    p.setFont(font);
    const QString label = QString::fromStdString(bar.Label);
    const QFontMetrics metrics(font);
    // The label is centred in the bar: with LengthPixels 100 and a label 40 wide, (100 - 40 + 1) /
    // 2 = 30, plus 10 gives x = 40.
    const int x = (bar.LengthPixels - metrics.horizontalAdvance(label) + 1) / 2 + 10;
    p.drawText(x, 12 + metrics.ascent(), label);
    p.restore();
}

}  // namespace velmora
