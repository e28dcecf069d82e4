// The main window's database commands: they run the administration commands
// and then bring the window's state and views up to date.
#include "DatabaseController.h"
#include "SlideShowController.h"
#include "QtText.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>

#include "AlbumController.h"
#include "DatabaseView.h"
#include "ExternalEdit.h"
#include "GeotagController.h"
#include "KVL_GeoDB.h"
#include "MainMenu.h"
#include "NeighbourList.h"
#include "PhotoPositions.h"
#include "PhotoController.h"
#include "ProgramSettings.h"
#include "ReopenList.h"
#include "RunProgramAndWait.h"
#include "StateFlags.h"
#include "StateManager.h"
#include "TDatabasePage.h"
#include "TFrmEditStateFlags.h"
#include "TFrmExportPositions.h"
#include "TFrmMain.h"
#include "TFrmStateManager.h"
#include "TNeighbourList.h"
#include "TPhotoAlbumPage.h"
#include "TranslateComponent.h"

namespace velmora {

// Builds the database page and adds it as a tab; the page gets a lambda that builds a fresh
// TViewContext on each call, reading the options then, so later option changes reach the page.
TDatabaseController::TDatabaseController(TFrmMain& main) : TFeatureController(main) {
    dbPage_ = new TDatabasePage(bf_, geoDB1_, [this] {
        TViewContext context;
        context.Translate = [this](std::string_view key) { return bf_.Translate(key); };
        context.FlagDisplayMode = session_.Options().FlagDisplayMode;
        context.FlagNames = session_.Options().StateFlagNames;
        context.DefAuthor = session_.Options().DefAuthor;
        return context;
    });
    main.Pages().addTab(dbPage_, "BF_Database");
    // The chosen filter index is kept in the shell settings; SelectRow stores 0 there the same way
    // when it drops the filter.
    dbPage_->OnFilterChosen = [this](int index) {
        Guarded([&] { TShellSettings(store_, homeDir_).SetDataSelector(index); });
    };
}

// neighbours_ and gridMenu_ are created only here, through ConnectDatabaseView and CreateGridMenu,
// so DatabaseClosed, FillNeighbourList and PrepareGridMenu need this to have run.
void TDatabaseController::Connect() {
    menu_.Connect("MenNewDatabase", [this] { MenNewDatabaseClick(); });
    menu_.Connect("MenOpenDB", [this] { SBOpenDBClick(); });
    menu_.Connect("MenCloseDB", [this] { MenCloseDBClick(); });
    menu_.Connect("MenDBSaveAs", [this] { MenDBSaveAsClick(); });
    menu_.Connect("MenDeleteDB", [this] { MenDeleteDBClick(); });
    menu_.Connect("MenCleanupDB", [this] { MenCleanupDBClick(); });
    menu_.Connect("MenExportDB", [this] { MenExportDBClick(); });
    menu_.Action("MenOpenDB")->setShortcut(QKeySequence::Open);
    menu_.Connect("MenPhotosFromOtherDB", [this] { BFFromOtherDatabase2Click(); });
    menu_.Connect("MenDeleteData", [this] { MenDeleteDataClick(); });
    menu_.Connect("MenExportData", [this] { ExportDataClick(); });
    menu_.Connect("MenStateManager", [this] { MenStateManagerClick(); });
    menu_.MarkBuilt("MenReopen");
    menu_.Connect("MenUnsortDatabase", [this] { MenUnsortDatabaseClick(); });
    CreateGridMenu();
    ConnectDatabaseView();
    // Filled now and after every open as well: an empty submenu never shows,
    // so it would never ask to be filled.
    if (auto* reopen = window_->findChild<QMenu*>("MenReopen"))
        connect(reopen, &QMenu::aboutToShow, this, &TDatabaseController::BFReopen1Click);
    BFReopen1Click();
}

// Rebuilds the reopen submenu from the stored list each time; clear drops the old actions first so
// entries never pile up, and each action captures its own file path by value.
void TDatabaseController::BFReopen1Click() {
    auto* reopen = window_->findChild<QMenu*>("MenReopen");
    if (reopen == nullptr) return;
    reopen->clear();
    std::vector<std::string> files;
    // If reading fails the list stays empty and the submenu is left empty.
    Guarded([&] { files = ReadReopenList(store_); });
    for (const std::string& file : files) {
        QAction* item = reopen->addAction(Q(file));
        connect(item, &QAction::triggered, this, [this, file] { MenReopenClick(file); });
    }
}

// Only a created database moves the window to the opened state and offers to start a photo import
// at once.
void TDatabaseController::MenNewDatabaseClick() {
    bool created = false;
    Guarded([&] { created = admin_.NewDatabase(); });
    if (!created) return;
    main_.DatabaseOpened();
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_IMPORTFOTOSNOW"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        main_.Photos().PhotoImpFilesClick();
}

void TDatabaseController::SBOpenDBClick() {
    if (session_.ExpertMode()) MenuDatabaseWindowClick();
    bool opened = false;
    Guarded([&] {
        opened = admin_.OpenDatabase();
    });
    if (opened) main_.DatabaseOpened();
}

void TDatabaseController::MenReopenClick(const std::string& file) {
    bool opened = false;
    Guarded([&] { opened = admin_.OpenFile(file); });
    if (opened) main_.DatabaseOpened();
}

void TDatabaseController::MenCloseDBClick() {
    Guarded([&] { admin_.CloseDatabase(); });
    main_.DatabaseClosed();
}

void TDatabaseController::MenDBSaveAsClick() {
    Guarded([&] { admin_.SaveAs(); });
}

void TDatabaseController::MenDeleteDBClick() {
    if (session_.ExpertMode()) MenuDatabaseWindowClick();
    Guarded([&] { admin_.DeleteDatabase(); });
}

void TDatabaseController::MenCleanupDBClick() {
    bool cleaned = false;
    Guarded([&] {
        if (session_.ExpertMode()) MenuDatabaseWindowClick();
        cleaned = admin_.CleanUp();
    });
    // The view is refreshed only when CleanUp reports a change.
    if (cleaned) dbPage_->RefreshDatabaseView();
}

void TDatabaseController::MenExportDBClick() {
    Guarded([&] { admin_.DiagnosticExport(); });
}

void TDatabaseController::PopmenRenameDatabaseEntry1Click() {
    const int entry = dbPage_->SelectedEntry();
    bool renamed = false;
    Guarded([&] { renamed = admin_.RenameEntry(entry); });
    // When RenameEntry returns false the view is left as it is; otherwise it is rebuilt on the
    // same row.
    if (!renamed) return;
    RefreshKeepingSelection();
}

namespace {

// One grid menu item: the action's object name, the caption passed to addAction and the command
// that GridCommandEnabled tests.
struct TGridItem {
    const char* Name;
    const char* Caption;
    TGridCommand Command;
};
// In menu order; the commands whose windows are not built yet stay hidden.
constexpr TGridItem kGridItems[] = {
    {"PopmenEditMetaData1", "BF_Edit Meta Data", gcEditMetaData},
    {"PopmenSetStateFlags1", "BF_Set State Flags", gcSetStateFlags},
    {"PopmenRenameDatabaseEntry1", "BF_Rename Database Entry...", gcRename},
    {"MenEditDatabaseEntry1", "BF_Edit Database Entry", gcEditEntry},
    {"UpdateDocument1", "BF_Update Database Entry", gcUpdateEntry},
    {"PopmenLoadMap1", "BF_Load and Display Map", gcLoadMap},
    {"PopmenDisplayOnMap1", "BF_Display Data on Map", gcDisplayOnMap},
    {"DeleteSelectedEntries1", "BF_Delete Selected Entries", gcDeleteSelected},
};

}  // namespace

// Adds every item of kGridItems hidden, with a separator before the delete command; only the four
// items connected below are shown, and their names must match the table, since findChild looks
// them up by name.
void TDatabaseController::CreateGridMenu() {
    gridMenu_ = new QMenu(window_);
    gridMenu_->setObjectName("PopMenDatabase");
    for (const TGridItem& item : kGridItems) {
        if (item.Command == gcDeleteSelected) gridMenu_->addSeparator();
        QAction* action = gridMenu_->addAction(item.Caption);
        action->setObjectName(item.Name);
        action->setVisible(false);
    }
    const auto connectItem = [this](const char* name, void (TDatabaseController::*handler)()) {
        auto* action = gridMenu_->findChild<QAction*>(name);
        action->setVisible(true);
        connect(action, &QAction::triggered, this, handler);
    };
    connectItem("PopmenRenameDatabaseEntry1", &TDatabaseController::PopmenRenameDatabaseEntry1Click);
    connectItem("DeleteSelectedEntries1", &TDatabaseController::DeleteSelectedEntries1Click);
    connectItem("PopmenSetStateFlags1", &TDatabaseController::PopmenSetStateFlags1Click);
    connectItem("MenEditDatabaseEntry1", &TDatabaseController::MenEditDatabaseEntry1Click);
    dbPage_->OnContextMenu = [this](const QPoint& at) {
        PrepareGridMenu();
        gridMenu_->popup(at);
    };
}

// Like the connectItem lambda in CreateGridMenu, but it takes any callable, so a handler that is
// not a member function can be attached; it also makes the item visible.
void TDatabaseController::ConnectGridItem(const char* name, std::function<void()> handler) {
    auto* action = gridMenu_->findChild<QAction*>(name);
    action->setVisible(true);
    connect(action, &QAction::triggered, this, std::move(handler));
}

// An item is enabled only for an in-range BLOB entry whose tag GridCommandEnabled accepts; with no
// selection, entry 0, every item ends disabled.
void TDatabaseController::PrepareGridMenu() {
    const int entry = dbPage_->SelectedEntry();
    const bool blob = entry > 0 && entry <= geoDB1_.NumEntries() && geoDB1_.GetEntry(entry).ItemType == itBLOB;
    const int32_t tag = blob ? geoDB1_.GetEntry(entry).Tag : -1;
    for (const TGridItem& item : kGridItems)
        if (auto* action = gridMenu_->findChild<QAction*>(item.Name))
            action->setEnabled(blob && GridCommandEnabled(item.Command, tag));
    // For a BLOB, editMode_ becomes EditorKindOf of its tag and the old mode; otherwise it keeps
    // its old value, which the edit check below then uses.
    if (blob) editMode_ = EditorKindOf(tag, static_cast<TEditorKind>(editMode_));
    // The edit command is further limited to the editor kinds that MenEditDatabaseEntry1Click
    // handles.
    const bool editable = editMode_ == ekImageEditor || editMode_ == ekTextEditor || editMode_ == ekSlideShowEditor;
    if (auto* edit = gridMenu_->findChild<QAction*>("MenEditDatabaseEntry1"))
        edit->setEnabled(edit->isEnabled() && editable);
}

void TDatabaseController::RefreshKeepingSelection() {
    RefreshKeepingRow(dbPage_->SelectedRow());
}

// Row is clamped into 1..RowCount: row 0 becomes 1, and row 12 in a view of 10 rows becomes 10;
// with no rows the result is 0.
void TDatabaseController::RefreshKeepingRow(int row) {
    // Entry numbers may have moved: the row's entry is made current anew.
    currentEntry_ = 0;
    dbPage_->RefreshDatabaseView();
    dbPage_->SelectRow(std::min(std::max(row, 1), dbPage_->RowCount()));
}

void TDatabaseController::DeleteSelectedEntries1Click() {
    // Entries and row are read before the deletion changes the view, so the selection then stays
    // at the same row position.
    const std::vector<int> entries = dbPage_->SelectedEntries();
    const int row = dbPage_->SelectedRow();
    Guarded([&] { admin_.DeleteEntries(entries); });
    main_.Album().AfterPhotosChanged();
    RefreshKeepingRow(row);
}

void TDatabaseController::BFFromOtherDatabase2Click() {
    if (session_.ExpertMode()) MenuDatabaseWindowClick();
    int copied = 0;
    Guarded([&] { copied = admin_.PhotosFromOtherDatabase(); });
    main_.Album().AfterPhotosChanged();
    // The album is always updated, but the view is rebuilt only when at least one photo was
    // copied.
    if (copied > 0) RefreshKeepingSelection();
}

void TDatabaseController::MenDeleteDataClick() {
    const int row = dbPage_->SelectedRow();
    int deleted = 0;
    Guarded([&] { deleted = admin_.DeleteDocuments(); });
    main_.Album().AfterPhotosChanged();
    if (deleted > 0) RefreshKeepingRow(row);
}

void TDatabaseController::ExportDataClick() {
    // The export calls this back to ask for position options; the dialog opens with the previous
    // choice, and nullopt is returned when it is not accepted.
    const auto askPositions = [this](TPositionExport last) -> std::optional<TPositionExport> {
        TFrmExportPositions dialog(bf_, last, window_);
        dialog.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.Choice();
    };
    Guarded([&] { admin_.ExportDocuments(askPositions); });
}

void TDatabaseController::PopmenSetStateFlags1Click() {
    if (EditEntryStateFlags(dbPage_->SelectedEntry())) RefreshKeepingSelection();
}

// Edits a copy of the entry's flags; WriteEntryStateFlags runs only when EditStateFlags returns
// true, because && stops at false; entries outside 1..NumEntries return false at once.
bool TDatabaseController::EditEntryStateFlags(int entry) {
    if (entry < 1 || entry > geoDB1_.NumEntries()) return false;
    TProgramOptions& options = session_.Options();
    uint32_t flags = geoDB1_.GetEntry(entry).StateFlags;
    TEditStateFlagsHooks hooks;
    // A renamed flag is saved to the program settings and the database at once, whether or not the
    // entry's flags are written later.
    hooks.OnFlagRenamed = [this, &options](int, const std::string&) {
        Guarded([&] {
            SaveProgramSettings(store_, options);
            StoreFlagNamesInDatabase(geoDB1_, options.StateFlagNames);
        });
    };
    bool changed = false;
    Guarded([&] {
        changed = EditStateFlags(bf_, options, flags, geoDB1_.GetEntry(entry).Name, hooks, window_) &&
                  WriteEntryStateFlags(geoDB1_, entry, flags);
    });
    return changed;
}

void TDatabaseController::MenStateManagerClick() {
    // The state manager is built once, parented to the main window, and its hooks are fixed then;
    // later calls reuse it.
    if (stateManager_ == nullptr) {
        TStateManagerHooks hooks;
        hooks.OnSaved = [this] { RefreshKeepingSelection(); };
        hooks.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
        stateManager_ = new TFrmStateManager(bf_, prompt_, geoDB1_, session_.Options(), hooks, window_);
    }
    Guarded([&] { stateManager_->exec(); });
}

void TDatabaseController::DatabaseOpened() {
    // Reset so the first selection in the new database loads its preview, even if its number
    // equals the old current entry.
    currentEntry_ = 0;
    dbPage_->Clear();
    // Rebuilt so the reopen submenu shows the list as it is after this open.
    BFReopen1Click();
}

void TDatabaseController::DatabaseClosed() {
    currentEntry_ = 0;
    neighbours_->setRowCount(0);
}

// ---- the database view: current entry, history, neighbouring photos

void TDatabaseController::ConnectDatabaseView() {
    neighbours_ = new TNeighbourList;
    main_.Album().Page().SetNeighbourList(neighbours_);
    // "BF_" headers follow a change of language like the rest of the page.
    neighbours_->setHorizontalHeaderLabels({QString(), "BF_Photo", "BF_Distance (km)"});
    // A single click makes the photo current without refilling the list; a double click also
    // refills it around that photo.
    neighbours_->OnPhotoClicked = [this](int entry) { MakeEntryCurrent(entry, true, false); };
    neighbours_->OnPhotoDoubleClicked = [this](int entry) {
        MakeEntryCurrent(entry, true, false);
        FillNeighbourList(entry);
    };
    dbPage_->SetWorkDir([this] { return session_.WorkDir(); });
    dbPage_->OnEntrySelected = [this](int entry) { SelectEntry(entry, false); };
    dbPage_->OnHistoryChosen = [this](int32_t itemId) {
        // A line whose entry has gone selects nothing.
        const int entry = geoDB1_.IsOpen() ? geoDB1_.FindItemId(itemId) : 0;
        if (entry > 0) SelectEntry(entry, true);
    };
    dbPage_->OnSearchError = [this](const std::string& message) {
        ShowMessageBox(prompt_, message, mtError, {mbOK});
    };
}

void TDatabaseController::SelectEntry(int entry, bool scroll) {
    MakeEntryCurrent(entry, scroll, true);
}

void TDatabaseController::MakeEntryCurrent(int entry, bool scroll, bool neighbours) {
    // selecting_ makes a nested call return at once; entries outside 1..NumEntries and a closed
    // database are ignored.
    if (selecting_ || !geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return;
    selecting_ = true;
    Guarded([&] { TShellSettings(store_, homeDir_).SetSelectedDoc(entry); });
    // Only a change of entry loads the preview, neighbours and album photo, under a wait cursor
    // and progress bar; the same entry only has its row shown again.
    if (entry != currentEntry_) {
        main_.ProgressBar().setValue(0);
        main_.ProgressBar().show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Guarded([&] {
            dbPage_->ShowEntryPreview(entry, false);
            SelectRow(entry, scroll);
            if (neighbours) FillNeighbourList(entry);
            // Set after the preview and row steps in the same guarded block, so a step that throws
            // before it leaves the old value.
            currentEntry_ = entry;
            main_.Album().AlbumShowPhoto(entry);
        });
        // Hidden and restored outside the guarded block, so they end however the block returns.
        main_.ProgressBar().hide();
        QApplication::restoreOverrideCursor();
    } else {
        SelectRow(entry, scroll);
    }
    main_.ShowSelectedPosition();
    selecting_ = false;
}

void TDatabaseController::SelectRow(int entry, bool scroll) {
    // A row of 0 means the entry is not in the current view; the filter is then reset to 0 in page
    // and settings, and the view is rebuilt before the row is looked up again.
    int row = dbPage_->RowOfEntry(entry);
    if (row == 0) {
        dbPage_->SetFilterIndex(0);
        Guarded([&] { TShellSettings(store_, homeDir_).SetDataSelector(0); });
        dbPage_->RefreshDatabaseView();
        row = dbPage_->RowOfEntry(entry);
    }
    dbPage_->ShowRow(row, scroll);
}

// Only photo BLOBs get a neighbour list; a photo with no position gets an explanation instead of
// rows, and other entries leave the list untouched.
void TDatabaseController::FillNeighbourList(int entry) {
    if (entry < 1 || entry > geoDB1_.NumEntries()) return;
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    if (e.ItemType != itBLOB || e.Tag != btPhoto) return;
    if (HasNoPosition(e))
        neighbours_->ShowExplanation(Q(bf_.Translate("MSG_NO_POSITION_NO_NEIGHBOURS")));
    else
        neighbours_->SetRows(NeighbourRows(geoDB1_, entry));
}

void TDatabaseController::MenuDatabaseWindowClick() {
    main_.Pages().setCurrentWidget(dbPage_);
}

void TDatabaseController::MenUnsortDatabaseClick() {
    dbPage_->Unsort();
}

// ---- editing a payload in an outside program

void TDatabaseController::MenEditDatabaseEntry1Click() {
    // Slide-show kinds go to the slide show controller only for btSlideShow entries; any kind
    // other than image or text editor stops here.
    const int entry = dbPage_->SelectedEntry();
    if (entry < 1 || entry > geoDB1_.NumEntries() || geoDB1_.GetEntry(entry).ItemType != itBLOB) return;
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    const TEditorKind kind = EditorKindOf(e.Tag, static_cast<TEditorKind>(editMode_));
    if (kind == ekSlideShowEditor) {
        if (e.Tag == btSlideShow) main_.SlideShows().EditEntry(entry);
        return;
    }
    if (kind != ekImageEditor && kind != ekTextEditor) return;
    const TProgramOptions& options = session_.Options();
    // The image or text editor program and its parameters are picked from the options by kind; an
    // empty path and a path that does not exist each get their own error.
    const std::string& editor = kind == ekImageEditor ? options.ImgEditor : options.TxtEditor;
    const std::string& params = kind == ekImageEditor ? options.ImgEdParams : options.TxtEdParams;
    if (editor.empty()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NO_EXT_EDITOR"), mtError, {mbOK});
        return;
    }
    if (!std::filesystem::exists(editor)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_WRONG_EXT_EDITOR", {editor}), mtError, {mbOK});
        return;
    }
    // The payload file lives in the work directory, named by ExternalEditFileName from the entry's
    // name.
    const std::string file = (std::filesystem::path(session_.WorkDir()) / ExternalEditFileName(e.Name)).string();
    const int row = dbPage_->SelectedRow();
    bool stored = false;
    Guarded([&] {
        const QString waiting = Q(bf_.Translate("MSG_WAITING_FOR_EDITOR", {file}));
        // EditPayloadExternally runs the editor through RunProgramAndWait, which gets the waiting
        // message; nothing after this block runs unless it returns true.
        stored = EditPayloadExternally(geoDB1_, entry, file, editor, params,
                                       [&](const std::string& program, const std::vector<std::string>& args) {
                                           RunProgramAndWait(program, args, waiting, bf_, window_);
                                       });
    });
    if (!stored) return;
    // For photos, PhotosChanged is raised and the album updated before the view is rebuilt on the
    // saved row.
    if (e.Tag == btPhoto) {
        admin_.PhotosChanged = true;
        main_.Album().AfterPhotosChanged();
    }
    RefreshKeepingRow(row);
}

}  // namespace velmora
