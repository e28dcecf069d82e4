/*
 * Draws a scrollable grid of slides as a Qt widget. Geometry, scroll position and selection live
 * in a TThumbLayout reached through Layout(), which first resizes it to the widget. Setters report
 * changes through Changed(), which marks the off-screen buffer dirty. paintEvent re-renders the
 * buffer only then or after a resize, asking the owner for each visible slide through
 * OnImageRequest, and draws the hover focus frame on top, so moving the focus needs no re-render.
 * Mouse and wheel input go to the On... callbacks; a left click first updates the selection in the
 * layout.
 */
#include "TThumbnails.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Focus line widths are clamped to 0..10; 0 turns hover focus off altogether.
constexpr int kMaxFocusLinewidth = 10;
constexpr int kMarkHalf = 3;  // the 7 x 7 marker square around its centre

// How far a frame style reaches into its rectangle.
int FrameWidth(TFrameStyle style) {
    // Used to grow the picture's inner frame outward, so the frame surrounds the picture rather
    // than covering its edge.
    return style == fsNone ? 0 : style == fsSimple ? 1 : 2;
}

}  // namespace

// Each setter repaints only when its value changes. Cover and background share one colour, so
// unselected slide boxes blend into the strip.
void SetApplicationStripLooks(TThumbnails& strip) {
    // 0x00BBGGRR: background 0xF4F4F4, selection 0xFAD3BE, focus 0xBB7622.
    const QColor back(0xF4, 0xF4, 0xF4);
    strip.SetSlideSize(120);
    strip.SetAntiAlias(true);
    strip.SetColorBackGnd(back);
    strip.SetColorCover(back);
    strip.SetColorSelected(QColor(0xBE, 0xD3, 0xFA));
    strip.SetColorFocus(QColor(0x22, 0x76, 0xBB));
    strip.SetColorMark(Qt::black);
    strip.SetFrameStyle(fsLowered);
    strip.SetOuterFrameStyle(fsNone);
    strip.SetInnerFrameStyle(fsSimple);
}

