/*
 * The main window: it builds the session, the database administration, the pages, the status bar
 * and the menu commands, and then translates every widget. In the constructor the prompts come
 * first (Qt ones are created when none are passed in), then the session, then the admin context,
 * whose callbacks read the session when they run. The real start waits for the first show:
 * FormShow lets the session open, loads the thumbnail index, switches between the cover and the
 * tab pages, and restores the saved view. If the session does not come up, the window closes
 * itself. Settings are read and written through a fresh TShellSettings over store_ each time.
 */
#include "StoredMaps.h"
#include "TFrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>

#include "HelpTopics.h"
#include "LanguageFiles.h"
#include "MainMenu.h"
#include "ShellFiles.h"
#include "TDatabasePage.h"
#include "TFrmHelp.h"
#include "TFrmOptions.h"
#include "TFrmSplash.h"
#include "TNeighbourList.h"
#include "TPhotoAlbumPage.h"
#include "TQtPrompt.h"
#include "LayoutUpgrade.h"
#include "StateFlags.h"
#include "TQtSelectPrompt.h"
#include "TSymbolRepository.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// These files are looked up in the home directory.
constexpr const char* kSymbolFile = "vlm_symbols.cfg";
constexpr const char* kSymbolIdentifier = "trevanto";
constexpr const char* kPhotoIconFile = "photoicon.bmp";

// The picture that marks photo positions when the home directory has none:
// a small camera.
QPixmap BuiltInPhotoIcon() {
    // A 16×12 transparent pixmap: a dark body, a small bump on top and a white circle as the lens.
    QPixmap icon(16, 12);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(Qt::black);
    p.setBrush(QColor(64, 64, 64));
    p.drawRect(0, 2, 15, 9);
    p.drawRect(5, 0, 5, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(8, 6), 3, 3);
    return icon;
}

}  // namespace

TFrmMain::TFrmMain(IPrompt* prompt, ISelectPrompt* select, QWidget* parent)
    : QMainWindow(parent),
      homeDir_(HomeDirectory()),
      bf_(std::make_unique<TBabelfish2000>("Velmora")),
      store_(SettingsFilePath()) {
    setObjectName("FrmMain");
    setWindowTitle("Velmora");
    resize(1100, 760);
    // A caller may pass its own prompt; otherwise the window creates and owns a Qt one.
    if (prompt == nullptr) {
        qtPrompt_ = std::make_unique<TQtPrompt>(*bf_, this);
        qtPrompt_->SetHelpHandler([this] { MenHelpClick(); });
        prompt = qtPrompt_.get();
    }
    prompt_ = prompt;
    geoDB1_.SetLazyWrite(false);
    geoDB1_.OnPercentDone = [this](TGeoDB&, int percent) { GeoDB1PercentDone(percent); };
    if (select == nullptr) {
        qtSelect_ = std::make_unique<TQtSelectPrompt>(
            *bf_, this, [this](uint32_t flags) { return FlagText(flags, session_->Options().StateFlagNames); });
        select = qtSelect_.get();
    }
    select_ = select;
    session_ = std::make_unique<TAppSession>(store_, *prompt_, *bf_, geoDB1_, homeDir_);
    // When Create fails, the constructor stops after translation and showEvent never runs
    // FormShow.
    created_ = session_->Create();
    // The working directory is passed as a lambda, so the admin sees later directory changes.
    admin_ = std::make_unique<TDatabaseAdmin>(TAdminContext{
        geoDB1_, *prompt_, *select_, *bf_, store_, homeDir_, [this] { return session_->WorkDir(); },
        &session_->Options().StateFlagNames, ProgramVersion(), [this](int percent) { GeoDB1PercentDone(percent); }});
    session_->AfterLastDatabaseOpened = [this] {
        // The layout upgrade runs before the time zone import, and only for revisions below 2.
        if (geoDB1_.Revision() < 2) UpgradeLayout(geoDB1_);
        ImportTimeZoneMap(geoDB1_, homeDir_);
    };

    menu_ = std::make_unique<TMainMenu>(*this);
    CreatePages();
    CreateStatusBar();
    ConnectCommands();
    ConnectDatabaseCommands();
    ConnectPhotoCommands();
    ConnectPositionCommands();
    ConnectFilterCommands();
    ConnectMapCommands();
    ConnectGeotagCommands();
    ConnectCalibrationCommands();
    // This runs after every widget exists, so every "BF_" text is translated.
    TranslateComponent(*bf_, this);
    TranslateOnShow(*bf_, this);
    if (!created_) return;
    LoadSymbolRepository();
    LoadPhotoIcon();
}

