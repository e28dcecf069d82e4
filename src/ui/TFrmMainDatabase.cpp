// The main window's database commands: they run the administration commands
// and then bring the window's state and views up to date.
#include <QAction>
#include <QApplication>
#include <QMenu>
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

namespace velmora {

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
    CreateGridMenu();
    if (auto* reopen = findChild<QMenu*>("MenReopen"))
        connect(reopen, &QMenu::aboutToShow, this, &TFrmMain::BFReopen1Click);
}

void TFrmMain::BFReopen1Click() {
    auto* reopen = findChild<QMenu*>("MenReopen");
    if (reopen == nullptr) return;
    reopen->clear();
    std::vector<std::string> files;
    Guarded([&] { files = ReadReopenList(store_); });
    for (const std::string& file : files) {
        QAction* item = reopen->addAction(QString::fromStdString(file));
        connect(item, &QAction::triggered, this, [this, file] { MenReopenClick(file); });
    }
}

void TFrmMain::MenNewDatabaseClick() {
    bool created = false;
    Guarded([&] { created = admin_->NewDatabase(); });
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
        if (session_->ExpertMode()) MenuDatabaseWindowClick();
        cleaned = admin_->CleanUp();
    });
    if (cleaned) dbPage_->RefreshDatabaseView();
}

void TFrmMain::MenExportDBClick() {
    Guarded([&] { admin_->DiagnosticExport(); });
}

void TFrmMain::PopmenRenameDatabaseEntry1Click() {
    const int entry = dbPage_->SelectedEntry();
    bool renamed = false;
    Guarded([&] { renamed = admin_->RenameEntry(entry); });
    if (!renamed) return;
    RefreshKeepingRow(dbPage_->SelectedRow());
}

namespace {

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
    dbPage_->OnContextMenu = [this](const QPoint& at) {
        PrepareGridMenu();
        gridMenu_->popup(at);
    };
}

void TFrmMain::PrepareGridMenu() {
    const int entry = dbPage_->SelectedEntry();
    const bool blob = entry > 0 && entry <= geoDB1_.NumEntries() && geoDB1_.GetEntry(entry).ItemType == itBLOB;
    const int32_t tag = blob ? geoDB1_.GetEntry(entry).Tag : -1;
    for (const TGridItem& item : kGridItems)
        if (auto* action = gridMenu_->findChild<QAction*>(item.Name))
            action->setEnabled(blob && GridCommandEnabled(item.Command, tag));
}

void TFrmMain::RefreshKeepingRow(int row) {
    dbPage_->RefreshDatabaseView();
    dbPage_->SelectRow(std::min(std::max(row, 1), dbPage_->RowCount()));
}

void TFrmMain::DeleteSelectedEntries1Click() {
    const std::vector<int> entries = dbPage_->SelectedEntries();
    const int row = dbPage_->SelectedRow();
    Guarded([&] { admin_->DeleteEntries(entries); });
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
    if (entry < 1 || entry > geoDB1_.NumEntries()) return;
    TProgramOptions& options = session_->Options();
    uint32_t flags = geoDB1_.GetEntry(entry).StateFlags;
    TEditStateFlagsHooks hooks;
    hooks.OnFlagRenamed = [this, &options](int, const std::string&) {
        Guarded([&] {
            SaveProgramSettings(store_, options);
            StoreFlagNamesInDatabase(geoDB1_, options.StateFlagNames);
        });
    };
    bool changed = false;
    Guarded([&] {
        changed = EditStateFlags(*bf_, options, flags, geoDB1_.GetEntry(entry).Name, hooks, this) &&
                  WriteEntryStateFlags(geoDB1_, entry, flags);
    });
    if (changed) RefreshKeepingRow(dbPage_->SelectedRow());
}

void TFrmMain::MenStateManagerClick() {
    if (stateManager_ == nullptr) {
        TStateManagerHooks hooks;
        hooks.OnSaved = [this] { RefreshKeepingRow(dbPage_->SelectedRow()); };
        hooks.OnHelp = [this](const std::string& topic) { ShowHelpTopic(topic); };
        stateManager_ = new TFrmStateManager(*bf_, *prompt_, geoDB1_, session_->Options(), hooks, this);
    }
    Guarded([&] { stateManager_->exec(); });
}

void TFrmMain::DatabaseOpened() {
    ForgetTrackDataWindow();
    Guarded([&] { ImportTimeZoneMap(geoDB1_, homeDir_); });
    Guarded([&] { thumbs_ = LoadThumbnailIndex(geoDB1_); });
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
    admin_->PhotosChanged = false;
    RefreshPhotoThumbnails();
}

void TFrmMain::DatabaseClosed() {
    thumbs_.clear();
    ApplyDatabaseState();
    UpdateCaption();
    ApplyUserMode();
}

}  // namespace velmora
