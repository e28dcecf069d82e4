/*
 * A modal dialog for one state flag. It shows the flag's value name, which cannot be edited, and
 * an editable identifier that the caller reads through Identifier() once exec() returns Accepted.
 * The "BF_" captions are replaced by TranslateComponent after every child widget has been created.
 */
#include "TFrmEditStateFlag.h"
#include "QtText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramSettings.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmEditStateFlag::TFrmEditStateFlag(TBabelfish2000& bf, int flag, const std::string& name, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FrmEditStateFlag");
    setWindowTitle("BF_Edit State Flag Identifier");
    // Read-only, because only the name may change, not the flag it belongs to.
    auto* state = new QLineEdit(Q(StateFlagValueName(flag)), this);
    state->setObjectName("State");
    state->setReadOnly(true);
    identifier_ = new QLineEdit(Q(name), this);
    identifier_->setObjectName("Identifier");
    identifier_->setMinimumWidth(240);
    // Selecting the whole name makes the first keystroke replace it.
    identifier_->selectAll();

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    ok->setDefault(true);
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(new QLabel("BF_State", this), state);
    fields->addRow(new QLabel("BF_Identifier", this), identifier_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    // Runs last, once every captioned child exists.
    TranslateComponent(bf, this);
}

std::string TFrmEditStateFlag::Identifier() const {
    // Returns the edited text converted back to std::string, without trimming or checks.
    return S(identifier_->text());
}

}  // namespace velmora
