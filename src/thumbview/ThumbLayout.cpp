/*
 * Keeps the grid, the scroll position and the selection of a slide strip as plain numbers, with no
 * painting. Every setter clamps its input and reports whether anything changed. Geometry changes
 * go through UpdateColumns, which scrolls again to the same position when the column count
 * changes, so the top row still starts on a column boundary. Range changes go through ResizeBits,
 * which moves the selection bits by slide number, drops an anchor that fell out of range and
 * clamps the scroll position. SlideAt, SlideOrigin and VisibleSlides all use the same RowShift, so
 * hit tests agree with what is painted.
 */
#include "ThumbLayout.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// SetSlideSize applies this after the width cap, so a control 30 pixels wide still gets 50-pixel
// slides.
constexpr int kMinSlideSize = 50;
constexpr int kMaxSpacing = 100;

// Rounding half to even, as the strip's arithmetic has always rounded.
int RoundHalfEven(double v) {
    // Under the default rounding mode nearbyint rounds ties to even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// The bits cover the default range 1..100. At the default width the grid has (260 + 2 - 20) / 136
// = 1 column, which equals columns_, so no scrolling happens here.
TThumbLayout::TThumbLayout() : bits_(static_cast<size_t>(max_ - min_ + 1), false) {
    UpdateColumns();
}

bool TThumbLayout::SetMin(int value) {
    value = std::clamp(value, 1, max_);
    if (value == min_) return false;
    // ResizeBits needs the old first slide to know which slide each old bit belonged to.
    const int oldMin = min_;
    min_ = value;
    ResizeBits(oldMin);
    return true;
}

bool TThumbLayout::SetMax(int value) {
    value = std::max({value, 1, min_});
    if (value == max_) return false;
    max_ = value;
    ResizeBits(min_);
    return true;
}

void TThumbLayout::ResizeBits(int oldMin) {
    // Old bit i belongs to slide oldMin + i. With the range 1..100 and SetMin(3), slide 5 moves
    // from index 4 to index 2, and slides 1 and 2 lose their bits.
    std::vector<bool> bits(static_cast<size_t>(max_ - min_ + 1), false);
    for (size_t i = 0; i < bits_.size(); ++i) {
        const int slide = oldMin + static_cast<int>(i);
        if (bits_[i] && slide >= min_ && slide <= max_) bits[static_cast<size_t>(slide - min_)] = true;
    }
    bits_ = std::move(bits);
    // A Shift-click must not fill a range from a slide that no longer exists; 0 means no anchor.
    if (anchor_ != 0 && (anchor_ < min_ || anchor_ > max_)) anchor_ = 0;
    scrollPos_ = std::clamp(scrollPos_, double(min_), double(max_));
}

bool TThumbLayout::SetSlideSize(int value) {
    // The width cap is applied before the minimum, so the minimum wins.
    value = std::max(std::min(value, width_), kMinSlideSize);
    if (value == slideSize_) return false;
    slideSize_ = value;
    UpdateColumns();
    return true;
}

bool TThumbLayout::SetSlideDistance(int value) {
    value = std::clamp(value, 0, kMaxSpacing);
    if (value == slideDistance_) return false;
    slideDistance_ = value;
    UpdateColumns();
    return true;
}

bool TThumbLayout::SetSlideMargin(int value) {
    value = std::clamp(value, 0, kMaxSpacing);
    if (value == slideMargin_) return false;
    slideMargin_ = value;
    UpdateColumns();
    return true;
}

void TThumbLayout::SetControlSize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    UpdateColumns();
}

void TThumbLayout::UpdateColumns() {
    // The distance is added because the last column needs no gap after it. With width 400 and
    // pitch 136: (400 + 2 - 20) / 136 = 2 columns.
    const int columns = std::max(1, (width_ + slideDistance_ - 2 * kStripBorder) / Pitch());
    if (columns == columns_) return;
    columns_ = columns;
    // The integer part of the scroll position must be a row's first slide for the new column
    // count.
    ScrollToSlide(scrollPos_);
}

bool TThumbLayout::ScrollToSlide(double x) {
    if (!std::isfinite(x)) return false;
    x = std::clamp(x, double(min_), double(max_));
    // The first slide of the row holding x. With 3 columns and x = 7.5: (6 / 3) * 3 + 1 = 7, and
    // pos = 7 + 0.5 / 3 ≈ 7.167.
    const int first = columns_ * (static_cast<int>(x - 1) / columns_) + 1;
    const double pos = first + (x - first) / columns_;
    if (pos == scrollPos_) return false;
    scrollPos_ = pos;
    return true;
}

