/*
 * Shows one photo in a pane. SetPhoto reads the size and EXIF orientation from the bytes,
 * UpdateView sets the factor and centre of a TPaneView and clamps them, and RequestPicture decodes
 * the photo only as large as that factor needs. Small photos decode at once; large ones decode on
 * the global thread pool and come back through a queued call. PictureDecoded accepts a result only
 * while its job number still equals pendingJob_, so Clear or a newer photo drops older results.
 * paintEvent draws only the part of the decoded picture that lies inside the pane; mouse, wheel,
 * key and focus events pan the view or pass on through the On… callbacks.
 */
#include "TPhotoPane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QWheelEvent>
#include <cmath>

#include "Imaging.h"
#include "TThumbnails.h"

namespace velmora {

namespace {

// Photos up to this many pixels decode at once on the interface thread
// (a few milliseconds); larger ones on a worker.
constexpr long long kInlineDecodePixels = 2'000'000;
// For example, in a pane 800 pixels wide one arrow key moves the photo by 80 pixels.
constexpr double kKeyPanShare = 0.1;  // of the pane per arrow key

// minW and minH are in the file's stored orientation and go to DecodeImage as is; the result is
// turned upright only for orientations above 1.
QImage DecodeUpright(const std::vector<uint8_t>& bytes, const std::string& name, int minW, int minH,
                     int orientation) {
    try {
        const TBitmap bitmap = DecodeImage(bytes.data(), bytes.size(), name, minW, minH);
        // 32-bit pixels paint without a conversion in every frame.
        return BitmapToQImage(orientation > 1 ? OrientUpright(bitmap, orientation) : bitmap)
            .convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) {
        // A null image: PictureDecoded then keeps whatever picture the pane already had.
        return {};
    }
}

}  // namespace

TPhotoPane::TPhotoPane(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Click or tab focus lets the arrow keys and the viewer's key shortcuts reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rectangle before drawing, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPhotoPane::SetPhoto(TBytes bytes, const std::string& name, const QImage& standIn) {
    // Clearing first means any early return below leaves an empty pane, and a decode still running
    // for the previous photo is ignored when it arrives.
    Clear();
    if (bytes == nullptr || bytes->empty()) return;
    try {
        const TImageInfo info = ReadImageInfo(bytes->data(), bytes->size(), name);
        // On these returns bytes_ stays null, so HasPhoto stays false.
        if (info.Format == TImageFormat::Unknown || info.Width < 1 || info.Height < 1) return;
        storedW_ = info.Width;
        storedH_ = info.Height;
    } catch (const std::exception&) {
        return;  // not a picture: the pane stays empty
    }
    bytes_ = std::move(bytes);
    name_ = name;
    orientation_ = JpegOrientation(bytes_->data(), bytes_->size());
    // With swapped sides a photo stored as 4000 x 3000 is shown as 3000 x 4000.
    const bool swapped = OrientationSwapsSides(orientation_);
    photoW_ = swapped ? storedH_ : storedW_;
    photoH_ = swapped ? storedW_ : storedH_;
    view_.CentreX = photoW_ / 2.0;
    view_.CentreY = photoH_ / 2.0;
    // paintEvent scales any picture by its width over photoW_, so a 160-pixel thumbnail of a
    // 4000-pixel photo draws at once; RequestPicture then sees 160 as too narrow and asks for
    // more.
    if (!standIn.isNull()) picture_ = standIn.convertToFormat(QImage::Format_RGB32);
    UpdateView();
}

void TPhotoPane::Clear() {
    bytes_.reset();
    name_.clear();
    picture_ = QImage();
    photoW_ = photoH_ = storedW_ = storedH_ = 0;
    orientation_ = 1;
    pendingJob_ = 0;  // a decode under way is dropped when it arrives
    pendingWidth_ = 0;
    view_ = TPaneView{};
    update();
}

void TPhotoPane::SetFit() {
    fit_ = true;
    UpdateView();
}

void TPhotoPane::SetScale(int percent) {
    SetScaleAt(percent, QPointF(width() / 2.0, height() / 2.0));
}

void TPhotoPane::SetScaleAt(int percent, QPointF at) {
    // percent_ is kept even without a photo and is used by UpdateView for the next one.
    percent_ = std::clamp(percent, kMinViewScale, kMaxViewScale);
    fit_ = false;
    if (HasPhoto()) view_.ZoomAround(percent_ / 100.0, at.x(), at.y(), width(), height());
    UpdateView();
}

int TPhotoPane::ShownScale() const {
    // When fitted, for example a factor of 0.25 shows 25; a factor below 0.005 rounds to 0 and is
    // raised to 1.
    if (!fit_) return percent_;
    const double factor = HasPhoto() ? FitFactor(photoW_, photoH_, width(), height()) : 1.0;
    return std::max(1, static_cast<int>(std::lround(factor * 100)));
}

void TPhotoPane::Pan(double dx, double dy) {
    if (!HasPhoto()) return;
    view_.Pan(dx, dy);
    UpdateView();
}

void TPhotoPane::SetMarked(bool marked) {
    marked_ = marked;
    update();
}

void TPhotoPane::UpdateView() {
    if (HasPhoto()) {
        // Fitting recentres the photo on every call, so a resize keeps it centred; a fixed percent
        // keeps the current centre and only clamps it.
        if (fit_) {
            view_.Factor = FitFactor(photoW_, photoH_, width(), height());
            view_.CentreX = photoW_ / 2.0;
            view_.CentreY = photoH_ / 2.0;
        } else {
            view_.Factor = percent_ / 100.0;
        }
        view_.Clamp(photoW_, photoH_, width(), height());
        RequestPicture();
    }
    // Repaints even without a photo so that a cleared pane goes dark.
    update();
}

void TPhotoPane::RequestPicture() {
    // A pane not laid out yet would ask for the whole photo; its first
    // resize asks for what it shows.
    if (width() < 2 || height() < 2) return;
    const bool swapped = OrientationSwapsSides(orientation_);
    // The stored size the shown photo needs, and what the decoder gives for it.
    const int needW = static_cast<int>(std::ceil((swapped ? photoH_ : photoW_) * view_.Factor));
    const int needH = static_cast<int>(std::ceil((swapped ? photoW_ : photoH_) * view_.Factor));
    const int denominator = JpegScaleDenominator(storedW_, storedH_, needW, needH);
    // Stored width divided, rounding up: 4000 with denominator 4 gives 1000.
    const int targetW = (storedW_ + denominator - 1) / denominator;
    // The picture is upright, so with swapped sides its height is the stored width.
    const int haveW = picture_.isNull() ? 0 : (swapped ? picture_.height() : picture_.width());
    // Zooming out never re-decodes smaller, and repeated resizes start no second job while a wide
    // enough one is pending.
    if (haveW >= targetW || (pendingJob_ != 0 && pendingWidth_ >= targetW)) return;

    const unsigned job = ++jobCounter_;
    pendingJob_ = job;
    pendingWidth_ = targetW;
    // Copies for the worker: the shared bytes stay alive even if the pane is cleared or destroyed
    // meanwhile.
    const TBytes bytes = bytes_;
    const std::string name = name_;
    const int orientation = orientation_;
    // Multiplied as long long so large sizes cannot overflow int; 1600 x 1200 = 1,920,000 decodes
    // inline.
    if (static_cast<long long>(storedW_) * storedH_ <= kInlineDecodePixels) {
        PictureDecoded(job, DecodeUpright(*bytes, name, needW, needH, orientation));
        return;
    }
    // The QPointer turns null when the pane is destroyed, so the queued call below skips a dead
    // pane.
    QPointer<TPhotoPane> self(this);
    QThreadPool::globalInstance()->start([self, job, bytes, name, needW, needH, orientation] {
        QImage picture = DecodeUpright(*bytes, name, needW, needH, orientation);
        // Back on the interface thread, where `self` can be checked safely.
        QMetaObject::invokeMethod(
            qApp, [self, job, picture = std::move(picture)] {
                if (self) self->PictureDecoded(job, picture);
            },
            Qt::QueuedConnection);
    });
}

void TPhotoPane::PictureDecoded(unsigned job, const QImage& picture) {
    if (job != pendingJob_) return;  // the pane shows another photo by now
    pendingJob_ = 0;
    pendingWidth_ = 0;
    // Only a wider picture replaces the current one, so a failed or smaller late result never
    // blurs a sharper picture.
    if (!picture.isNull() && (picture_.isNull() || picture.width() > picture_.width())) picture_ = picture;
    update();
    if (OnPictureReady) OnPictureReady();
    // The scale may have grown meanwhile.
    if (HasPhoto()) RequestPicture();
}

void TPhotoPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (HasPhoto() && !picture_.isNull()) {
        // For example a picture 1000 pixels wide of a 4000-pixel photo gives s = 0.25.
        const double s = static_cast<double>(picture_.width()) / photoW_;  // picture pixels per photo pixel
        // The part of the photo inside the pane, in photo pixels.
        const double left = std::max(0.0, view_.CentreX - width() / 2.0 / view_.Factor);
        const double top = std::max(0.0, view_.CentreY - height() / 2.0 / view_.Factor);
        const double right = std::min<double>(photoW_, view_.CentreX + width() / 2.0 / view_.Factor);
        const double bottom = std::min<double>(photoH_, view_.CentreY + height() / 2.0 / view_.Factor);
        if (right > left && bottom > top) {
            const QRectF target(QPointF(view_.ScreenX(left, width()), view_.ScreenY(top, height())),
                                QPointF(view_.ScreenX(right, width()), view_.ScreenY(bottom, height())));
            const QRectF source(left * s, top * s, (right - left) * s, (bottom - top) * s);
            // Smoothing only below 4x; above that, photo pixels are drawn as sharp blocks.
            p.setRenderHint(QPainter::SmoothPixmapTransform, view_.Factor * 1.0 < 4.0);
            p.drawImage(target, picture_, source);
        }
    }
    if (marked_) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        // Inset by half the 3-pixel pen so the whole frame lies inside the widget.
        p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void TPhotoPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateView();
}

