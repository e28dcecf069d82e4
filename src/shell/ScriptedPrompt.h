#pragma once
// A prompt that answers from a script instead of a person: answers are queued
// in the order the questions will come, and every question is recorded. A
// question whose kind does not match the next answer, or that comes when no
// answer is left, raises TScriptedPromptError, so a test sees a changed flow.
// Messages with the OK button alone need no answer unless one is queued.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Prompt.h"

namespace velmora {

enum class TPromptKind { pkMessage, pkOpenFiles, pkSaveFile, pkFolder, pkText };

class TScriptedPromptError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One question as it was asked; only the member of its kind is filled.
struct TPromptRecord {
    TPromptKind Kind;
    TMessageRequest Message;
    TFileRequest File;
    TFolderRequest Folder;
    TTextRequest Text;
};

class TScriptedPrompt final : public IPrompt {
public:
    TScriptedPrompt& AnswerMessage(int result);
    TScriptedPrompt& AnswerOpenFiles(std::vector<std::string> files);  // empty: cancelled
    TScriptedPrompt& AnswerSaveFile(std::optional<std::string> file);
    TScriptedPrompt& AnswerFolder(std::optional<std::string> folder);
    TScriptedPrompt& AnswerText(std::optional<std::string> text);

    int ShowMessage(const TMessageRequest& request) override;
    std::vector<std::string> AskOpenFiles(const TFileRequest& request) override;
    std::optional<std::string> AskSaveFile(const TFileRequest& request) override;
    std::optional<std::string> AskFolder(const TFolderRequest& request) override;
    std::optional<std::string> AskText(const TTextRequest& request) override;

    const std::vector<TPromptRecord>& Asked() const { return asked_; }
    // Texts of the messages shown, in order.
    std::vector<std::string> MessageTexts() const;
    size_t PendingAnswers() const { return answers_.size(); }

private:
    struct TAnswer {
        TPromptKind Kind;
        int Result = 0;
        std::vector<std::string> Files;
        std::optional<std::string> Text;
    };
    TAnswer Take(TPromptKind kind, const std::string& what);

    std::deque<TAnswer> answers_;
    std::vector<TPromptRecord> asked_;
};

}  // namespace velmora
