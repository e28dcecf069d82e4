/*
 * Supplies the parts of the prompt seam that need no dialog: the result each button gives, the
 * single-file open built on AskOpenFiles, and a helper that packs message box arguments into a
 * TMessageRequest.
 */
#include "Prompt.h"

namespace velmora {

TModalResult ButtonResult(TMsgDlgBtn button) {
    switch (button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
        case mbAll:
            return mrAll;
        case mbHelp:
            return mrNone;
    }
    // Reached only for values outside the enum, such as an int cast to TMsgDlgBtn.
    return mrNone;
}

std::optional<std::string> IPrompt::AskOpenFile(TFileRequest request) {
    // The request is taken by value, so forcing a single selection leaves the caller's request
    // unchanged.
    request.AllowMultiple = false;
    std::vector<std::string> files = AskOpenFiles(request);
    if (files.empty()) return std::nullopt;
    // If an implementation still returns several files, only the first is kept.
    return std::move(files.front());
}

int ShowMessageBox(IPrompt& prompt, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   std::optional<int> left, std::optional<int> top) {
    TMessageRequest request;
    request.Text = text;
    request.Type = type;
    request.Buttons = buttons;
    request.Left = left;
    request.Top = top;
    return prompt.ShowMessage(request);
}

}  // namespace velmora
