/*
 * Edits a geographic position: latitude and longitude each appear in three notations side by side
 * with a hemisphere choice, plus an altitude or a pixel pair depending on the mode. value_ holds
 * each axis's unsigned magnitude and the hemisphere combo supplies the sign, which Latitude() and
 * Longitude() combine. Typing in one notation parses it and, when valid, rewrites the other two
 * from value_. SetPosition, Paste and Clear replace every field at once, and accept() re-parses
 * all six fields before closing.
 */
#include "TFrmPosCoord.h"
#include "QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "KVL_Tr.h"
#include "PosCoordText.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Upper bounds on the magnitude, indexed like fields_ and hemisphere_: 0 is latitude, 1 is
// longitude.
constexpr double kLimit[2] = {90, 180};

}  // namespace

TFrmPosCoord::TFrmPosCoord(TBabelfish2000& bf, IPrompt& prompt, TPosCoordMode mode, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt) {
    setObjectName("FrmPosCoord");
    setWindowTitle("BF_Position");
    auto* layout = new QVBoxLayout(this);
    const char* axisCaptions[2] = {"BF_Latitude", "BF_Longitude"};
    const char* hemispheres[2][2] = {{"BF_North", "BF_South"}, {"BF_East", "BF_West"}};
    const char* notationCaptions[3] = {"BF_DD.DDDDDD", "BF_DD MM.MMMM", "BF_DD MM SS.SS"};
    for (int axis = 0; axis < 2; ++axis) {
        auto* box = new QGroupBox(axisCaptions[axis], this);
        auto* grid = new QGridLayout(box);
        for (int n = 0; n < 3; ++n) {
            grid->addWidget(new QLabel(notationCaptions[n], box), 0, n);
            auto* field = new QLineEdit(box);
            field->setObjectName(QString("EdCoord%1%2").arg(axis).arg(n));
            grid->addWidget(field, 1, n);
            fields_[axis][n] = field;
            // textEdited fires only on user input, not on setText, so ShowAxis rewriting the
            // sibling fields does not call Edited again.
            connect(field, &QLineEdit::textEdited, this, [this, axis, n] { Edited(axis, n); });
        }
        hemisphere_[axis] = new QComboBox(box);
        hemisphere_[axis]->setObjectName(axis == 0 ? "CBoxNorthSouth" : "CBoxEastWest");
        hemisphere_[axis]->addItems({hemispheres[axis][0], hemispheres[axis][1]});
        grid->addWidget(hemisphere_[axis], 1, 3);
        layout->addWidget(box);
    }
    // altitude_ and pixel_ exist only in their modes; SetPosition, SetPixel and the accessors test
    // them for null and fall back to 0.
    if (mode == pcmAltitude) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("BF_Altitude (m)", this));
        altitude_ = new QDoubleSpinBox(this);
        altitude_->setObjectName("SpinAltitude");
        altitude_->setRange(-12000, 100000);
        altitude_->setDecimals(1);
        row->addWidget(altitude_);
        row->addStretch();
        layout->addLayout(row);
    }
    if (mode == pcmPixelReadOnly || mode == pcmPixelEditable) {
        auto* row = new QHBoxLayout;
        const char* captions[2] = {"BF_PosX", "BF_PosY"};
        for (int i = 0; i < 2; ++i) {
            row->addWidget(new QLabel(captions[i], this));
            pixel_[i] = new QSpinBox(this);
            pixel_[i]->setObjectName(i == 0 ? "SpinPixelX" : "SpinPixelY");
            pixel_[i]->setRange(-1000000, 1000000);
            pixel_[i]->setReadOnly(mode == pcmPixelReadOnly);
            pixel_[i]->setButtonSymbols(mode == pcmPixelReadOnly ? QAbstractSpinBox::NoButtons
                                                                 : QAbstractSpinBox::UpDownArrows);
            row->addWidget(pixel_[i]);
        }
        row->addStretch();
        layout->addLayout(row);
    }
    problem_ = new QLabel(this);
    problem_->setObjectName("LblProblem");
    problem_->setStyleSheet("color: #b00000");
    problem_->hide();
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* copy = buttons->addButton("BF_Copy", QDialogButtonBox::ActionRole);
    auto* paste = buttons->addButton("BF_Paste", QDialogButtonBox::ActionRole);
    auto* clear = buttons->addButton("BF_Clear", QDialogButtonBox::ResetRole);
    copy->setObjectName("BtnCopy");
    paste->setObjectName("BtnPaste");
    clear->setObjectName("BtnClear");
    for (QPushButton* b : {copy, paste, clear}) b->setAutoDefault(false);
    // Enter in any field is OK.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(copy, &QPushButton::clicked, this, &TFrmPosCoord::CopyClick);
    connect(paste, &QPushButton::clicked, this, &TFrmPosCoord::PasteClick);
    connect(clear, &QPushButton::clicked, this, &TFrmPosCoord::ClearClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmPosCoord::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    TranslateComponent(bf_, this);
    SetPosition(0, 0, 0);
}

