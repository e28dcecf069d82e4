#pragma once
// The prompt seam: every message box, file or folder dialog and text prompt
// of a command goes through an IPrompt, so that commands run without a person
// (TScriptedPrompt in tests, answers from the command line in velmora-cli)
// and with the real dialogs in the desktop program (TQtPrompt in src/ui).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Message dialog types.
enum TMsgDlgType : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Message dialog buttons, in the order the dialog shows them.
enum TMsgDlgBtn : int { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbHelp };
constexpr int kMsgDlgBtnCount = 9;

// What a message dialog returns. mrNone: the Help button, which never closes
// the dialog, and a dialog without a way out.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8
};

// The result a button gives.
TModalResult ButtonResult(TMsgDlgBtn button);

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons) mask_ |= Bit(b);
    }
    constexpr bool Has(TMsgDlgBtn b) const { return (mask_ & Bit(b)) != 0; }
    constexpr bool Empty() const { return mask_ == 0; }
    constexpr TMsgDlgButtons& Add(TMsgDlgBtn b) {
        mask_ |= Bit(b);
        return *this;
    }
    constexpr uint32_t Mask() const { return mask_; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    static constexpr uint32_t Bit(TMsgDlgBtn b) { return uint32_t(1) << unsigned(b); }
    uint32_t mask_ = 0;
};

struct TMessageRequest {
    std::string Text;  // may hold line feeds
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons{mbOK};
    // Screen position of the dialog's top-left corner; centred on the screen
    // along an axis whose coordinate is not given.
    std::optional<int> Left, Top;
};

struct TFileRequest {
    std::string Title;
    std::string StartDir;
    std::string FileName;  // proposed name or a pattern such as "*.language.*"
    // Pairs "description|pattern[;pattern]" joined by "|":
    // "Internationalisation files|*.language.*|All files|*"
    std::string Filter;
    bool AllowMultiple = false;  // open dialogs only
};

struct TFolderRequest {
    std::string Title;
    std::string StartDir;
};

struct TTextRequest {
    std::string Title;
    std::string Prompt;
    std::string Initial;
};

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // The button pressed (TModalResult).
    virtual int ShowMessage(const TMessageRequest& request) = 0;
    // The chosen files; empty when the user cancelled.
    virtual std::vector<std::string> AskOpenFiles(const TFileRequest& request) = 0;
    // The chosen file; nullopt when the user cancelled.
    virtual std::optional<std::string> AskSaveFile(const TFileRequest& request) = 0;
    // The chosen folder; nullopt when cancelled. An empty text is an answer.
    virtual std::optional<std::string> AskFolder(const TFolderRequest& request) = 0;
    // The text entered; nullopt when cancelled.
    virtual std::optional<std::string> AskText(const TTextRequest& request) = 0;

    // One file through AskOpenFiles.
    std::optional<std::string> AskOpenFile(TFileRequest request);
};

// The program's message dialog: `text`, dialog type, buttons and optionally
// its screen position. Returns the button pressed (TModalResult).
int ShowMessageBox(IPrompt& prompt, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt);

}  // namespace velmora
