#include "TFrmMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <exception>
#include <filesystem>

#include "HelpTopics.h"
#include "LanguageFiles.h"
#include "ShellFiles.h"
#include "TFrmHelp.h"
#include "TFrmOptions.h"
#include "TQtPrompt.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmMain::TFrmMain(IPrompt* prompt, QWidget* parent)
    : QMainWindow(parent),
      homeDir_(HomeDirectory()),
      bf_(std::make_unique<TBabelfish2000>("Velmora")),
      store_(SettingsFilePath()) {
    setObjectName("FrmMain");
    setWindowTitle("Velmora");
    resize(1024, 720);
    if (prompt == nullptr) {
        qtPrompt_ = std::make_unique<TQtPrompt>(*bf_, this);
        qtPrompt_->SetHelpHandler([this] { MenHelpClick(); });
        prompt = qtPrompt_.get();
    }
    prompt_ = prompt;
    geoDB1_.SetLazyWrite(false);
    session_ = std::make_unique<TAppSession>(store_, *prompt_, *bf_, geoDB1_, homeDir_);
    created_ = session_->Create();

    auto* file = menuBar()->addMenu("BF_&File");
    file->setObjectName("MenFile");
    QAction* exit = file->addAction("BF_E&xit", QKeySequence::Quit, this, &QWidget::close);
    exit->setObjectName("MenExit");
    auto* setup = menuBar()->addMenu("BF_&Setup");
    setup->setObjectName("MenSetup");
    QAction* language = setup->addAction("BF_Select Language...", this, &TFrmMain::MenLanguageClick);
    language->setObjectName("MenLanguage");
    QAction* options = setup->addAction("BF_Options...", this, &TFrmMain::MenOptionsClick);
    options->setObjectName("MenOptions");
    QAction* mode = setup->addAction(QString(), this, &TFrmMain::MenuSwitchModeClick);
    mode->setObjectName("MenSwitchMode");
    auto* helpMenu = menuBar()->addMenu("BF_&Help");
    helpMenu->setObjectName("MenHelp");
    QAction* topics =
        helpMenu->addAction("BF_Help Topics", QKeySequence::HelpContents, this, &TFrmMain::MenHelpClick);
    topics->setObjectName("MenHelpTopics");

    auto* placeholder = new QLabel("BF_No database is open.", this);
    placeholder->setObjectName("LblNoDatabase");
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    auto* ready = new QLabel("BF_Ready", this);
    ready->setObjectName("LblStatus");
    statusBar()->addWidget(ready);

    TranslateComponent(*bf_, this);
    TranslateOnShow(*bf_, this);
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_ || !created_) return;
    shown_ = true;
    FormShow();
}

void TFrmMain::FormShow() {
    bool ok = false;
    try {
        ok = session_->Show();
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
    UpdateCaption();
    ApplyUserMode();
    if (auto* cover = findChild<QLabel*>("LblNoDatabase")) cover->setVisible(!geoDB1_.IsOpen());
    // Without a working directory the program ends, and without the exit
    // question; closing from inside the show event would be too early.
    if (!ok) QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    bool quit = true;
    try {
        quit = session_->CloseQuery(x() + 50, y() + 50);
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
    if (!quit) {
        event->ignore();
        return;
    }
    session_->Close();
    UpdateCaption();
    event->accept();
}

void TFrmMain::UpdateCaption() {
    if (!geoDB1_.IsOpen()) {
        setWindowTitle("Velmora");
        return;
    }
    const std::string name = std::filesystem::path(geoDB1_.DBName()).filename().string();
    setWindowTitle(QString::fromStdString("Velmora [" + name + "]"));
}

TFrmMain::~TFrmMain() {
    // The help window refers to the translator, which goes before Qt deletes
    // the children.
    delete help_;
}

void TFrmMain::MenLanguageClick() {
    try {
        if (SelectLanguage(*bf_, homeDir_, *prompt_)) {
            TranslateComponent(*bf_, this);
            ApplyUserMode();
        }
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
}

void TFrmMain::MenuSwitchModeClick() {
    try {
        session_->SwitchMode();
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
    ApplyUserMode();
}

void TFrmMain::ApplyUserMode() {
    // The commands that beginner mode hides join this list as they are built.
    for (const char* name : {"MenOptions"})
        if (auto* action = findChild<QAction*>(name)) action->setVisible(session_->ExpertMode());
    if (auto* mode = findChild<QAction*>("MenSwitchMode"))
        mode->setText(QString::fromStdString(bf_->Translate(session_->SwitchModeCaption())));
}

void TFrmMain::MenOptionsClick() {
    TFrmOptions dialog(
        *bf_, *prompt_, session_->Options(), [this] { SaveProgramSettings(store_, session_->Options()); },
        [this](const std::string& topic) { ShowHelpTopic(topic); }, this);
    try {
        dialog.exec();
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
}

void TFrmMain::MenHelpClick() { ShowHelpTopic(kMainHelpTopic); }

void TFrmMain::ShowHelpTopic(const std::string& topic) {
    if (help_ == nullptr) help_ = new TFrmHelp(*bf_, homeDir_, this);
    help_->ShowTopic(topic);
}

}  // namespace velmora