double TThumbLayout::SlidePosition() const {
    const int first = static_cast<int>(scrollPos_);
    // The inverse of ScrollToSlide: 7.167 with 3 columns gives 7 + 0.167 * 3 = 7.5.
    return first + (scrollPos_ - first) * columns_;
}

int TThumbLayout::RowShift() const {
    return RoundHalfEven((scrollPos_ - std::trunc(scrollPos_)) * Pitch());
}

int TThumbLayout::SlideAt(int x, int y) const {
    const int pitch = Pitch();
    const int box = BoxSize();
    if (x < kStripBorder || x > width_ - kStripBorder || y < kStripBorder || y > height_ - kStripBorder) return 0;
    const int c = (x - kStripBorder) / pitch;
    // This also rejects the gap to the right of a box. With pitch 136 and box 134, x = 145 gives c
    // = 0, and 145 > 144, so the result is 0.
    if (c + 1 > columns_ || x > c * pitch + box + kStripBorder) return 0;
    const int shift = RowShift();
    // The shift is added back to undo the upward move of the rows.
    const int r = (y + shift - slideDistance_ - kStripBorder) / pitch;
    const int top = r * pitch + slideDistance_ - shift + kStripBorder;
    // This rejects the gap above the box.
    if (y < top || y > top + box) return 0;
    const int n = static_cast<int>(scrollPos_) + r * columns_ + c;
    return n >= min_ && n <= max_ ? n : 0;
}

TSlidePoint TThumbLayout::SlideOrigin(int n) const {
    const int k = n - static_cast<int>(scrollPos_);
    return {(k % columns_) * Pitch() + kStripBorder,
            (k / columns_) * Pitch() + slideDistance_ - RowShift() + kStripBorder};
}

std::vector<TSlidePlace> TThumbLayout::VisibleSlides() const {
    std::vector<TSlidePlace> places;
    const int pitch = Pitch();
    const int first = static_cast<int>(scrollPos_);
    const int shift = RowShift();
    const int rows = Rows();
    // Columns form the outer loop, so the order is column by column. Rows() counts one extra row,
    // so a partly visible bottom row is painted too.
    for (int c = 1; c <= columns_; ++c)
        for (int r = 1; r <= rows; ++r) {
            const int n = first + (r - 1) * columns_ + c - 1;
            if (n < min_ || n > max_) continue;
            places.push_back({n, (c - 1) * pitch + kStripBorder, (r - 1) * pitch + slideDistance_ - shift + kStripBorder});
        }
    return places;
}

bool TThumbLayout::Selected(int n) const {
    return n >= min_ && n <= max_ && bits_[static_cast<size_t>(n - min_)];
}

bool TThumbLayout::SetSelected(int n, bool selected) {
    if (n < min_ || n > max_ || bits_[static_cast<size_t>(n - min_)] == selected) return false;
    bits_[static_cast<size_t>(n - min_)] = selected;
    return true;
}

bool TThumbLayout::ClearSelection() {
    bool changed = false;
    for (size_t i = 0; i < bits_.size(); ++i)
        if (bits_[i]) {
            bits_[i] = false;
            changed = true;
        }
    return changed;
}

std::vector<int> TThumbLayout::SelectedSlides() const {
    std::vector<int> slides;
    for (size_t i = 0; i < bits_.size(); ++i)
        if (bits_[i]) slides.push_back(min_ + static_cast<int>(i));
    return slides;
}

bool TThumbLayout::ClickSelect(int n, bool ctrl, bool shift) {
    if (mode_ == ssmDisabled || n < min_ || n > max_) return false;
    // Snapshots of the bits and the anchor, so the return value can compare before and after.
    const std::vector<bool> before = bits_;
    const int anchorBefore = anchor_;
    if (mode_ == ssmSingle) {
        ClearSelection();
        SetSelected(n, true);
        anchor_ = n;
    } else {
        if (!ctrl && !shift) ClearSelection();
        if (ctrl) SetSelected(n, !Selected(n));
        // Without an anchor yet, a Shift-click selects the slide alone.
        if (shift && anchor_ != 0)
            for (int s = std::min(anchor_, n); s <= std::max(anchor_, n); ++s) SetSelected(s, true);
        // When Ctrl and Shift are both held, n is toggled and the range is added, but the anchor
        // stays where it was.
        if (!ctrl) {
            SetSelected(n, true);
            anchor_ = n;
        }
    }
    return bits_ != before || anchor_ != anchorBefore;
}

}  // namespace velmora