// except skips the field the user is typing in, so its text is not reformatted under the cursor;
// -1 rewrites all three.
void TFrmPosCoord::ShowAxis(int axis, int except) {
    for (int n = 0; n < 3; ++n)
        if (n != except) fields_[axis][n]->setText(Q(FormatCoord(value_[axis], static_cast<TCoordNotation>(n))));
}

// A value that fails to parse or exceeds the limit only reddens the field; value_ and the other
// fields keep the last valid position. On success the whole axis loses its marking, since all
// three fields now agree.
void TFrmPosCoord::Edited(int axis, int notation) {
    const auto v = ParseCoord(fields_[axis][notation]->text().toStdString(), static_cast<TCoordNotation>(notation));
    const bool ok = v && *v <= kLimit[axis];
    fields_[axis][notation]->setStyleSheet(ok ? QString() : QString("color: #b00000"));
    if (!ok) return;
    value_[axis] = *v;
    ShowAxis(axis, notation);
    for (QLineEdit* f : fields_[axis]) f->setStyleSheet(QString());
    problem_->hide();
}

void TFrmPosCoord::SetPosition(double lat, double lon, double altitude) {
    const double v[2] = {lat, lon};
    for (int axis = 0; axis < 2; ++axis) {
        // The magnitude is clamped and the sign goes to the hemisphere: a longitude of -200
        // becomes 180 with West selected, a latitude of -33.5 becomes 33.5 with South.
        value_[axis] = std::min(std::fabs(v[axis]), kLimit[axis]);
        hemisphere_[axis]->setCurrentIndex(v[axis] < 0 ? 1 : 0);
        ShowAxis(axis, -1);
        for (QLineEdit* f : fields_[axis]) f->setStyleSheet(QString());
    }
    if (altitude_) altitude_->setValue(altitude);
    problem_->hide();
}

void TFrmPosCoord::SetPixel(int x, int y) {
    if (pixel_[0]) pixel_[0]->setValue(x);
    if (pixel_[1]) pixel_[1]->setValue(y);
}

double TFrmPosCoord::Latitude() const {
    // Index 1 is South or West, which turns the magnitude negative.
    return hemisphere_[0]->currentIndex() == 1 ? -value_[0] : value_[0];
}

double TFrmPosCoord::Longitude() const {
    return hemisphere_[1]->currentIndex() == 1 ? -value_[1] : value_[1];
}

double TFrmPosCoord::Altitude() const {
    return altitude_ ? altitude_->value() : 0;
}

int TFrmPosCoord::PixelX() const {
    return pixel_[0] ? pixel_[0]->value() : 0;
}

int TFrmPosCoord::PixelY() const {
    return pixel_[1] ? pixel_[1]->value() : 0;
}

void TFrmPosCoord::CopyClick() {
    QApplication::clipboard()->setText(Q(PositionClipboardText(Latitude(), Longitude(), Altitude())));
}

void TFrmPosCoord::PasteClick() {
    // When the clipboard text is not a position, an error is shown and every field keeps its
    // value.
    const auto p = ParsePositionClipboardText(QApplication::clipboard()->text().toStdString());
    if (!p) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_CLIPBD_INVALID_POSDATA"), mtError, {mbOK});
        return;
    }
    SetPosition(p->Lat, p->Long, p->Height);
}

void TFrmPosCoord::ClearClick() {
    SetPosition(0, 0, 0);
}

// Fields are checked latitude first, then each notation in order, and focus goes to the first one
// that fails.
void TFrmPosCoord::accept() {
    // A notation left unreadable would silently keep the previous value.
    for (int axis = 0; axis < 2; ++axis)
        for (int n = 0; n < 3; ++n) {
            const auto v =
                ParseCoord(fields_[axis][n]->text().toStdString(), static_cast<TCoordNotation>(n));
            // A field also fails when it parses but disagrees with value_ by more than 1e-4
            // degrees, for example text left red after a rejected edit; the tolerance absorbs the
            // rounding of the formatted notations.
            if (!v || *v > kLimit[axis] || std::fabs(*v - value_[axis]) > 1e-4) {
                // clang-format off
                problem_->setText(Q(bf_.Translate(Tr("Please correct the marked coordinate: latitudes lie within 90 degrees, longitudes within 180 degrees."))));
                // clang-format on
                problem_->show();
                fields_[axis][n]->setFocus();
                return;
            }
        }
    // Reached only when all six fields parse within the limit and agree with value_.
    QDialog::accept();
}

}  // namespace velmora