QImage BitmapToQImage(const TBitmap& bitmap) {
    // Only grey (1 channel) and RGB (3 channels) bitmaps convert; anything else, or an empty
    // bitmap, gives a null image.
    if (bitmap.Empty() || (bitmap.Channels != 1 && bitmap.Channels != 3)) return {};
    // This QImage only wraps the bitmap's pixels, with RowBytes as the stride; copy() gives the
    // result its own data, so it outlives `bitmap`.
    const QImage view(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, static_cast<qsizetype>(bitmap.RowBytes()),
                      bitmap.Channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    return view.copy();
}

// These are the defaults before SetApplicationStripLooks; the background follows the palette's
// button colour.
TThumbnails::TThumbnails(QWidget* parent)
    : QWidget(parent),
      colorBackGnd_(palette().color(QPalette::Button)),
      colorCover_(192, 192, 192),
      colorSelected_(0, 0, 128),
      colorFocus_(0, 0, 255),
      colorMark_(0, 0, 0) {
    // The buffer covers every pixel, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events without a pressed button are needed for the hover focus.
    setMouseTracking(true);
    resize(260, 400);
}

TThumbLayout& TThumbnails::Layout() const {
    // Re-syncing here means every caller sees the layout at the current widget size, even before a
    // resize event arrives.
    if (layout_.Width() != width() || layout_.Height() != height()) layout_.SetControlSize(width(), height());
    return layout_;
}

void TThumbnails::Changed() {
    // Qt coalesces update() calls, so many changes cause one render.
    dirty_ = true;
    update();
}

void TThumbnails::Invalidate() {
    Changed();
}

void TThumbnails::SetColour(QColor& member, const QColor& value) {
    // An equal colour neither dirties the buffer nor repaints.
    if (member == value) return;
    member = value;
    Changed();
}

void TThumbnails::SetMin(int value) {
    // The layout's setters return whether anything changed, so equal values cost no render.
    if (Layout().SetMin(value)) Changed();
}

void TThumbnails::SetMax(int value) {
    if (Layout().SetMax(value)) Changed();
}

void TThumbnails::SetSlideSelectMode(TSlideSelectMode mode) {
    if (mode == Layout().SelectMode()) return;
    Layout().SetSelectMode(mode);
    Changed();
}

void TThumbnails::SetFocusLinewidth(int value) {
    value = std::clamp(value, 0, kMaxFocusLinewidth);
    if (value == focusLinewidth_) return;
    focusLinewidth_ = value;
    // Only update(), not Changed(): the focus frame is drawn over the buffer in paintEvent, so the
    // buffer stays valid.
    update();
}

void TThumbnails::SetSlideSize(int value) {
    if (Layout().SetSlideSize(value)) Changed();
}

void TThumbnails::SetSlideDistance(int value) {
    if (Layout().SetSlideDistance(value)) Changed();
}

void TThumbnails::SetSlideMargin(int value) {
    if (Layout().SetSlideMargin(value)) Changed();
}

void TThumbnails::SetFrameStyle(TFrameStyle style) {
    if (style == frameStyle_) return;
    frameStyle_ = style;
    Changed();
}

void TThumbnails::SetOuterFrameStyle(TFrameStyle style) {
    if (style == outerFrameStyle_) return;
    outerFrameStyle_ = style;
    Changed();
}

void TThumbnails::SetInnerFrameStyle(TFrameStyle style) {
    if (style == innerFrameStyle_) return;
    innerFrameStyle_ = style;
    Changed();
}

void TThumbnails::SetAntiAlias(bool on) {
    if (on == antiAlias_) return;
    antiAlias_ = on;
    Changed();
}

void TThumbnails::ScrollToSlide(double x) {
    // x is a fractional slide position, as the scroll bar passes p / perSlide + 1.
    if (Layout().ScrollToSlide(x)) Changed();
}

QPoint TThumbnails::SlideOrigin(int n) const {
    const TSlidePoint p = Layout().SlideOrigin(n);
    return {p.X, p.Y};
}

void TThumbnails::SetSelected(int n, bool selected) {
    if (Layout().SetSelected(n, selected)) Changed();
}

void TThumbnails::ClearSelection() {
    if (Layout().ClearSelection()) Changed();
}

// ---- painting

const QImage& TThumbnails::RenderStrip() {
    // A paint that starts while another runs (an event handler that let
    // events through) is skipped.
    if (painting_) return buffer_;
    // Set before the callbacks run, since they may let events through.
    painting_ = true;
    // At least 1 x 1, so a zero-size widget still gets an image.
    const int w = std::max(1, width()), h = std::max(1, height());
    // The buffer is reallocated only when the size changes.
    if (buffer_.size() != QSize(w, h)) buffer_ = QImage(w, h, QImage::Format_RGB32);
    buffer_.fill(colorBackGnd_);
    {
        QPainter p(&buffer_);
        // The two callbacks bracket the per-slide requests, once per render.
        if (OnFirstImageRequest) OnFirstImageRequest(*this);
        // Only the slides the layout reports as visible are requested and drawn.
        for (const TSlidePlace& place : Layout().VisibleSlides()) PaintSlide(p, place);
        if (OnLastImageRequest) OnLastImageRequest(*this);
        // Partly scrolled slides end 10 pixels from the edges.
        p.fillRect(0, 0, w, kStripBorder, colorBackGnd_);
        p.fillRect(0, h - kStripBorder, w, kStripBorder, colorBackGnd_);
        // The frame goes over everything else, the border strips included.
        DrawFrameStyle(p, QRect(0, 0, w, h), frameStyle_);
    }
    dirty_ = false;
    painting_ = false;
    return buffer_;
}

void TThumbnails::PaintSlide(QPainter& p, const TSlidePlace& place) {
    // Without an OnImageRequest handler, a slide stays an empty numbered box (0) with no mark.
    int howToProcess = 0;
    int markIt = -1;
    QImage picture;
    if (OnImageRequest) OnImageRequest(*this, place.Slide, howToProcess, markIt, picture);
    const int size = Layout().SlideSize(), margin = Layout().SlideMargin(), box = Layout().BoxSize();
    // 3 skips the box, 0 draws a white square with the number, and 1 draws the picture. Other
    // values, such as 2, leave the box coloured but empty.
    if (howToProcess != 3) {
        const QRect slide(place.X, place.Y, box, box);
        p.fillRect(slide, Layout().Selected(place.Slide) ? colorSelected_ : colorCover_);
        DrawFrameStyle(p, slide, outerFrameStyle_);
        if (howToProcess == 0) {
            const QRect inner(place.X + margin, place.Y + margin, size, size);
            p.fillRect(inner, Qt::white);
            p.setPen(Qt::black);
            p.drawText(inner, Qt::AlignCenter, QString::number(place.Slide));
        } else if (howToProcess == 1 && !picture.isNull()) {
            DrawPicture(p, picture, place.X + margin, place.Y + margin);
        }
    }
    // The marker's centre sits 10 pixels right of and 12 below the slide's corner; it is drawn
    // even when the box was skipped.
    if (markIt != -1) DrawMarker(p, markIt, place.X + 10, place.Y + 12);
    // Called last, so the owner can draw over the finished slide.
    if (OnSlideRendered) OnSlideRendered(*this, p, place.X, place.Y, place.Slide);
}

void TThumbnails::DrawPicture(QPainter& p, const QImage& picture, int x, int y) {
    const int size = Layout().SlideSize();
    const int w = picture.width(), h = picture.height();
    QRect target;
    // The longer side is fitted to SlideSize and the picture centred along the other. A 160 x 120
    // picture at size 120 gives 120 x 90 at y + 15. Square pictures take the else branch.
    if (w < h) {
        const int dw = static_cast<int>(std::nearbyint(double(w) * size / h));
        target = QRect(x + (size - dw) / 2, y, dw, size);
    } else {
        const int dh = static_cast<int>(std::nearbyint(double(h) * size / w));
        target = QRect(x, y + (size - dh) / 2, size, dh);
    }
    // Pictures that already have the target size are drawn without scaling.
    if (picture.size() == target.size())
        p.drawImage(target.topLeft(), picture);
    else
        p.drawImage(target.topLeft(), picture.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                     antiAlias_ ? Qt::SmoothTransformation : Qt::FastTransformation));
    const int frame = FrameWidth(innerFrameStyle_);
    DrawFrameStyle(p, target.adjusted(-frame, -frame, frame, frame), innerFrameStyle_);
}

