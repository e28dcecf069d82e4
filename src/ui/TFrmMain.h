#pragma once
#include <QMainWindow>
#include <memory>
#include <string>

#include "AppSession.h"
#include "KVL_GeoDB.h"
#include "TBabelfish2000.h"
#include "TQSettingsStore.h"

namespace velmora {

class TFrmHelp;
class TQtPrompt;

// The main window. It owns the open database and the translator for the
// whole run; its life cycle runs through a TAppSession.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    // `prompt` replaces the dialogs (tests); null: the real ones.
    explicit TFrmMain(IPrompt* prompt = nullptr, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // False when no language could be loaded: the program must end.
    bool Created() const { return created_; }
    TBabelfish2000& Translator() { return *bf_; }
    const std::string& HomeDir() const { return homeDir_; }
    TAppSession& Session() { return *session_; }
    TGeoDB& GeoDB1() { return geoDB1_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MenLanguageClick();
    void MenuSwitchModeClick();
    void MenOptionsClick();
    // Shows or hides what beginner mode hides and names the mode command.
    void ApplyUserMode();
    void MenHelpClick();
    void ShowHelpTopic(const std::string& topic);
    void FormShow();
    void UpdateCaption();

    std::string homeDir_;
    std::unique_ptr<TBabelfish2000> bf_;
    std::unique_ptr<TQtPrompt> qtPrompt_;
    IPrompt* prompt_ = nullptr;
    TQSettingsStore store_;
    TGeoDB geoDB1_{"GeoDB1"};
    std::unique_ptr<TAppSession> session_;
    bool created_ = false;
    bool shown_ = false;
    TFrmHelp* help_ = nullptr;
};

}  // namespace velmora
