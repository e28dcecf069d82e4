#pragma once
// The coordinate entry window: one position in three notations (decimal
// degrees, degrees and decimal minutes, degrees, minutes and seconds) with
// the hemispheres, an altitude and, for calibration points, the pixel.
// Editing one notation updates the others; the decimal value is the master.
#include <QDialog>

#include "Prompt.h"
#include "TBabelfish2000.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace velmora {

enum TPosCoordMode {
    pcmPosition = 0,       // position only
    pcmPixelReadOnly = 1,  // with the pixel shown
    pcmPixelEditable = 2,  // with the pixel editable
    pcmAltitude = 3,       // position and altitude
};

class TFrmPosCoord : public QDialog {
    Q_OBJECT
public:
    TFrmPosCoord(TBabelfish2000& bf, IPrompt& prompt, TPosCoordMode mode, QWidget* parent = nullptr);

    void SetPosition(double lat, double lon, double altitude = 0);
    void SetPixel(int x, int y);
    double Latitude() const;
    double Longitude() const;
    double Altitude() const;
    int PixelX() const;
    int PixelY() const;

    // The notation fields of one axis (0 latitude, 1 longitude), for tests.
    QLineEdit* Field(int axis, int notation) const { return fields_[axis][notation]; }
    QComboBox* Hemisphere(int axis) const { return hemisphere_[axis]; }

    void CopyClick();
    void PasteClick();
    void ClearClick();

    void accept() override;

private:
    void Edited(int axis, int notation);
    void ShowAxis(int axis, int except);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    QLineEdit* fields_[2][3] = {};
    QComboBox* hemisphere_[2] = {};
    double value_[2] = {0, 0};  // unsigned degrees
    QDoubleSpinBox* altitude_ = nullptr;
    QSpinBox* pixel_[2] = {};
    QLabel* problem_ = nullptr;
};

}  // namespace velmora
