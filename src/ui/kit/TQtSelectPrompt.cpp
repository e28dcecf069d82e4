/*
 * Runs the selector and the entry name dialog modally over the stored parent; a cancelled dialog
 * gives an empty selection or no name, an accepted one gives what the dialog holds.
 */
#include "TQtSelectPrompt.h"

#include "TFrmDbSaveDiag.h"
#include "TFrmSelector.h"

namespace velmora {

std::vector<int> TQtSelectPrompt::SelectEntries(const TSelectorRequest& request) {
    TFrmSelector dialog(bf_, request, TSelectorContext{flagText_}, parent_);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.SelectedEntries();
}

std::optional<std::string> TQtSelectPrompt::AskEntryName(const TEntryNameRequest& request) {
    TFrmDbSaveDiag dialog(bf_, request, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Name();
}

}  // namespace velmora
