#include "TFrmMain.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <exception>

#include "HelpTopics.h"
#include "LanguageFiles.h"
#include "ShellFiles.h"
#include "TFrmHelp.h"
#include "TQtPrompt.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent), homeDir_(HomeDirectory()), bf_(std::make_unique<TBabelfish2000>("Velmora")) {
    setObjectName("FrmMain");
    setWindowTitle("Velmora");
    resize(1024, 720);
    prompt_ = std::make_unique<TQtPrompt>(*bf_, this);
    prompt_->SetHelpHandler([this] { MenHelpClick(); });

    // Without an active language file the captions show their English keys;
    // asking for a language at the first start comes with the start-up.
    const std::string languageFile = homeDir_ + kActiveLanguageFile;
    if (FileExists(languageFile)) {
        try {
            LoadLanguageFile(*bf_, languageFile);
        } catch (const std::exception&) {
        }
    }

    auto* file = menuBar()->addMenu("BF_&File");
    file->setObjectName("MenFile");
    QAction* exit = file->addAction("BF_E&xit", QKeySequence::Quit, this, &QWidget::close);
    exit->setObjectName("MenExit");
    auto* setup = menuBar()->addMenu("BF_&Setup");
    setup->setObjectName("MenSetup");
    QAction* language = setup->addAction("BF_Select Language...", this, &TFrmMain::MenLanguageClick);
    language->setObjectName("MenLanguage");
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

TFrmMain::~TFrmMain() {
    // The help window refers to the translator, which goes before Qt deletes
    // the children.
    delete help_;
}

void TFrmMain::MenLanguageClick() {
    try {
        if (SelectLanguage(*bf_, homeDir_, *prompt_)) TranslateComponent(*bf_, this);
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
}

void TFrmMain::MenHelpClick() {
    if (help_ == nullptr) help_ = new TFrmHelp(*bf_, homeDir_, this);
    help_->ShowTopic(kMainHelpTopic);
}

}  // namespace velmora
