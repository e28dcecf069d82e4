#pragma once
// The prompt seams of velmora-cli. Nobody is there to answer and nothing
// reads standard input:
// - a message's text goes to the error stream, one line;
// - a question (a message with a choice of buttons) gets the answer that
//   changes nothing: Cancel, else No, else Abort, else OK; the line says so;
// - a text prompt gets the answer the command took from its command line,
//   file and folder dialogs and the entry selector are cancelled.
#include <optional>
#include <ostream>
#include <string>

#include "EntrySelection.h"
#include "Prompt.h"

namespace velmora {

// The answer TCliPrompt gives to a message with these buttons: mrCancel,
// mrNo, mrAbort or mrOk in this order of preference; else the result of the
// first button offered; mrNone when there is none.
int CliAnswer(TMsgDlgButtons buttons);

class TCliPrompt final : public IPrompt {
public:
    // Every line written starts with `prefix` ("velmora-cli: db delete: ").
    TCliPrompt(std::ostream& err, std::string prefix) : err_(err), prefix_(std::move(prefix)) {}

    // The answer to the next text prompts; nullopt cancels them.
    std::optional<std::string> TextAnswer;

    int ShowMessage(const TMessageRequest& request) override;
    std::vector<std::string> AskOpenFiles(const TFileRequest& request) override;
    std::optional<std::string> AskSaveFile(const TFileRequest& request) override;
    std::optional<std::string> AskFolder(const TFolderRequest& request) override;
    std::optional<std::string> AskText(const TTextRequest& request) override;

    int MessagesShown() const { return messages_; }

private:
    void Cancelled(const std::string& title);

    std::ostream& err_;
    std::string prefix_;
    int messages_ = 0;
};

// Commands name their entries on the command line, so the selection dialog
// and the entry name dialog are cancelled.
class TCliSelect final : public ISelectPrompt {
public:
    std::vector<int> SelectEntries(const TSelectorRequest&) override { return {}; }
    std::optional<std::string> AskEntryName(const TEntryNameRequest&) override { return std::nullopt; }
};

}  // namespace velmora
