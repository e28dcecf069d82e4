#pragma once
// The geometry and selection of a strip of slides (TThumbnails), without Qt:
// the grid, the scroll position, which slide lies under a point and where a
// slide is drawn, and the selection bits with their click rules.
//
// Coordinates are pixels of the control, x to the right, y downward. Slides
// are numbered from 1. The scroll position's integer part is the first slide
// of the top row; its fraction is the part of a row height scrolled past the
// top. The grid keeps a 10-pixel border at every edge.
#include <vector>

namespace velmora {

enum TSlideSelectMode { ssmDisabled, ssmSingle, ssmMultiple };

struct TSlidePoint {
    int X = 0, Y = 0;
    bool operator==(const TSlidePoint&) const = default;
};

// A slide to draw: its number and the top-left corner of its box.
struct TSlidePlace {
    int Slide = 0;
    int X = 0, Y = 0;
    bool operator==(const TSlidePlace&) const = default;
};

// Where the grid starts and ends inside the control.
inline constexpr int kStripBorder = 10;

class TThumbLayout {
public:
    TThumbLayout();

    // ---- range: Min 1..Max, Max >= max(1, Min). The selection keeps one bit
    // per slide Min..Max; a changed range keeps the bits of the slides that
    // stay in it. Each setter returns whether the value changed.
    int Min() const { return min_; }
    int Max() const { return max_; }
    bool SetMin(int value);
    bool SetMax(int value);

    // ---- geometry. SlideSize 50..width of the control, SlideDistance and
    // SlideMargin 0..100. A change of any of them or of the control's size
    // recomputes the columns (and scrolls again when they changed).
    int SlideSize() const { return slideSize_; }
    int SlideDistance() const { return slideDistance_; }
    int SlideMargin() const { return slideMargin_; }
    bool SetSlideSize(int value);
    bool SetSlideDistance(int value);
    bool SetSlideMargin(int value);
    void SetControlSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // SlideSize + SlideDistance + 2 * SlideMargin.
    int Pitch() const { return slideSize_ + slideDistance_ + 2 * slideMargin_; }
    // The side of a slide's box: SlideSize + 2 * SlideMargin.
    int BoxSize() const { return slideSize_ + 2 * slideMargin_; }
    // (width + SlideDistance - 20) div pitch, at least 1; taken when the
    // geometry changes (a change scrolls again to the same position).
    int Columns() const { return columns_; }
    // height div pitch + 1.
    int Rows() const { return height_ / Pitch() + 1; }

    // ---- scrolling
    double ScrollPos() const { return scrollPos_; }
    // Slide position x (clamped to Min..Max) at the top: the row that holds
    // it becomes the top row, a fraction scrolls part of a row. Returns
    // whether the scroll position changed.
    bool ScrollToSlide(double x);
    // The slide position that ScrollToSlide would take to reach the current
    // scroll position (the inverse, for the scroll bar's thumb).
    double SlidePosition() const;
    // round(frac(scroll position) * pitch): the rows' shift upward.
    int RowShift() const;

    // The slide whose box holds the point, 0 for none (outside every box,
    // in the 10-pixel border or outside Min..Max).
    int SlideAt(int x, int y) const;
    // The top-left corner of slide n's box at the current scroll position.
    TSlidePoint SlideOrigin(int n) const;
    // The slides of a paint in their order (column by column, each top to
    // bottom), those outside Min..Max left out.
    std::vector<TSlidePlace> VisibleSlides() const;

    // ---- selection
    TSlideSelectMode SelectMode() const { return mode_; }
    void SetSelectMode(TSlideSelectMode mode) { mode_ = mode; }
    bool Selected(int n) const;
    // Slides outside Min..Max change nothing; returns whether a bit changed.
    bool SetSelected(int n, bool selected);
    bool ClearSelection();
    std::vector<int> SelectedSlides() const;
    int Anchor() const { return anchor_; }
    // A left-button release on slide n with the keys held, by the mode:
    // single: only n, anchor n; multiple: no key clears first, Ctrl toggles
    // n, Shift adds anchor..n, no Ctrl selects n and makes it the anchor.
    // A slide outside Min..Max changes nothing. Returns whether any bit or
    // the anchor changed.
    bool ClickSelect(int n, bool ctrl, bool shift);

private:
    void UpdateColumns();
    void ResizeBits(int oldMin);

    int min_ = 1, max_ = 100;
    int slideSize_ = 120, slideDistance_ = 2, slideMargin_ = 7;
    int width_ = 260, height_ = 400;
    int columns_ = 1;
    double scrollPos_ = 1.0;
    TSlideSelectMode mode_ = ssmMultiple;
    std::vector<bool> bits_;
    int anchor_ = 0;
};

// A drag starts only beyond this straight-line distance from the press.
inline constexpr int kDragThreshold = 10;
// Whether a move by (dx, dy) from the press point starts a drag.
constexpr bool DragStarts(int dx, int dy) {
    return dx * dx + dy * dy > kDragThreshold * kDragThreshold;
}

}  // namespace velmora
