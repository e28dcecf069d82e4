#pragma once
#include <QMainWindow>
#include <memory>
#include <string>

#include "TBabelfish2000.h"

namespace velmora {

class TFrmHelp;
class TQtPrompt;

// The main window. It owns the open database and the translator for the
// whole run.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    TBabelfish2000& Translator() { return *bf_; }
    const std::string& HomeDir() const { return homeDir_; }

private:
    void MenLanguageClick();
    void MenHelpClick();

    std::string homeDir_;
    std::unique_ptr<TBabelfish2000> bf_;
    std::unique_ptr<TQtPrompt> prompt_;
    TFrmHelp* help_ = nullptr;
};

}  // namespace velmora
