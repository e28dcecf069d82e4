#pragma once
class QDialog;
class QDialogButtonBox;

namespace velmora {

// "BF_OK" (the default button) and "BF_Cancel", wired to accept and reject
// `dialog`; the buttons are named "OK" and "Cancel" for the tests.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

}  // namespace velmora
