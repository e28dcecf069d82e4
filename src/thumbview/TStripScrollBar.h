#pragma once
// The vertical scroll bar of a slide strip. It counts tenths of a slide
// (halves for the slide picking strip): position p scrolls the strip to slide
// position p / perSlide + 1, and its range covers perSlide positions per slide up to the row that shows the last row
// fully at the bottom. Steps follow the strip's columns: a small step is a
// tenth of a row (a half at two per slide), a large step a whole row.
#include <QScrollBar>

namespace velmora {

class TThumbnails;

class TStripScrollBar : public QScrollBar {
    Q_OBJECT
public:
    TStripScrollBar(TThumbnails& strip, QWidget* parent = nullptr, int perSlide = 10);

    // Range, steps and thumb from the strip (after its Max, size or scroll
    // position changed from elsewhere), without scrolling it again.
    void Sync();
    // A wheel turn of `steps` (positive away from the user) over the strip.
    void Wheel(double steps);

private:
    TThumbnails& strip_;
    int perSlide_;
};

}  // namespace velmora
