/*
 * A dialog of three exclusive radio buttons, one per TPositionExport mode. Each button's id in the
 * group is the mode's integer value, which lets Choice() and SetChoice() convert directly. The
 * help button passes a fixed topic to OnHelp when that is set.
 */
#include "TFrmExportPositions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "OkCancelButtons.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmExportPositions::TFrmExportPositions(TBabelfish2000& bf, TPositionExport initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FrmExportPositions");
    setWindowTitle("BF_Positions in the Exported Photos");
    auto* box = new QGroupBox("BF_Write each photo's position", this);
    choice_ = new QButtonGroup(this);
    auto* boxLayout = new QVBoxLayout(box);
    const struct {
        TPositionExport Mode;
        const char* Name;
        const char* Caption;
    } kChoices[] = {
        {TPositionExport::None, "PositionsNone", "BF_Nowhere (the files as they are stored)"},
        {TPositionExport::ExifTags, "PositionsExif", "BF_Into the photo's EXIF GPS tags"},
        {TPositionExport::XmpSidecar, "PositionsXmp", "BF_Into an XMP sidecar file beside the photo"},
    };
    for (const auto& c : kChoices) {
        auto* button = new QRadioButton(c.Caption, box);
        button->setObjectName(c.Name);
        // Using the enum value as the id lets button(id) and checkedId() map straight back to
        // modes.
        choice_->addButton(button, static_cast<int>(c.Mode));
        boxLayout->addWidget(button);
    }
    auto* note = new QLabel("BF_Photos without a position are exported as they are.", this);
    note->setWordWrap(true);

    QDialogButtonBox* buttons = OkCancelButtons(this);
    AddHelpButton(buttons, [this] {
        // OnHelp may be left unset; help then does nothing.
        if (OnHelp) OnHelp("export_positions.htm");
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // Checks the initial mode before translation. A mode with no button leaves every button
    // unchecked.
    SetChoice(initial);
    TranslateComponent(bf, this);
}

TPositionExport TFrmExportPositions::Choice() const {
    const int id = choice_->checkedId();
    // checkedId() is -1 when nothing is checked, and that reads as None.
    return id < 0 ? TPositionExport::None : static_cast<TPositionExport>(id);
}

void TFrmExportPositions::SetChoice(TPositionExport mode) {
    // For a mode with no button, button() returns null and the checked state stays as it was.
    if (QAbstractButton* b = choice_->button(static_cast<int>(mode))) b->setChecked(true);
}

}  // namespace velmora
