/*
 * Makes the button rows of dialogs: OK and Cancel in a QDialogButtonBox wired to the dialog's
 * accept and reject, plus an optional Help button.
 */
#include "OkCancelButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace velmora {

QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    auto* ok = buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    // Enter presses OK.
    ok->setDefault(true);
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void AddHelpButton(QDialogButtonBox* buttons, std::function<void()> onHelp) {
    buttons->addButton("BF_Help", QDialogButtonBox::HelpRole)->setObjectName("Help");
    // helpRequested does not close the dialog; the connection uses the button box as its context,
    // so it ends when the box is destroyed.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, buttons, std::move(onHelp));
}

}  // namespace velmora