void TThumbnails::DrawMarker(QPainter& p, int symbol, int cx, int cy) {
    const QRect square(cx - kMarkHalf, cy - kMarkHalf, 2 * kMarkHalf + 1, 2 * kMarkHalf + 1);
    // 9 is the filled square that PhotoStrips hands back as kSlideMarkSymbol.
    if (symbol == 9) {
        p.fillRect(square, colorMark_);
        return;
    }
    // Other symbols of the suite are not used by this program: an outline.
    p.save();
    p.setPen(colorMark_);
    p.setBrush(Qt::NoBrush);
    // QPainter's outline of a rectangle reaches one pixel past its right and bottom edges, so
    // shrinking it keeps the outline inside the same 7 x 7 square.
    p.drawRect(square.adjusted(0, 0, -1, -1));
    p.restore();
}

void TThumbnails::DrawFocus(QPainter& p, int slide) {
    // A focus slide outside Min..Max draws nothing.
    if (slide < Layout().Min() || slide > Layout().Max()) return;
    const TSlidePoint o = Layout().SlideOrigin(slide);
    const int box = Layout().BoxSize();
    p.save();
    // Clipped so the focus frame stays out of the top and bottom border strips, as partly scrolled
    // slides do.
    p.setClipRect(0, kStripBorder, width(), height() - 2 * kStripBorder);
    p.setPen(colorFocus_);
    p.setBrush(Qt::NoBrush);
    // Each pass draws a 1-pixel rectangle one pixel further in, so the frame is focusLinewidth_
    // pixels thick; the -1 keeps the outermost rectangle inside the box.
    for (int i = 0; i < focusLinewidth_; ++i) p.drawRect(o.X + i, o.Y + i, box - 1 - 2 * i, box - 1 - 2 * i);
    p.restore();
}

void TThumbnails::paintEvent(QPaintEvent*) {
    // The size check also re-renders after a resize even when nothing else changed.
    if (dirty_ || buffer_.size() != size()) RenderStrip();
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
    if (focusLinewidth_ > 0 && focusedSlide_ != 0) DrawFocus(p, focusedSlide_);
}

void TThumbnails::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Re-syncs the layout to the new size before Resized is emitted, so listeners such as the
    // strip's scroll bar read the new Columns and Rows.
    Layout();
    Changed();
    emit Resized();
}

// ---- mouse

void TThumbnails::SetFocusedSlide(int slide) {
    // OnFocusChange fires only on a real change, after the repaint has been scheduled.
    if (slide == focusedSlide_) return;
    focusedSlide_ = slide;
    update();
    if (OnFocusChange) OnFocusChange(*this);
}

void TThumbnails::TrackFocus(int x, int y) {
    if (focusLinewidth_ > 0) SetFocusedSlide(SlideAt(x, y));
}

void TThumbnails::mousePressEvent(QMouseEvent* event) {
    // Selection is not changed here; it follows the release.
    if (OnMouseDown) OnMouseDown(*this, *event);
}

void TThumbnails::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    TrackFocus(at.x(), at.y());
    if (OnMouseMove) OnMouseMove(*this, *event);
}

void TThumbnails::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Outside the strip no slide is under the mouse.
    if (focusLinewidth_ > 0) SetFocusedSlide(0);
}

void TThumbnails::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (at == QPoint(-1, -1)) return;
    const int n = SlideAt(at.x(), at.y());
    const Qt::KeyboardModifiers keys = event->modifiers();
    // The Ctrl and Shift states go to the layout's ClickSelect. The buffer is redrawn only when
    // the selection changed, and before OnImageClick runs, so its handler sees the new selection.
    if (Layout().ClickSelect(n, keys.testFlag(Qt::ControlModifier), keys.testFlag(Qt::ShiftModifier))) Changed();
    if (OnImageClick) OnImageClick(*this, at.x(), at.y(), n);
}

void TThumbnails::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    if (OnImageDblClick) OnImageDblClick(*this, at.x(), at.y(), SlideAt(at.x(), at.y()));
}

void TThumbnails::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // angleDelta counts eighths of a degree, 120 per usual notch, so 240 becomes 2.0 steps;
    // positive values mean away from the user.
    if (delta != 0 && OnWheel) OnWheel(*this, delta / 120.0);
    // Accepted even without a handler, so the wheel never scrolls a parent widget.
    event->accept();
}

}  // namespace velmora
