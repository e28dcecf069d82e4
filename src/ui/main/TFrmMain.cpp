/*
 * Builds the main window as a frame around one open database. The constructor creates the shared
 * services, then the menu, the pages with every feature's controller, the status bar and the
 * frame's own commands, and finally lets each controller connect itself. The first showing runs
 * the session's start and restores the view settings; closing asks the session, saves the view
 * settings and closes the session. DatabaseOpened and DatabaseClosed are what features call after
 * changing the open database: they pass the change to each controller and re-apply the open state,
 * caption and user mode.
 */
#include "TFrmMain.h"
#include "QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "AlbumController.h"
#include "CalibrationController.h"
#include "GeneratedMapController.h"
#include "DatabaseController.h"
#include "GeotagController.h"
#include "IndexController.h"
#include "MetadataController.h"
#include "HelpTopics.h"
#include "LanguageFiles.h"
#include "LayoutUpgrade.h"
#include "MainMenu.h"
#include "MapController.h"
#include "PhotoController.h"
#include "PhotoPositions.h"
#include "PositionController.h"
#include "PrintoutController.h"
#include "QtTranslations.h"
#include "ReopenList.h"
#include "ShellFiles.h"
#include "SlideShowController.h"
#include "StateFlags.h"
#include "StoredMaps.h"
#include "TDatabasePage.h"
#include "TFrmHelp.h"
#include "TFrmOptions.h"
#include "TFrmSplash.h"
#include "ViewerController.h"
#include "TMapPage.h"
#include "TNeighbourList.h"
#include "TPhotoAlbumPage.h"
#include "TQtPrompt.h"
#include "TQtSelectPrompt.h"
#include "LandmarkController.h"
#include "TranslateComponent.h"
#include "UpdateController.h"

