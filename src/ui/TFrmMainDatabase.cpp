// The main window's database commands: they run the administration commands
// and then bring the window's state and views up to date.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <QTabWidget>
#include <algorithm>
#include <exception>

#include "DatabaseView.h"
#include "KVL_GeoDB.h"
#include "LayoutUpgrade.h"
#include "MainMenu.h"
#include "ReopenList.h"
#include "ProgramSettings.h"
#include "StateFlags.h"
#include "StateManager.h"
#include "TDatabasePage.h"
#include "TFrmEditStateFlags.h"
#include "TFrmStateManager.h"
#include "StoredMaps.h"
#include "TFrmMain.h"
#include "NeighbourList.h"
#include "TNeighbourList.h"
#include "TPhotoAlbumPage.h"
#include "TEntryPreview.h"
#include "TranslateComponent.h"
#include "ExternalEdit.h"
#include "OleDate.h"

namespace velmora {

// Runs the database administration commands inside Guarded, so anything they raise is shown as an
// error message, and then brings the window up to date: DatabaseOpened after an open or create,
// DatabaseClosed after a close, and AfterPhotosChanged plus RefreshKeepingRow after commands that
// change entries. MakeEntryCurrent is the path by which the database page, the history and the
// neighbour list make an entry current, and the selecting_ flag keeps it from re-entering itself.
// SelectRow switches to the "All Data" filter when the current filter hides the entry. The grid's
// context menu is built once from kGridItems and its items are enabled again for the selected
// entry each time it opens. An entry's payload is edited by writing it to a file in the work
// directory, waiting for the outside editor to end, and storing the file back when its
// modification time changed.
void TFrmMain::ConnectDatabaseCommands() {
    menu_->Connect("MenNewDatabase", [this] { MenNewDatabaseClick(); });
    menu_->Connect("MenOpenDB", [this] { SBOpenDBClick(); });
    menu_->Connect("MenCloseDB", [this] { MenCloseDBClick(); });
    menu_->Connect("MenDBSaveAs", [this] { MenDBSaveAsClick(); });
    menu_->Connect("MenDeleteDB", [this] { MenDeleteDBClick(); });
    menu_->Connect("MenCleanupDB", [this] { MenCleanupDBClick(); });
    menu_->Connect("MenExportDB", [this] { MenExportDBClick(); });
    menu_->Action("MenOpenDB")->setShortcut(QKeySequence::Open);
    menu_->Connect("MenPhotosFromOtherDB", [this] { BFFromOtherDatabase2Click(); });
    menu_->Connect("MenDeleteData", [this] { MenDeleteDataClick(); });
    menu_->Connect("MenExportData", [this] { ExportDataClick(); });
    menu_->Connect("MenStateManager", [this] { MenStateManagerClick(); });
    menu_->MarkBuilt("MenReopen");
    menu_->Connect("MenUnsortDatabase", [this] { MenUnsortDatabaseClick(); });
    CreateGridMenu();
    ConnectDatabaseView();
    // The reopen submenu is refilled each time it is about to show, so it lists the reopen list as
    // stored at that moment; without a child menu named MenReopen no refill is connected.
    if (auto* reopen = findChild<QMenu*>("MenReopen"))
        connect(reopen, &QMenu::aboutToShow, this, &TFrmMain::BFReopen1Click);
}

void TFrmMain::BFReopen1Click() {
    auto* reopen = findChild<QMenu*>("MenReopen");
    if (reopen == nullptr) return;
    reopen->clear();
    std::vector<std::string> files;
    // When reading the list raises, the error is shown and the menu stays empty.
    Guarded([&] { files = ReadReopenList(store_); });
    for (const std::string& file : files) {
        QAction* item = reopen->addAction(QString::fromStdString(file));
        // The file name is captured by value, so each action still holds its name after `files`
        // has gone.
        connect(item, &QAction::triggered, this, [this, file] { MenReopenClick(file); });
    }
}

void TFrmMain::MenNewDatabaseClick() {
    bool created = false;
    Guarded([&] { created = admin_->NewDatabase(); });
    // Nothing is updated when NewDatabase returned false or raised; the photo import is offered
    // only for a database that was actually created.
    if (!created) return;
    DatabaseOpened();
    if (ShowMessageBox(*prompt_, bf_->Translate("MSG_IMPORTFOTOSNOW"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        PhotoImpFilesClick();
}

void TFrmMain::SBOpenDBClick() {
    if (session_->ExpertMode()) MenuDatabaseWindowClick();
    bool opened = false;
    Guarded([&] {
        opened = admin_->OpenDatabase();
    });
    if (opened) DatabaseOpened();
}

void TFrmMain::MenReopenClick(const std::string& file) {
    bool opened = false;
    Guarded([&] { opened = admin_->OpenFile(file); });
    if (opened) DatabaseOpened();
}

void TFrmMain::MenCloseDBClick() {
    Guarded([&] { admin_->CloseDatabase(); });
    // DatabaseClosed runs even when CloseDatabase raised, so the window drops its thumbnails and
    // current entry either way.
    DatabaseClosed();
}

void TFrmMain::MenDBSaveAsClick() {
    Guarded([&] { admin_->SaveAs(); });
}

void TFrmMain::MenDeleteDBClick() {
    if (session_->ExpertMode()) MenuDatabaseWindowClick();
    Guarded([&] { admin_->DeleteDatabase(); });
}

void TFrmMain::MenCleanupDBClick() {
    bool cleaned = false;
    Guarded([&] {
        // Unlike the open and delete commands, the expert-mode step runs inside Guarded here, so
        // if it raises, the error is shown and CleanUp is skipped.
        if (session_->ExpertMode()) MenuDatabaseWindowClick();
        cleaned = admin_->CleanUp();
    });
    if (cleaned) dbPage_->RefreshDatabaseView();
}

void TFrmMain::MenExportDBClick() {
    Guarded([&] { admin_->DiagnosticExport(); });
}

void TFrmMain::PopmenRenameDatabaseEntry1Click() {
    // Both the entry and the row are read before the rename, and the row is selected again once
    // the view has been rebuilt.
    const int entry = dbPage_->SelectedEntry();
    bool renamed = false;
    Guarded([&] { renamed = admin_->RenameEntry(entry); });
    if (!renamed) return;
    RefreshKeepingRow(dbPage_->SelectedRow());
}

namespace {

// Name is the action's object name, which findChild uses; Caption is the text the action shows;
// Command is what GridCommandEnabled is asked about.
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

// All items start hidden, with a separator in front of the delete item; only the four items given
// a handler below become visible.
void TFrmMain::CreateGridMenu() {
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName("PopMenDatabase");
    for (const TGridItem& item : kGridItems) {
        if (item.Command == gcDeleteSelected) gridMenu_->addSeparator();
        QAction* action = gridMenu_->addAction(item.Caption);
        action->setObjectName(item.Name);
        action->setVisible(false);
    }
    const auto connectItem = [this](const char* name, void (TFrmMain::*handler)()) {
        auto* action = gridMenu_->findChild<QAction*>(name);
        action->setVisible(true);
        connect(action, &QAction::triggered, this, handler);
    };
    connectItem("PopmenRenameDatabaseEntry1", &TFrmMain::PopmenRenameDatabaseEntry1Click);
    connectItem("DeleteSelectedEntries1", &TFrmMain::DeleteSelectedEntries1Click);
    connectItem("PopmenSetStateFlags1", &TFrmMain::PopmenSetStateFlags1Click);
    connectItem("MenEditDatabaseEntry1", &TFrmMain::MenEditDatabaseEntry1Click);
    // Each opening runs PrepareGridMenu first, so the enabled states match the entry selected at
    // that moment.
    dbPage_->OnContextMenu = [this](const QPoint& at) {
        PrepareGridMenu();
        gridMenu_->popup(at);
    };
}

void TFrmMain::PrepareGridMenu() {
    const int entry = dbPage_->SelectedEntry();
    // An entry outside 1..NumEntries or one that is not a BLOB gives tag -1 and disables every
    // item.
    const bool blob = entry > 0 && entry <= geoDB1_.NumEntries() && geoDB1_.GetEntry(entry).ItemType == itBLOB;
    const int32_t tag = blob ? geoDB1_.GetEntry(entry).Tag : -1;
    for (const TGridItem& item : kGridItems)
        if (auto* action = gridMenu_->findChild<QAction*>(item.Name))
            action->setEnabled(blob && GridCommandEnabled(item.Command, tag));
    // editMode_ changes only for BLOB entries; for any other selection it keeps the kind found
    // last, which also feeds EditorKindOf as its fallback.
    if (blob) editMode_ = EditorKindOf(tag, static_cast<TEditorKind>(editMode_));
    // The slide-show editor does not exist yet.
    const bool editable = editMode_ == ekImageEditor || editMode_ == ekTextEditor;
    // The edit command stays enabled only when GridCommandEnabled allowed it and the kind is the
    // image or the text editor.
    if (auto* edit = gridMenu_->findChild<QAction*>("MenEditDatabaseEntry1"))
        edit->setEnabled(edit->isEnabled() && editable);
}

void TFrmMain::RefreshKeepingRow(int row) {
    // Entry numbers may have moved: the row's entry is made current anew.
    currentEntry_ = 0;
    dbPage_->RefreshDatabaseView();
    // The row is clamped to 1..RowCount: row 0 gives 1, and row 12 in a 10-row view gives 10; an
    // empty view gives min(1, 0) = 0.
    dbPage_->SelectRow(std::min(std::max(row, 1), dbPage_->RowCount()));
}

void TFrmMain::DeleteSelectedEntries1Click() {
    // The selection is read before the delete, which changes the rows and entry numbers.
    const std::vector<int> entries = dbPage_->SelectedEntries();
    const int row = dbPage_->SelectedRow();
    Guarded([&] { admin_->DeleteEntries(entries); });
    // This runs even when the command raised; the admin's PhotosChanged flag decides whether
    // thumbnails are refreshed.
    AfterPhotosChanged();
    RefreshKeepingRow(row);
}

void TFrmMain::BFFromOtherDatabase2Click() {
    if (session_->ExpertMode()) MenuDatabaseWindowClick();
    int copied = 0;
    Guarded([&] { copied = admin_->PhotosFromOtherDatabase(); });
    AfterPhotosChanged();
    if (copied > 0) RefreshKeepingRow(dbPage_->SelectedRow());
}

void TFrmMain::MenDeleteDataClick() {
    const int row = dbPage_->SelectedRow();
    int deleted = 0;
    Guarded([&] { deleted = admin_->DeleteDocuments(); });
    AfterPhotosChanged();
    if (deleted > 0) RefreshKeepingRow(row);
}

void TFrmMain::ExportDataClick() {
    Guarded([&] { admin_->ExportDocuments(); });
}

void TFrmMain::PopmenSetStateFlags1Click() {
    const int entry = dbPage_->SelectedEntry();
    // The flags are copied from the entry and written back only when the dialog reports a change.
    if (entry < 1 || entry > geoDB1_.NumEntries()) return;
    TProgramOptions& options = session_->Options();
    uint32_t flags = geoDB1_.GetEntry(entry).StateFlags;
    TEditStateFlagsHooks hooks;
    // Every rename of a flag saves the program settings and the database's flag names at once,
    // whatever the dialog returns later; when saving the settings raises, the names are not stored
    // in the database.
    hooks.OnFlagRenamed = [this, &options](int, const std::string&) {
        Guarded([&] {
            SaveProgramSettings(store_, options);
            StoreFlagNamesInDatabase(geoDB1_, options.StateFlagNames);
        });
    };
    bool changed = false;
    Guarded([&] {
        // Thanks to &&, the flags are written only when the dialog returned true, and `changed`
        // holds only when the write succeeded too.
        changed = EditStateFlags(*bf_, options, flags, geoDB1_.GetEntry(entry).Name, hooks, this) &&
                  WriteEntryStateFlags(geoDB1_, entry, flags);
    });
    if (changed) RefreshKeepingRow(dbPage_->SelectedRow());
}

void TFrmMain::MenStateManagerClick() {
    // The window is created on first use with this window as parent and then reused, so its hooks
    // are the ones captured at that first call.
    if (stateManager_ == nullptr) {
        TStateManagerHooks hooks;
        hooks.OnSaved = [this] { RefreshKeepingRow(dbPage_->SelectedRow()); };
        hooks.OnHelp = [this](const std::string& topic) { ShowHelpTopic(topic); };
        stateManager_ = new TFrmStateManager(*bf_, *prompt_, geoDB1_, session_->Options(), hooks, this);
    }
    Guarded([&] { stateManager_->exec(); });
}

void TFrmMain::DatabaseOpened() {
    // The track-data window goes first, so its lists do not carry over to the new database.
    ForgetTrackDataWindow();
    currentEntry_ = 0;
    dbPage_->Clear();
    // The time-zone map import and the thumbnail-index load are guarded one by one, so a failure
    // in one does not skip the other or the rest of the steps.
    Guarded([&] { ImportTimeZoneMap(geoDB1_, homeDir_); });
    Guarded([&] { thumbs_ = LoadThumbnailIndex(geoDB1_); });
    // Thumbnails are refreshed before the view is rebuilt and row 1 is selected; the time-zone map
    // comes last.
    RefreshPhotoThumbnails();
    ApplyDatabaseState();
    UpdateCaption();
    dbPage_->RefreshDatabaseView();
    dbPage_->SelectRow(1);
    dbPage_->FitColumns();
    ApplyUserMode();
    ShowTimeZoneMap();
}

void TFrmMain::AfterPhotosChanged() {
    if (!admin_->PhotosChanged) return;
    // The flag is cleared before the refresh, so each change is handled once.
    admin_->PhotosChanged = false;
    RefreshPhotoThumbnails();
}

void TFrmMain::DatabaseClosed() {
    thumbs_.clear();
    ThumbnailsChanged();
    currentEntry_ = 0;
    // neighbours_ comes from ConnectDatabaseView, which must have run before a close.
    neighbours_->setRowCount(0);
    ApplyDatabaseState();
    UpdateCaption();
    ApplyUserMode();
}

// ---- the database view: current entry, history, neighbouring photos

void TFrmMain::ConnectDatabaseView() {
    // The list is created without a parent and handed to the album page, which shows it.
    neighbours_ = new TNeighbourList;
    albumPage_->SetNeighbourList(neighbours_);
    neighbours_->setHorizontalHeaderLabels({QString(), QString::fromStdString(bf_->Translate(Tr("Photo"))),
                                            QString::fromStdString(bf_->Translate(Tr("Distance (km)")))});
    // A single click makes the photo current but keeps the list around the photo it was built for;
    // a double click rebuilds it around the clicked photo.
    neighbours_->OnPhotoClicked = [this](int entry) { MakeEntryCurrent(entry, true, false); };
    neighbours_->OnPhotoDoubleClicked = [this](int entry) {
        MakeEntryCurrent(entry, true, false);
        FillNeighbourList(entry);
    };
    dbPage_->SetWorkDir([this] { return session_->WorkDir(); });
    dbPage_->OnEntrySelected = [this](int entry) { SelectEntry(entry, false); };
    dbPage_->OnHistoryChosen = [this](int32_t itemId) {
        // A line whose entry has gone selects nothing.
        const int entry = geoDB1_.IsOpen() ? geoDB1_.FindItemId(itemId) : 0;
        if (entry > 0) SelectEntry(entry, true);
    };
    dbPage_->OnSearchError = [this](const std::string& message) {
        ShowMessageBox(*prompt_, message, mtError, {mbOK});
    };
}

void TFrmMain::SelectEntry(int entry, bool scroll) {
    MakeEntryCurrent(entry, scroll, true);
}

void TFrmMain::MakeEntryCurrent(int entry, bool scroll, bool neighbours) {
    // Calls made while one runs return at once, for example when OnEntrySelected calls back into
    // SelectEntry while the row is being selected.
    if (selecting_ || !geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return;
    selecting_ = true;
    // SelectedDoc is stored on every call, even for the entry that is already current.
    Guarded([&] { TShellSettings(store_, homeDir_).SetSelectedDoc(entry); });
    // The costly steps run only for a new entry. currentEntry_ is set after the preview, the row
    // and the neighbours, so if one of them raises the entry stays not current and the next call
    // tries again.
    if (entry != currentEntry_) {
        progress_->setValue(0);
        progress_->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Guarded([&] {
            dbPage_->ShowEntryPreview(entry, false);
            SelectRow(entry, scroll);
            if (neighbours) FillNeighbourList(entry);
            currentEntry_ = entry;
            AlbumShowPhoto(entry);
        });
        // Hiding the bar and restoring the cursor happen outside Guarded, so they follow even a
        // step that raised.
        progress_->hide();
        QApplication::restoreOverrideCursor();
    } else {
        SelectRow(entry, scroll);
    }
    ShowSelectedPosition();
    selecting_ = false;
}

void TFrmMain::SelectRow(int entry, bool scroll) {
    int row = dbPage_->RowOfEntry(entry);
    // Row 0 means the current filter hides the entry: filter 0 is chosen and stored as
    // DataSelector, the view is rebuilt and the row is looked up again.
    if (row == 0) {
        dbPage_->SetFilterIndex(0);
        Guarded([&] { TShellSettings(store_, homeDir_).SetDataSelector(0); });
        dbPage_->RefreshDatabaseView();
        row = dbPage_->RowOfEntry(entry);
    }
    dbPage_->ShowRow(row, scroll);
}

void TFrmMain::FillNeighbourList(int entry) {
    if (entry < 1 || entry > geoDB1_.NumEntries()) return;
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    // Only photo BLOBs get neighbour rows; for any other entry the list keeps its rows.
    if (e.ItemType != itBLOB || e.Tag != btPhoto) return;
    neighbours_->SetRows(NeighbourRows(geoDB1_, entry));
}

void TFrmMain::MenUnsortDatabaseClick() {
    dbPage_->Unsort();
}

// ---- editing a payload in an outside program

namespace {

// Runs `editor` on the arguments and waits, showing `waiting`, until it
// ends. Raises an error with the system's reason when it cannot start.
void RunEditorAndWait(const std::string& editor, const std::vector<std::string>& args, const QString& waiting,
                      TBabelfish2000& bf, QWidget* parent) {
    QProcess process;
    QStringList arguments;
    for (const std::string& a : args) arguments << QString::fromStdString(a);
    QDialog dialog(parent);
    dialog.setObjectName("FrmWaitForEditor");
    auto* text = new QLabel(waiting, &dialog);
    text->setWordWrap(true);
    (new QVBoxLayout(&dialog))->addWidget(text);
    // When the editor ends, the waiting dialog beeps and closes; this handler belongs to the
    // dialog, which waits in exec.
    QObject::connect(&process, &QProcess::finished, &dialog, [&dialog] {
        QApplication::beep();
        dialog.accept();
    });
    process.start(QString::fromStdString(editor), arguments);
    // When the process fails to start, the translated error names the editor and the system's
    // reason, and Guarded in the caller shows it.
    if (!process.waitForStarted())
        throw std::runtime_error(
            bf.Translate("MSG_EDITOR_NOT_STARTED", {editor, process.errorString().toStdString()}));
    // The end of the editor is only seen inside an event loop, so it cannot
    // slip past this check.
    if (process.state() != QProcess::NotRunning) dialog.exec();
}

std::chrono::file_clock::time_point ModifiedAt(const std::filesystem::path& file) {
    std::error_code ec;
    const auto at = std::filesystem::last_write_time(file, ec);
    // When the time cannot be read, the zero time point is returned, so a file that is missing
    // both before and after the edit counts as unchanged.
    return ec ? std::chrono::file_clock::time_point{} : at;
}

}  // namespace

void TFrmMain::MenEditDatabaseEntry1Click() {
    const int entry = dbPage_->SelectedEntry();
    if (entry < 1 || entry > geoDB1_.NumEntries() || geoDB1_.GetEntry(entry).ItemType != itBLOB) return;
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    // The editor kind is found as in PrepareGridMenu, so the command does what the enabled menu
    // item offered.
    const TEditorKind kind = EditorKindOf(e.Tag, static_cast<TEditorKind>(editMode_));
    if (kind != ekImageEditor && kind != ekTextEditor) return;
    const TProgramOptions& options = session_->Options();
    const std::string& editor = kind == ekImageEditor ? options.ImgEditor : options.TxtEditor;
    const std::string& params = kind == ekImageEditor ? options.ImgEdParams : options.TxtEdParams;
    // The editor path is checked before any payload is written out, so a bad setting leaves no
    // file behind.
    if (editor.empty()) {
        ShowMessageBox(*prompt_, bf_->Translate("MSG_NO_EXT_EDITOR"), mtError, {mbOK});
        return;
    }
    if (!std::filesystem::exists(editor)) {
        ShowMessageBox(*prompt_, bf_->Translate("MSG_WRONG_EXT_EDITOR", {editor}), mtError, {mbOK});
        return;
    }
    const std::filesystem::path file =
        std::filesystem::path(session_->WorkDir()) / ExternalEditFileName(e.Name);
    const int row = dbPage_->SelectedRow();
    bool stored = false;
    Guarded([&] {
        TBlobHeader header;
        // When the payload cannot be retrieved, nothing is stored; the file is still removed
        // below.
        if (!geoDB1_.RetrieveBLOB(entry, file.string(), header)) return;
        const auto before = ModifiedAt(file);
        const QString waiting =
            QString::fromStdString(bf_->Translate("MSG_WAITING_FOR_EDITOR", {file.string()}));
        RunEditorAndWait(editor, ExternalEditArguments(file.string(), params), waiting, *bf_, this);
        const auto after = ModifiedAt(file);
        // An unchanged modification time means the editor saved nothing, and the entry stays as it
        // was.
        if (after == before) return;
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // The file time goes to the system clock, is cut to whole seconds since the Unix epoch and
        // becomes the OLE local date stored with the payload.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(after).time_since_epoch());
        stored = StoreEditedPayload(geoDB1_, entry, bytes, UnixToOleLocal(seconds.count()));
    });
    std::error_code ec;
    // The work file is removed after every attempt; a failed removal is ignored through `ec`.
    std::filesystem::remove(file, ec);
    if (!stored) return;
    // Storing a new photo payload marks the photos as changed, so their thumbnails are refreshed
    // before the view.
    if (e.Tag == btPhoto) {
        admin_->PhotosChanged = true;
        AfterPhotosChanged();
    }
    RefreshKeepingRow(row);
}

}  // namespace velmora
