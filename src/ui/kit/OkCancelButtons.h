#pragma once
#include <functional>

class QDialog;
class QDialogButtonBox;

namespace velmora {

// "BF_OK" (the default button) and "BF_Cancel", wired to accept and reject
// `dialog`; the buttons are named "OK" and "Cancel" for the tests.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

// Adds "BF_Help" (named "Help") to `buttons`; pressing it calls `onHelp`
// and leaves the dialog open.
void AddHelpButton(QDialogButtonBox* buttons, std::function<void()> onHelp);

}  // namespace velmora