namespace velmora {

// With a null prompt or select, Qt dialogs are created here and owned through qtPrompt_ and
// qtSelect_; otherwise the caller's objects are only borrowed and must outlive the window.
TFrmMain::TFrmMain(IPrompt* prompt, ISelectPrompt* select, QWidget* parent)
    : QMainWindow(parent),
      homeDir_(HomeDirectory()),
      bf_(std::make_unique<TBabelfish2000>("Velmora")),
      store_(SettingsFilePath()) {
    setObjectName("FrmMain");
    setWindowTitle("Velmora");
    resize(1100, 760);
    if (prompt == nullptr) {
        qtPrompt_ = std::make_unique<TQtPrompt>(*bf_, this);
        qtPrompt_->SetHelpHandler([this] { ShowHelpTopic(kMainHelpTopic); });
        prompt = qtPrompt_.get();
    }
    prompt_ = prompt;
    geoDB1_.SetLazyWrite(false);
    // Every percentage the database reports goes to the status line's progress bar.
    geoDB1_.OnPercentDone = [this](TGeoDB&, int percent) { ShowProgress(percent); };
    if (select == nullptr) {
        qtSelect_ = std::make_unique<TQtSelectPrompt>(
            *bf_, this, [this](uint32_t flags) { return FlagText(flags, session_->Options().StateFlagNames); });
        select = qtSelect_.get();
    }
    select_ = select;
    session_ = std::make_unique<TAppSession>(store_, *prompt_, *bf_, geoDB1_, homeDir_);
    // When this fails the window is still built completely, but the symbol repository is not
    // loaded and the first showing is skipped.
    created_ = session_->Create();
    // The working directory is passed as a function, so the admin sees it after the session
    // changes it.
    admin_ = std::make_unique<TDatabaseAdmin>(TAdminContext{
        geoDB1_, *prompt_, *select_, *bf_, store_, homeDir_, [this] { return session_->WorkDir(); },
        &session_->Options().StateFlagNames, ProgramVersion(), [this](int percent) { ShowProgress(percent); }});
    session_->AfterLastDatabaseOpened = [this] {
        // The database open at start, the first run's demo among them, is
        // one to reopen like any other.
        PushReopenList(store_, geoDB1_.DBName() + ".kvlgds");
        database_->BFReopen1Click();
        // Databases below revision 2 get their layout upgraded after the reopen bookkeeping.
        if (geoDB1_.Revision() < 2) UpgradeLayout(geoDB1_);
        ImportTimeZoneMap(geoDB1_, homeDir_);
    };

    // Must precede CreatePages: every controller's constructor binds references to *menu_,
    // *session_ and *admin_, so all three have to exist first.
    menu_ = std::make_unique<TMainMenu>(*this);
    CreatePages();
    CreateStatusBar();
    ConnectCommands();
    // Connecting only after every controller exists lets a controller reach any other feature
    // through the frame.
    database_->Connect();
    maps_->Connect();
    album_->Connect();
    photos_->Connect();
    positions_->Connect();
    geotag_->Connect();
    calibration_->Connect();
    generatedMaps_->Connect();
    index_->Connect();
    metadata_->Connect();
    update_->Connect();
    landmarks_->Connect();
    printout_->Connect();
    slideShows_->Connect();
    // Runs after all widgets exist, so every page and the menu get translated.
    TranslateComponent(*bf_, this);
    TranslateOnShow(*bf_, this);
    // Without a language nothing more is loaded.
    if (!created_) return;
    landmarks_->LoadSymbolRepository();
}

void TFrmMain::CreatePages() {
    cover_ = new QWidget(this);
    cover_->setObjectName("PageCover");
    // The label text is a translation key; TranslateComponent replaces it later.
    auto* notice = new QLabel("BF_MSG_NOINITIALDB", cover_);
    notice->setObjectName("LblNoDatabase");
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    auto* coverLayout = new QVBoxLayout(cover_);
    // Stretches of 1 above and 2 below put the notice a third of the way down.
    coverLayout->addStretch(1);
    coverLayout->addWidget(notice);
    coverLayout->addStretch(2);

    mainPages_ = new QTabWidget(this);
    mainPages_->setObjectName("PageControl");
    // Each feature makes its pages; the album's strip and the calibration
    // page go on the map page, so the map comes before both.
    database_ = std::make_unique<TDatabaseController>(*this);
    maps_ = std::make_unique<TMapController>(*this);
    album_ = std::make_unique<TAlbumController>(*this);
    photos_ = std::make_unique<TPhotoController>(*this);
    positions_ = std::make_unique<TPositionController>(*this);
    geotag_ = std::make_unique<TGeotagController>(*this);
    calibration_ = std::make_unique<TCalibrationController>(*this);
    generatedMaps_ = std::make_unique<TGeneratedMapController>(*this);
    index_ = std::make_unique<TIndexController>(*this);
    metadata_ = std::make_unique<TMetadataController>(*this);
    update_ = std::make_unique<TUpdateController>(*this);
    landmarks_ = std::make_unique<TLandmarkController>(*this);
    printout_ = std::make_unique<TPrintoutController>(*this);
    slideShows_ = std::make_unique<TSlideShowController>(*this);

    // Index 0 is the cover, shown while no database is open; ApplyDatabaseState switches between
    // it and the tabs.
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
    // Matches ShowProgress, which shows the bar only strictly between 0 and 100.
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
    // Set after Connect; it relies on the command table having a "MenExit" action.
    menu_->Action("MenExit")->setShortcut(QKeySequence::Quit);
    menu_->Connect("MenDatabaseWindow", [this] { database_->MenuDatabaseWindowClick(); });
    menu_->Connect("MenPhotoAlbumWindow", [this] { mainPages_->setCurrentWidget(&album_->Page()); });
    // The neighbouring photos are listed on the album page, under the photo.
    menu_->Connect("MenNeighboringPhotosWindow", [this] {
        mainPages_->setCurrentWidget(&album_->Page());
        database_->NeighbourList().setFocus();
    });
    menu_->Connect("MenOptions", [this] { MenOptionsClick(); });
    menu_->Connect("MenChangeWorkingDirectory",
                   [this] { Guarded(*prompt_, [&] { session_->ChangeWorkingDirectory(); }); });
    menu_->Connect("MenLanguage", [this] { MenLanguageClick(); });
    menu_->Connect("MenSwitchMode", [this] { MenuSwitchModeClick(); });
    menu_->Connect("MenHelpTopics", [this] { ShowHelpTopic(kMainHelpTopic); });
    menu_->Action("MenHelpTopics")->setShortcut(QKeySequence::HelpContents);
    menu_->Connect("MenAbout", [this] { MenAboutClick(); });
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs once, on the first showing, and never when creation failed.
    if (shown_ || !created_) return;
    shown_ = true;
    FormShow();
}

void TFrmMain::FormShow() {
    bool ok = false;
    // If Show raises, Guarded shows the error and ok stays false, so the window closes as well.
    Guarded(*prompt_, [&] { ok = session_->Show(); });
    InstallQtTranslations(bf_->LanguageCode());
    // Thumbnails and the index are loaded only when the session opened a database.
    if (geoDB1_.IsOpen()) album_->LoadThumbnails();
    if (geoDB1_.IsOpen()) index_->DatabaseOpened();
    ApplyDatabaseState();
    // Only after a successful start; otherwise viewRestored_ stays false and closing leaves the
    // stored settings alone.
    if (ok) RestoreViewSettings();
    UpdateCaption();
    ApplyUserMode();
    database_->Page().FitColumns();
    if (splash_ != nullptr) {
        splash_->close();
        splash_ = nullptr;
    }
    // Pops one level of override cursor if any is set.
    if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    // Without a working directory the program ends, and without the exit
    // question; closing from inside the show event would be too early.
    if (!ok) QTimer::singleShot(0, this, &QWidget::close);
}

void TFrmMain::RestoreViewSettings() {
    const TShellSettings settings(store_, homeDir_);
    maps_->MapDisplay() = RestoreMapDisplaySettings(settings);
    database_->Page().SetFilterIndex(settings.DataSelector());
    database_->Page().RefreshDatabaseView();
    // The stored row is clamped to the rows the refreshed view has; rows of 1 or below leave the
    // view's own selection.
    const int row = ClampSelectedRow(settings.SelectedDoc(), database_->Page().RowCount());
    if (row > 1) database_->Page().SelectRow(row);
    ShowSelectedPosition();
    maps_->ShowMapDisplay();
    // Zero or a negative count keeps the album page's default columns.
    if (const int columns = settings.CatalogueColumns(); columns > 0) album_->Page().SetColumns(columns);
    const std::string geometry = settings.MainWindowGeometry();
    // Stored as Base64 of saveGeometry, the form SaveViewSettings writes.
    if (!geometry.empty()) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    viewRestored_ = true;
}

void TFrmMain::SaveViewSettings() {
    // Settings that were never read back must not be replaced by presets.
    if (!viewRestored_) return;
    TShellSettings settings(store_, homeDir_);
    settings.SetCatalogueColumns(album_->Page().ColumnChoice());
    settings.SetMainWindowGeometry(saveGeometry().toBase64().toStdString());
}

void TFrmMain::ApplyDatabaseState() {
    const bool open = geoDB1_.IsOpen();
    // The cast gives both branches of the conditional one type.
    pages_->setCurrentWidget(open ? static_cast<QWidget*>(mainPages_) : cover_);
    // A closed database leaves no rows in the grid.
    if (!open) database_->Page().Clear();
    dbLabel_->setText(open ? Q(geoDB1_.DBName()) : QString());
    positionLabel_->setVisible(open);
    formatButton_->setVisible(open);
    menu_->Apply({session_->ExpertMode(), open});
}

void TFrmMain::ApplyUserMode() {
    const bool expert = session_->ExpertMode();
    menu_->Apply({expert, geoDB1_.IsOpen()});
    landmarks_->ApplyUserMode();
    // Beginner mode hides the database page, but never the only page there
    // is: an empty window would leave a beginner with nothing.
    mainPages_->setTabVisible(mainPages_->indexOf(&database_->Page()), expert || mainPages_->count() == 1);
    // Re-set on every mode and language change, because the caption depends on the current mode.
    if (QAction* mode = menu_->Action("MenSwitchMode"))
        mode->setText(Q(bf_->Translate(session_->SwitchModeCaption())));
}

void TFrmMain::UpdateCaption() {
    if (!geoDB1_.IsOpen()) {
        setWindowTitle("Velmora");
        return;
    }
    // Only the file name is shown: a DBName of "/data/trip" gives "Velmora [trip]".
    const std::string name = std::filesystem::path(geoDB1_.DBName()).filename().string();
    setWindowTitle(Q("Velmora [" + name + "]"));
}

void TFrmMain::ShowSelectedPosition() {
    // Without a database the entry is 0, which takes the clearing branch below.
    const int entry = geoDB1_.IsOpen() ? database_->Page().SelectedEntry() : 0;
    // Entries are numbered from 1 to NumEntries; anything else, such as no selection, clears the
    // label.
    if (entry < 1 || entry > geoDB1_.NumEntries()) {
        positionLabel_->clear();
        return;
    }
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    if (HasNoPosition(e)) {
        positionLabel_->setText(QStringLiteral("-"));
        return;
    }
    // The entry's LowLat and LowLong are shown in the current format and decimals, two spaces
    // apart.
    positionLabel_->setText(Q(LatToText(posFormat_.Format, posFormat_.Decimals, e.LowLat) +
                                                   "  " +
                                                   LongToText(posFormat_.Format, posFormat_.Decimals, e.LowLong)));
}

void TFrmMain::SBSwitchFormatClick() {
    // Moves to the next position format, then redraws the label in it.
    posFormat_.Cycle();
    ShowSelectedPosition();
}

void TFrmMain::ShowProgress(int percent) {
    progress_->setValue(percent);
    // The value is set even when the bar hides, so 100 ends with a hidden bar, and so does 0.
    progress_->setVisible(percent > 0 && percent < 100);
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // FormResize: the notice centres itself through its layout; the grid
    // follows the new width.
    if (database_ && shown_) database_->Page().FitColumns();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    bool quit = true;
    // The question's dialog is placed 50 pixels inside the window's corner; if CloseQuery raises,
    // quit stays true and the window still closes.
    if (!skipExitQuestion_) Guarded(*prompt_, [&] { quit = session_->CloseQuery(x() + 50, y() + 50); });
    if (!quit) {
        event->ignore();
        return;
    }
    // Guarded, so a failure to save the settings does not stop the window from closing.
    Guarded(*prompt_, [&] { SaveViewSettings(); });
    session_->Close();
    // After the session closed the database, the title falls back to "Velmora".
    UpdateCaption();
    event->accept();
}

void TFrmMain::CloseWithoutQuestion() {
    // The flag is never reset, so every later close also skips the question.
    skipExitQuestion_ = true;
    close();
}

TFrmMain::~TFrmMain() {
    // The help window refers to the translator, which goes before Qt deletes
    // the children; the pages call into the controllers, which go before
    // the children too.
    delete help_;
    // The controllers are members and are destroyed after this body; deleting the pages here means
    // no page outlives them and calls into a destroyed controller.
    delete pages_;
}

void TFrmMain::MenLanguageClick() {
    Guarded(*prompt_, [&] {
        // When no language is chosen, nothing is retranslated.
        if (!SelectLanguage(*bf_, homeDir_, *prompt_)) return;
        InstallQtTranslations(bf_->LanguageCode());
        TranslateComponent(*bf_, this);
        // The database page is retranslated on its own, apart from TranslateComponent.
        database_->Page().Retranslate();
        ApplyUserMode();
    });
}

void TFrmMain::MenuSwitchModeClick() {
    Guarded(*prompt_, [&] { session_->SwitchMode(); });
    // Applied even when SwitchMode raised, so the menus match whatever mode the session is in.
    ApplyUserMode();
}

void TFrmMain::MenOptionsClick() {
    TOptionsHooks hooks;
    // Runs only when the dialog is accepted: settings are saved, the flag names go into the
    // database, and the view is rebuilt around the same row.
    hooks.OnAccepted = [this] {
        SaveProgramSettings(store_, session_->Options());
        StoreFlagNamesInDatabase(geoDB1_, session_->Options().StateFlagNames);
        database_->RefreshKeepingSelection();
    };
    hooks.OnHelp = [this](const std::string& topic) { ShowHelpTopic(topic); };
    // The dialog edits the map display in place; each change is stored and then shown on the map
    // page.
    hooks.MapDisplay = &maps_->MapDisplay();
    hooks.OnMapDisplayChanged = [this] {
        Guarded(*prompt_, [&] {
            TShellSettings settings(store_, homeDir_);
            StoreGraticuleSettings(settings, maps_->MapDisplay());
        });
        maps_->ShowMapDisplay();
    };
    TFrmOptions dialog(*bf_, *prompt_, session_->Options(), std::move(hooks), this);
    Guarded(*prompt_, [&] { dialog.exec(); });
}

void TFrmMain::MenAboutClick() {
    // Shows the translated about text with the program version filled in, with an OK button only.
    ShowMessageBox(*prompt_, bf_->Translate("MSG_ABOUT", {ProgramVersion()}), mtInformation, {mbOK});
}

void TFrmMain::DatabaseOpened() {
    // The track data window is forgotten first, before the database controller and the views take
    // up the new database.
    geotag_->ForgetTrackDataWindow();
    database_->DatabaseOpened();
    // Guarded, so a failed time zone import does not stop the rest of the opening.
    Guarded(*prompt_, [&] { ImportTimeZoneMap(geoDB1_, homeDir_); });
    album_->LoadThumbnails();
    ApplyDatabaseState();
    UpdateCaption();
    database_->Page().RefreshDatabaseView();
    // A newly opened database starts with its first row selected.
    database_->Page().SelectRow(1);
    album_->Viewer().DatabaseOpened();
    database_->Page().FitColumns();
    ApplyUserMode();
    maps_->ShowTimeZoneMap();
    landmarks_->DatabaseOpened();
    index_->DatabaseOpened();
}

void TFrmMain::DatabaseClosed() {
    // Slide shows are stopped first, before the album and the database controller let go of the
    // database.
    slideShows_->DatabaseClosed();
    album_->DatabaseClosed();
    database_->DatabaseClosed();
    index_->DatabaseClosed();
    landmarks_->DatabaseClosed();
    ApplyDatabaseState();
    UpdateCaption();
    ApplyUserMode();
}

void TFrmMain::ShowStatusReport(const std::string& text) {
    // The report stays for 10000 milliseconds, that is 10 seconds.
    statusBar()->showMessage(Q(text), 10000);
}

void TFrmMain::ShowHelpTopic(const std::string& topic) {
    // A modal dialog blocks every window but its own children: help asked
    // for there must be one of them to be read and closed.
    QWidget* modal = QApplication::activeModalWidget();
    // Help asked for from a modal dialog goes to that dialog, unless the modal widget is the help
    // window itself.
    QWidget* owner = modal != nullptr && modal != help_ ? modal : this;
    if (help_ == nullptr) help_ = new TFrmHelp(*bf_, homeDir_, owner);
    // Passing the current window flags keeps help a separate window, because setParent without
    // flags resets them.
    if (help_->parentWidget() != owner) help_->setParent(owner, help_->windowFlags());
    help_->ShowTopic(topic);
}

}  // namespace velmora