void TFrmMain::CreatePages() {
    cover_ = new QWidget(this);
    cover_->setObjectName("PageCover");
    auto* notice = new QLabel("BF_MSG_NOINITIALDB", cover_);
    notice->setObjectName("LblNoDatabase");
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    auto* coverLayout = new QVBoxLayout(cover_);
    // The space is split 1:2 above and below, so the notice sits above the centre.
    coverLayout->addStretch(1);
    coverLayout->addWidget(notice);
    coverLayout->addStretch(2);

    mainPages_ = new QTabWidget(this);
    mainPages_->setObjectName("PageControl");
    // A new context is built on each refresh, so changed options take effect at the next rebuild.
    dbPage_ = new TDatabasePage(*bf_, geoDB1_, [this] {
        TViewContext context;
        context.Translate = [this](std::string_view key) { return bf_->Translate(key); };
        context.FlagDisplayMode = session_->Options().FlagDisplayMode;
        context.FlagNames = session_->Options().StateFlagNames;
        context.DefAuthor = session_->Options().DefAuthor;
        return context;
    });
    mainPages_->addTab(dbPage_, "BF_Database");
    dbPage_->OnFilterChosen = [this](int index) {
        Guarded([&] { TShellSettings(store_, homeDir_).SetDataSelector(index); });
    };
    dbPage_->OnEntrySelected = [this](int entry) {
        // The entry is saved first; then the status bar shows its position.
        Guarded([&] { TShellSettings(store_, homeDir_).SetSelectedDoc(entry); });
        ShowSelectedPosition();
    };

    CreateMapPage();
    CreateAlbumPage();

    // The stack switches between the cover (no database) and the tab pages.
    pages_ = new QStackedWidget(this);
    pages_->setObjectName("Pages");
    pages_->addWidget(cover_);
    pages_->addWidget(mainPages_);
    setCentralWidget(pages_);
}

void TFrmMain::CreateStatusBar() {
    dbLabel_ = new QLabel(this);
    dbLabel_->setObjectName("LblDatabase");
    statusBar()->addWidget(dbLabel_, 1);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressDatabase");
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(200);
    progress_->hide();
    statusBar()->addPermanentWidget(progress_);
    positionLabel_ = new QLabel(this);
    positionLabel_->setObjectName("LblPosition");
    positionLabel_->setMinimumWidth(260);
    statusBar()->addPermanentWidget(positionLabel_);
    formatButton_ = new QToolButton(this);
    formatButton_->setObjectName("SBSwitchFormat");
    formatButton_->setIcon(QIcon(":/icons/toggle-format.png"));
    formatButton_->setToolTip("BF_toggle display format of mouse position");
    formatButton_->setAutoRaise(true);
    connect(formatButton_, &QToolButton::clicked, this, &TFrmMain::SBSwitchFormatClick);
    statusBar()->addPermanentWidget(formatButton_);
}

void TFrmMain::ConnectCommands() {
    menu_->Connect("MenExit", [this] { close(); });
    menu_->Action("MenExit")->setShortcut(QKeySequence::Quit);
    menu_->Connect("MenDatabaseWindow", [this] { MenuDatabaseWindowClick(); });
    menu_->Connect("MenPhotoAlbumWindow", [this] { mainPages_->setCurrentWidget(albumPage_); });
    // The neighbouring photos are listed on the album page, under the photo.
    menu_->Connect("MenNeighboringPhotosWindow", [this] {
        mainPages_->setCurrentWidget(albumPage_);
        neighbours_->setFocus();
    });
    menu_->Connect("MenOptions", [this] { MenOptionsClick(); });
    menu_->Connect("MenChangeWorkingDirectory", [this] { MenChangeWorkingDirectoryClick(); });
    menu_->Connect("MenLanguage", [this] { MenLanguageClick(); });
    menu_->Connect("MenSwitchMode", [this] { MenuSwitchModeClick(); });
    menu_->Connect("MenHelpTopics", [this] { MenHelpClick(); });
    menu_->Action("MenHelpTopics")->setShortcut(QKeySequence::HelpContents);
    menu_->Connect("MenAbout", [this] { MenAboutClick(); });
}

