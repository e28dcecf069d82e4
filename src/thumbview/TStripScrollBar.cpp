#include "TStripScrollBar.h"

#include <QEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "TThumbnails.h"

namespace velmora {

TStripScrollBar::TStripScrollBar(TThumbnails& strip, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), strip_(strip) {
    connect(this, &QScrollBar::valueChanged, this, [this](int p) { strip_.ScrollToSlide(p / 10.0 + 1); });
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
    setRange(0, 10 * columns * std::max(0, rows - fullRowsShown));
    setSingleStep(columns);
    setPageStep(10 * columns);
    setValue(static_cast<int>(std::lround(10 * (strip_.SlidePosition() - 1))));
}

void TStripScrollBar::Wheel(double steps) {
    setValue(value() - static_cast<int>(std::lround(steps * pageStep())));
}

}  // namespace velmora
