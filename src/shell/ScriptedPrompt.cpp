/*
 * Answers IPrompt questions from a queue of canned answers, filled by the Answer... methods in the
 * order the questions are expected. Each Show/Ask method first appends a TPromptRecord to asked_
 * and then pulls the front answer through Take, the only place answers are consumed. Because the
 * question is recorded before Take runs, a question that makes the script fail still shows in
 * Asked().
 */
#include "ScriptedPrompt.h"

namespace velmora {
namespace {

// Names a kind for error texts; the "?" after the switch covers values outside the five listed
// cases.
const char* KindName(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::pkMessage:
            return "message";
        case TPromptKind::pkOpenFiles:
            return "open-file dialog";
        case TPromptKind::pkSaveFile:
            return "save-file dialog";
        case TPromptKind::pkFolder:
            return "folder dialog";
        case TPromptKind::pkText:
            return "text prompt";
    }
    return "?";
}

}  // namespace

TScriptedPrompt& TScriptedPrompt::AnswerMessage(int result) {
    answers_.push_back({TPromptKind::pkMessage, result, {}, {}});
    return *this;
}
TScriptedPrompt& TScriptedPrompt::AnswerOpenFiles(std::vector<std::string> files) {
    answers_.push_back({TPromptKind::pkOpenFiles, 0, std::move(files), {}});
    return *this;
}
TScriptedPrompt& TScriptedPrompt::AnswerSaveFile(std::optional<std::string> file) {
    answers_.push_back({TPromptKind::pkSaveFile, 0, {}, std::move(file)});
    return *this;
}
TScriptedPrompt& TScriptedPrompt::AnswerFolder(std::optional<std::string> folder) {
    answers_.push_back({TPromptKind::pkFolder, 0, {}, std::move(folder)});
    return *this;
}
TScriptedPrompt& TScriptedPrompt::AnswerText(std::optional<std::string> text) {
    answers_.push_back({TPromptKind::pkText, 0, {}, std::move(text)});
    return *this;
}

// Both checks run before anything is removed, so a mismatch leaves the queue unchanged; the error
// names the asked kind, the quoted `what` and the kind the script had next.
TScriptedPrompt::TAnswer TScriptedPrompt::Take(TPromptKind kind, const std::string& what) {
    if (answers_.empty())
        throw TScriptedPromptError(std::string("no answer left for the ") + KindName(kind) + " \"" + what +
                                   "\"");
    if (answers_.front().Kind != kind)
        throw TScriptedPromptError(std::string("the ") + KindName(kind) + " \"" + what +
                                   "\" came where the script expected a " + KindName(answers_.front().Kind));
    TAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

int TScriptedPrompt::ShowMessage(const TMessageRequest& request) {
    asked_.push_back({TPromptKind::pkMessage, request, {}, {}, {}});
    const bool okOnly = request.Buttons == TMsgDlgButtons{mbOK};
    // An OK-only message may go unscripted: it returns mrOk without consuming anything unless the
    // next answer is a message, in which case that answer is used.
    if (okOnly && (answers_.empty() || answers_.front().Kind != TPromptKind::pkMessage)) return mrOk;
    return Take(TPromptKind::pkMessage, request.Text).Result;
}

std::vector<std::string> TScriptedPrompt::AskOpenFiles(const TFileRequest& request) {
    asked_.push_back({TPromptKind::pkOpenFiles, {}, request, {}, {}});
    std::vector<std::string> files = Take(TPromptKind::pkOpenFiles, request.Title).Files;
    // A scripted list of two or more files is cut to its first file when the request allows only
    // one.
    if (!request.AllowMultiple && files.size() > 1) files.resize(1);
    return files;
}

std::optional<std::string> TScriptedPrompt::AskSaveFile(const TFileRequest& request) {
    asked_.push_back({TPromptKind::pkSaveFile, {}, request, {}, {}});
    return Take(TPromptKind::pkSaveFile, request.Title).Text;
}

std::optional<std::string> TScriptedPrompt::AskFolder(const TFolderRequest& request) {
    asked_.push_back({TPromptKind::pkFolder, {}, {}, request, {}});
    return Take(TPromptKind::pkFolder, request.Title).Text;
}

std::optional<std::string> TScriptedPrompt::AskText(const TTextRequest& request) {
    asked_.push_back({TPromptKind::pkText, {}, {}, {}, request});
    // The error text joins title and prompt: title "Rename" and prompt "New name" give "Rename:
    // New name".
    return Take(TPromptKind::pkText, request.Title + ": " + request.Prompt).Text;
}

std::vector<std::string> TScriptedPrompt::MessageTexts() const {
    std::vector<std::string> texts;
    // Includes OK-only messages that no answer was queued for, since every message is recorded
    // before its answer is looked for.
    for (const TPromptRecord& r : asked_)
        if (r.Kind == TPromptKind::pkMessage) texts.push_back(r.Message.Text);
    return texts;
}

}  // namespace velmora