// Any button activates the pane, so a right click selects it before its menu opens.
void TPhotoPane::mousePressEvent(QMouseEvent* event) {
    if (OnActivate) OnActivate();
    if (event->button() == Qt::LeftButton) {
        dragFrom_ = event->position().toPoint();
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
    }
}

void TPhotoPane::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    // Pans by the movement since the last event, then moves dragFrom_ to the cursor, so the photo
    // follows the cursor step by step.
    Pan(at.x() - dragFrom_.x(), at.y() - dragFrom_.y());
    dragFrom_ = at;
}

void TPhotoPane::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    unsetCursor();
}

void TPhotoPane::mouseDoubleClickEvent(QMouseEvent* event) {
    dragging_ = false;
    if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

void TPhotoPane::wheelEvent(QWheelEvent* event) {
    // One wheel notch is 120 units; a touchpad delta of 60 gives half a step. A purely horizontal
    // scroll gives 0 and is ignored.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0 && OnWheel) OnWheel(steps, event->position());
    // Accepted even when ignored, so a scrolling parent does not receive the wheel.
    event->accept();
}

void TPhotoPane::keyPressEvent(QKeyEvent* event) {
    const double dx = width() * kKeyPanShare, dy = height() * kKeyPanShare;
    switch (event->key()) {
        // The photo moves against the key, so the view travels in the key's direction.
        case Qt::Key_Left: Pan(dx, 0); return;
        case Qt::Key_Right: Pan(-dx, 0); return;
        case Qt::Key_Up: Pan(0, dy); return;
        case Qt::Key_Down: Pan(0, -dy); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (OnDoubleClick) OnDoubleClick();
            return;
        default: break;
    }
    // Keys no callback takes go on to QWidget, which passes them to the parent.
    if (OnKey && OnKey(event->key(), event->modifiers())) return;
    QWidget::keyPressEvent(event);
}

void TPhotoPane::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (OnActivate) OnActivate();
}

void TPhotoPane::contextMenuEvent(QContextMenuEvent* event) {
    // Activating first makes the menu refer to this pane.
    if (OnActivate) OnActivate();
    if (OnMenu) OnMenu(event->globalPos());
}

}  // namespace velmora
