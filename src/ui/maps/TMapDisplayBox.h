#pragma once
// The map display controls: graticule spacing, colour and display mode, and
// the scale, anti-aliasing and photo-album-on-copy switches. Every change
// takes effect at once through `onChanged`, whichever window shows the box.
#include <QGroupBox>
#include <functional>

#include "ViewSettings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace velmora {

class TMapDisplayBox : public QGroupBox {
    Q_OBJECT
public:
    // `display` must outlive the box; it is changed in place.
    TMapDisplayBox(TMapDisplaySettings& display, std::function<void()> onChanged, QWidget* parent = nullptr);

    // Shows the values of the settings again (after another window changed them).
    void Reload();

private:
    void TakeValues();
    void ChooseColour();
    void ShowColour();

    TMapDisplaySettings& display_;
    std::function<void()> onChanged_;
    bool loading_ = false;
    QSpinBox* degrees_;
    QDoubleSpinBox* minutes_;
    QPushButton* colour_;
    QComboBox* mode_;
    QCheckBox* scale_;
    QCheckBox* antiAlias_;
    QCheckBox* albumOnCopy_;
};

}  // namespace velmora