void TFrmMain::LoadSymbolRepository() {
    const std::string file = homeDir_ + kSymbolFile;
    TSymbolRepository symbols;
    if (!symbols.LoadSymbols(file, kSymbolIdentifier))
        ShowMessageBox(*prompt_, bf_->Translate("MSG_CANNOTFIND_SYMBOLFILE", {file}), mtWarning, {mbOK});
}

void TFrmMain::LoadPhotoIcon() {
    const QString file = QString::fromStdString(homeDir_ + kPhotoIconFile);
    // The built-in camera is used when the file is missing or cannot be loaded.
    if (!QFile::exists(file) || !photoIcon_.load(file)) photoIcon_ = BuiltInPhotoIcon();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show, and only when the session was created.
    if (shown_ || !created_) return;
    shown_ = true;
    FormShow();
}

void TFrmMain::FormShow() {
    bool ok = false;
    // ok starts false, so a Show call that never reaches the assignment counts as failure.
    Guarded([&] { ok = session_->Show(); });
    if (geoDB1_.IsOpen()) {
        Guarded([&] { thumbs_ = LoadThumbnailIndex(geoDB1_); });
        RefreshPhotoThumbnails();
    }
    // The pages are switched before the saved view is restored.
    ApplyDatabaseState();
    if (ok) RestoreViewSettings();
    UpdateCaption();
    ApplyUserMode();
    dbPage_->FitColumns();
    if (splash_ != nullptr) {
        splash_->close();
        splash_ = nullptr;
    }
    // This only restores the override cursor when one is set.
    if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    // Without a working directory the program ends, and without the exit
    // question; closing from inside the show event would be too early.
    if (!ok) QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmMain::RestoreViewSettings() {
    const TShellSettings settings(store_, homeDir_);
    mapDisplay_ = RestoreMapDisplaySettings(settings);
    dbPage_->SetFilterIndex(settings.DataSelector());
    dbPage_->RefreshDatabaseView();
    const int row = ClampSelectedRow(settings.SelectedDoc(), dbPage_->RowCount());
    // A row of 1 or less is not selected here.
    if (row > 1) dbPage_->SelectRow(row);
    ShowSelectedPosition();
    ShowMapDisplay();
}

void TFrmMain::ApplyDatabaseState() {
    const bool open = geoDB1_.IsOpen();
    // The cast gives the ternary a common type.
    pages_->setCurrentWidget(open ? static_cast<QWidget*>(mainPages_) : cover_);
    if (!open) dbPage_->Clear();
    dbLabel_->setText(open ? QString::fromStdString(geoDB1_.DBName()) : QString());
    positionLabel_->setVisible(open);
    formatButton_->setVisible(open);
    menu_->Apply({session_->ExpertMode(), open});
}

void TFrmMain::ApplyUserMode() {
    const bool expert = session_->ExpertMode();
    menu_->Apply({expert, geoDB1_.IsOpen()});
    // Beginner mode hides the database page, but never the only page there
    // is: an empty window would leave a beginner with nothing.
    mainPages_->setTabVisible(mainPages_->indexOf(dbPage_), expert || mainPages_->count() == 1);
    // The action may be missing; its caption is then left alone.
    if (QAction* mode = menu_->Action("MenSwitchMode"))
        mode->setText(QString::fromStdString(bf_->Translate(session_->SwitchModeCaption())));
}

void TFrmMain::UpdateCaption() {
    if (!geoDB1_.IsOpen()) {
        setWindowTitle("Velmora");
        return;
    }
    // The title shows only the file name, for example "Velmora [x.db]".
    const std::string name = std::filesystem::path(geoDB1_.DBName()).filename().string();
    setWindowTitle(QString::fromStdString("Velmora [" + name + "]"));
}

void TFrmMain::ShowSelectedPosition() {
    const int entry = geoDB1_.IsOpen() ? dbPage_->SelectedEntry() : 0;
    // The entry is 0 when the database is closed or no row is selected, so the label is cleared.
    if (entry < 1 || entry > geoDB1_.NumEntries()) {
        positionLabel_->clear();
        return;
    }
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    // An entry with both coordinates 0 counts as having no position and shows "-".
    if (e.LowLat == 0 && e.LowLong == 0) {
        positionLabel_->setText(QStringLiteral("-"));
        return;
    }
    positionLabel_->setText(QString::fromStdString(LatToText(posFormat_.Format, posFormat_.Decimals, e.LowLat) +
                                                   "  " +
                                                   LongToText(posFormat_.Format, posFormat_.Decimals, e.LowLong)));
}

void TFrmMain::SBSwitchFormatClick() {
    posFormat_.Cycle();
    ShowSelectedPosition();
}

void TFrmMain::GeoDB1PercentDone(int percent) {
    progress_->setValue(percent);
    // The bar shows only strictly between 0 and 100; both 0 and 100 hide it.
    progress_->setVisible(percent > 0 && percent < 100);
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // FormResize: the notice centres itself through its layout; the grid
    // follows the new width.
    if (dbPage_ != nullptr && shown_) dbPage_->FitColumns();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    bool quit = true;
    // quit starts true, so the window still closes if CloseQuery never reaches the assignment.
    Guarded([&] { quit = session_->CloseQuery(x() + 50, y() + 50); });
    if (!quit) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    session_->Close();
    // The caption is worked out again after the session has closed.
    UpdateCaption();
    event->accept();
}

TFrmMain::~TFrmMain() {
    // The help window refers to the translator, which goes before Qt deletes
    // the children.
    delete help_;
}

void TFrmMain::MenLanguageClick() {
    Guarded([&] {
        // If no language is chosen, nothing is translated again.
        if (!SelectLanguage(*bf_, homeDir_, *prompt_)) return;
        TranslateComponent(*bf_, this);
        dbPage_->Retranslate();
        // ApplyUserMode translates the caption of the mode item again.
        ApplyUserMode();
    });
}

void TFrmMain::MenuSwitchModeClick() {
    Guarded([&] { session_->SwitchMode(); });
    // The menu is refreshed even if SwitchMode did not complete.
    ApplyUserMode();
}

void TFrmMain::MenuDatabaseWindowClick() {
    mainPages_->setCurrentWidget(dbPage_);
}

void TFrmMain::MenChangeWorkingDirectoryClick() {
    Guarded([&] { session_->ChangeWorkingDirectory(); });
}

void TFrmMain::MenOptionsClick() {
    TOptionsHooks hooks;
    // When the dialog is accepted, the settings and the flag names are saved, and the grid is
    // rebuilt while keeping the selected row.
    hooks.OnAccepted = [this] {
        SaveProgramSettings(store_, session_->Options());
        StoreFlagNamesInDatabase(geoDB1_, session_->Options().StateFlagNames);
        RefreshKeepingRow(dbPage_->SelectedRow());
    };
    hooks.OnHelp = [this](const std::string& topic) { ShowHelpTopic(topic); };
    // The dialog edits mapDisplay_ directly through this pointer.
    hooks.MapDisplay = &mapDisplay_;
    hooks.OnMapDisplayChanged = [this] { MapDisplayChanged(); };
    TFrmOptions dialog(*bf_, *prompt_, session_->Options(), std::move(hooks), this);
    Guarded([&] { dialog.exec(); });
}

void TFrmMain::MapDisplayChanged() {
    Guarded([&] {
        TShellSettings settings(store_, homeDir_);
        // The graticule settings are stored before the map is redrawn.
        StoreGraticuleSettings(settings, mapDisplay_);
    });
    ShowMapDisplay();
}

void TFrmMain::MenHelpClick() {
    ShowHelpTopic(kMainHelpTopic);
}

void TFrmMain::MenAboutClick() {
    ShowMessageBox(*prompt_, bf_->Translate("MSG_ABOUT", {ProgramVersion()}), mtInformation, {mbOK});
}

void TFrmMain::ShowHelpTopic(const std::string& topic) {
    // The help window is created on first use and deleted in the destructor.
    if (help_ == nullptr) help_ = new TFrmHelp(*bf_, homeDir_, this);
    help_->ShowTopic(topic);
}

}  // namespace velmora
