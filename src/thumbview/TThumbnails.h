#pragma once
// TThumbnails: a strip of slides in a grid that scrolls by rows. The
// application supplies each slide's picture and mark through OnImageRequest
// at every paint; the control keeps no pictures. Painting goes to an
// off-screen image that is copied to the screen in one step; the focus frame
// of the slide under the mouse is drawn over that copy, so moving the mouse
// repaints no slide. Geometry and selection: TThumbLayout.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

#include "Imaging.h"
#include "FrameStyle.h"
#include "ThumbLayout.h"

class QPainter;

namespace velmora {

class TThumbnails : public QWidget {
    Q_OBJECT
public:
    explicit TThumbnails(QWidget* parent = nullptr);

    // ---- events
    // howToProcess comes in as 0 and markIt as -1: 0 white box with the
    // number, 1 the picture in imgBuffer, 2 the slide without picture, 3
    // nothing; markIt other than -1 names the marker symbol.
    std::function<void(TThumbnails& sender, int thumbId, int& howToProcess, int& markIt, QImage& imgBuffer)>
        OnImageRequest;
    // thumbId 0 when the point is on no slide.
    std::function<void(TThumbnails& sender, int x, int y, int thumbId)> OnImageClick;
    std::function<void(TThumbnails& sender, int x, int y, int thumbId)> OnImageDblClick;
    // After each slide is drawn, with the slide's top-left corner.
    std::function<void(TThumbnails& sender, QPainter& canvas, int x, int y, int thumbId)> OnSlideRendered;
    std::function<void(TThumbnails& sender)> OnFocusChange;
    std::function<void(TThumbnails& sender)> OnFirstImageRequest;
    std::function<void(TThumbnails& sender)> OnLastImageRequest;
    // Raw mouse presses and moves (after the control's own handling), for
    // dragging slides away.
    std::function<void(TThumbnails& sender, QMouseEvent& event)> OnMouseDown;
    std::function<void(TThumbnails& sender, QMouseEvent& event)> OnMouseMove;
    // A wheel turn over the strip, in steps (positive away from the user).
    std::function<void(TThumbnails& sender, double steps)> OnWheel;

    // ---- properties; each setter repaints when the value changes
    int Min() const { return Layout().Min(); }
    int Max() const { return Layout().Max(); }
    void SetMin(int value);
    void SetMax(int value);
    TSlideSelectMode SlideSelectMode() const { return Layout().SelectMode(); }
    void SetSlideSelectMode(TSlideSelectMode mode);
    int FocusedSlide() const { return focusedSlide_; }
    int FocusLinewidth() const { return focusLinewidth_; }
    void SetFocusLinewidth(int value);  // 0..10; 0 stops focus tracking
    int SlideSize() const { return Layout().SlideSize(); }
    void SetSlideSize(int value);
    int SlideDistance() const { return Layout().SlideDistance(); }
    void SetSlideDistance(int value);
    int SlideMargin() const { return Layout().SlideMargin(); }
    void SetSlideMargin(int value);
    QColor ColorBackGnd() const { return colorBackGnd_; }
    void SetColorBackGnd(const QColor& c) { SetColour(colorBackGnd_, c); }
    QColor ColorCover() const { return colorCover_; }
    void SetColorCover(const QColor& c) { SetColour(colorCover_, c); }
    QColor ColorSelected() const { return colorSelected_; }
    void SetColorSelected(const QColor& c) { SetColour(colorSelected_, c); }
    QColor ColorFocus() const { return colorFocus_; }
    void SetColorFocus(const QColor& c) { SetColour(colorFocus_, c); }
    QColor ColorMark() const { return colorMark_; }
    void SetColorMark(const QColor& c) { SetColour(colorMark_, c); }
    TFrameStyle FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle style);
    TFrameStyle OuterFrameStyle() const { return outerFrameStyle_; }
    void SetOuterFrameStyle(TFrameStyle style);
    TFrameStyle InnerFrameStyle() const { return innerFrameStyle_; }
    void SetInnerFrameStyle(TFrameStyle style);
    bool AntiAlias() const { return antiAlias_; }
    void SetAntiAlias(bool on);

    // ---- operations
    double ScrollPos() const { return Layout().ScrollPos(); }
    int Columns() const { return Layout().Columns(); }
    int Rows() const { return Layout().Rows(); }
    void ScrollToSlide(double x);
    // The slide position the current scroll position came from.
    double SlidePosition() const { return Layout().SlidePosition(); }
    int SlideAt(int x, int y) const { return Layout().SlideAt(x, y); }
    QPoint SlideOrigin(int n) const;
    bool Selected(int n) const { return Layout().Selected(n); }
    void SetSelected(int n, bool selected);
    void ClearSelection();
    std::vector<int> SelectedSlides() const { return Layout().SelectedSlides(); }
    // Repaints every slide (pictures requested again).
    void Invalidate();
    // Paints the strip into the off-screen image now and returns it (the
    // screen copy without focus frame); for tests and measurements.
    const QImage& RenderStrip();
    // The point moved to (x, y): focus tracking as a mouse move does it.
    void TrackFocus(int x, int y);

    QSize sizeHint() const override { return {260, 400}; }

signals:
    // After a resize took effect (columns and scroll position may differ).
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void SetColour(QColor& member, const QColor& value);
    void Changed();
    void PaintSlide(QPainter& p, const TSlidePlace& place);
    void DrawPicture(QPainter& p, const QImage& picture, int x, int y);
    void DrawMarker(QPainter& p, int symbol, int cx, int cy);
    void DrawFocus(QPainter& p, int slide);
    void SetFocusedSlide(int slide);

    // The grid at the control's current size: a hidden control is resized
    // without a resize event, and scrolling must use the columns it will show.
    TThumbLayout& Layout() const;
    mutable TThumbLayout layout_;
    int focusedSlide_ = 0;
    int focusLinewidth_ = 1;
    QColor colorBackGnd_, colorCover_, colorSelected_, colorFocus_, colorMark_;
    TFrameStyle frameStyle_ = fsLowered, outerFrameStyle_ = fsRaised, innerFrameStyle_ = fsLowered;
    bool antiAlias_ = true;
    QImage buffer_;
    bool dirty_ = true;
    bool painting_ = false;
};



// The looks every strip of the application shares: 120-pixel slides,
// smoothing, the light background, selection and focus colours, a lowered
// frame around the strip and a simple one around each picture.
void SetApplicationStripLooks(TThumbnails& strip);

// A copy of a decoded bitmap (grey or RGB) as a QImage; null for an empty one.
QImage BitmapToQImage(const TBitmap& bitmap);

}  // namespace velmora
