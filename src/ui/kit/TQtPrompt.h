#pragma once
// The prompt seam with the real dialogs: the program's message dialog in the
// active language, Qt's file and folder dialogs and a text input dialog.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Prompt.h"
#include "TBabelfish2000.h"

namespace velmora {

class TQtPrompt final : public IPrompt {
public:
    // Dialogs open over `parent` (may be null); `bf` must outlive the prompt.
    TQtPrompt(TBabelfish2000& bf, QWidget* parent);

    // What the message dialog's Help button does; without it the button is
    // disabled.
    void SetHelpHandler(std::function<void()> handler) { onHelp_ = std::move(handler); }

    int ShowMessage(const TMessageRequest& request) override;
    std::vector<std::string> AskOpenFiles(const TFileRequest& request) override;
    std::optional<std::string> AskSaveFile(const TFileRequest& request) override;
    std::optional<std::string> AskFolder(const TFolderRequest& request) override;
    std::optional<std::string> AskText(const TTextRequest& request) override;

private:
    TBabelfish2000& bf_;
    QPointer<QWidget> parent_;
    std::function<void()> onHelp_;
};

// "Description|*.a;*.b|All|*" as a Qt name filter "Description (*.a *.b);;All (*)".
QString QtNameFilter(const std::string& filter);

}  // namespace velmora
