#include "TStripScrollBar.h"

#include <QEvent>
#include <QSignalBlocker>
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
    const int columns = strip_.Columns();
    setRange(0, 10 * (strip_.Max() - 1));
    setSingleStep(columns);
    setPageStep(10 * columns);
    setValue(static_cast<int>(std::lround(10 * (strip_.SlidePosition() - 1))));
}

void TStripScrollBar::Wheel(double steps) {
    setValue(value() - static_cast<int>(std::lround(steps * pageStep())));
}

}  // namespace velmora
