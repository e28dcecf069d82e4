#include "TStripScrollBar.h"

#include <QEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "TThumbnails.h"

namespace velmora {

TStripScrollBar::TStripScrollBar(TThumbnails& strip, QWidget* parent, int perSlide)
    : QScrollBar(Qt::Vertical, parent), strip_(strip), perSlide_(std::max(1, perSlide)) {
    connect(this, &QScrollBar::valueChanged, this,
            [this](int p) { strip_.ScrollToSlide(p / static_cast<double>(perSlide_) + 1); });
    // A resize can change the strip's columns and so its scroll position.
    connect(&strip_, &TThumbnails::Resized, this, &TStripScrollBar::Sync);
    Sync();
}

void TStripScrollBar::Sync() {
    const QSignalBlocker block(this);
    const int columns = std::max(1, strip_.Columns());
    // The bar ends where the last row comes fully into view, not with the
    // last slide alone at the top of an empty strip.
    const int rows = (strip_.Max() + columns - 1) / columns;
    const int fullRowsShown = std::max(1, strip_.Rows() - 1);
    setRange(0, perSlide_ * columns * std::max(0, rows - fullRowsShown));
    setSingleStep(std::max(1, perSlide_ * columns / 10));
    setPageStep(perSlide_ * columns);
    setValue(static_cast<int>(std::lround(perSlide_ * (strip_.SlidePosition() - 1))));
}

void TStripScrollBar::Wheel(double steps) {
    setValue(value() - static_cast<int>(std::lround(steps * pageStep())));
}

}  // namespace velmora
