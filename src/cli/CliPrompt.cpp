/*
 * Stands in for the application's dialogs when velmora-cli runs with nobody to answer. Each
 * message becomes one prefixed line on the error stream, and a question also gets the answer
 * CliAnswer picks. File and folder dialogs are logged as cancelled and return nothing. AskText
 * returns whatever the command put in TextAnswer. ShowMessage counts its calls, so a command can
 * read MessagesShown to learn whether a refusal was already explained.
 */
#include "CliPrompt.h"

namespace velmora {

namespace {

// Indexed by the button's value in TMsgDlgBtn, so this list must keep that enum's order.
constexpr const char* kButtonNames[kMsgDlgBtnCount] = {"Yes",   "No",     "OK",  "Cancel", "Abort",
                                                       "Retry", "Ignore", "All", "Help"};

// Returns the name of the first button whose result equals `result`. mrNone is never named, so a
// message that offers no button prints "none".
const char* AnswerName(int result) {
    for (int b = 0; b < kMsgDlgBtnCount; ++b)
        if (ButtonResult(static_cast<TMsgDlgBtn>(b)) == result && result != mrNone) return kButtonNames[b];
    return "none";
}

// Messages may hold line feeds; a line on the error stream should not.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Trailing breaks were dropped first, so "a\nb\r\n" becomes "a b" and not "a b  ".
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

int CliAnswer(TMsgDlgButtons buttons) {
    // Prefers the answers that leave things as they are; a message offering Yes and No gets mrNo.
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbAbort, mbOK})
        if (buttons.Has(b)) return ButtonResult(b);
    // Only when none of the four is offered does the first offered button in enum order win.
    for (int b = 0; b < kMsgDlgBtnCount; ++b)
        if (buttons.Has(static_cast<TMsgDlgBtn>(b))) return ButtonResult(static_cast<TMsgDlgBtn>(b));
    return mrNone;
}

int TCliPrompt::ShowMessage(const TMessageRequest& request) {
    ++messages_;
    const int answer = CliAnswer(request.Buttons);
    // A message counts as a question when it offers any button besides OK and Help. An OK-only
    // notice therefore prints no "[answered ...]".
    const bool question = (request.Buttons.Mask() & ~TMsgDlgButtons{mbOK, mbHelp}.Mask()) != 0;
    err_ << prefix_ << OneLine(request.Text);
    if (question) err_ << " [answered " << AnswerName(answer) << "]";
    err_ << "\n";
    return answer;
}

void TCliPrompt::Cancelled(const std::string& title) {
    err_ << prefix_ << (title.empty() ? std::string("a dialog") : OneLine(title)) << " [cancelled]\n";
}

std::vector<std::string> TCliPrompt::AskOpenFiles(const TFileRequest& request) {
    Cancelled(request.Title);
    return {};
}

std::optional<std::string> TCliPrompt::AskSaveFile(const TFileRequest& request) {
    Cancelled(request.Title);
    return std::nullopt;
}

std::optional<std::string> TCliPrompt::AskFolder(const TFolderRequest& request) {
    Cancelled(request.Title);
    return std::nullopt;
}

std::optional<std::string> TCliPrompt::AskText(const TTextRequest& request) {
    // Logs only when cancelling; a supplied answer is returned silently.
    if (!TextAnswer) Cancelled(request.Title);
    return TextAnswer;
}

}  // namespace velmora
