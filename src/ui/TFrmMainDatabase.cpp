// The main window's database commands: they run the administration commands
// and then bring the window's state and views up to date.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <exception>

#include "LayoutUpgrade.h"
#include "MainMenu.h"
#include "ReopenList.h"
#include "TDatabasePage.h"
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
    menu_->MarkBuilt("MenReopen");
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
    if (created) DatabaseOpened();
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
    const int row = dbPage_->SelectedRow();
    dbPage_->RefreshDatabaseView();
    dbPage_->SelectRow(row);
}

void TFrmMain::DatabaseOpened() {
    ApplyDatabaseState();
    UpdateCaption();
    dbPage_->RefreshDatabaseView();
    dbPage_->SelectRow(1);
    dbPage_->FitColumns();
    ApplyUserMode();
}

void TFrmMain::DatabaseClosed() {
    ApplyDatabaseState();
    UpdateCaption();
    ApplyUserMode();
}

}  // namespace velmora
