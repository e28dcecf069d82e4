#pragma once
// The database commands of the main window (open, create, close, save as,
// delete, clean up, export, documents from and to other places, state
// flags, renaming and editing entries) and the database page: the current
// entry, the view and the neighbouring photos.
#include <functional>
#include <string>

#include "FeatureController.h"

class QMenu;

namespace velmora {

class TDatabasePage;
class TFrmStateManager;
class TNeighbourList;

class TDatabaseController : public TFeatureController {
public:
    explicit TDatabaseController(TFrmMain& main);
    // Wires the commands and the page to the other features.
    void Connect();

    TDatabasePage& Page() { return *dbPage_; }
    // The list of neighbouring photos; created without a parent, for the
    // album page that shows it.
    TNeighbourList& NeighbourList() { return *neighbours_; }

    void MenNewDatabaseClick();
    void SBOpenDBClick();
    void MenReopenClick(const std::string& file);
    void MenCloseDBClick();
    void MenDBSaveAsClick();
    void MenDeleteDBClick();
    void MenCleanupDBClick();
    void MenExportDBClick();
    void PopmenRenameDatabaseEntry1Click();
    void DeleteSelectedEntries1Click();
    void BFFromOtherDatabase2Click();
    void MenDeleteDataClick();
    void ExportDataClick();
    void PopmenSetStateFlags1Click();
    // The state flag dialog for `entry`; true when its flags were written
    // (the caller refreshes what shows them).
    bool EditEntryStateFlags(int entry);
    void MenStateManagerClick();
    void MenuDatabaseWindowClick();
    // "Unsort Database".
    void MenUnsortDatabaseClick();
    // "Edit Database Entry": the selected entry's payload in the external
    // image or text editor of the options; stored back when the editor
    // changed the file.
    void MenEditDatabaseEntry1Click();
    // Enables the context menu's commands for the selected entry.
    void PrepareGridMenu();
    // Shows the grid menu's item `name` and runs `handler` when it is chosen
    // (for the commands other features bring).
    void ConnectGridItem(const char* name, std::function<void()> handler);

    // Makes `entry` the current entry: stored as SelectedDoc; when it is not
    // current yet, previewed (and put first in the view history), its row
    // selected (SelectRow), the neighbouring photos listed around it, then
    // shown on the photo album page. A call while one runs is ignored.
    void SelectEntry(int entry, bool scroll);
    // The entry made current last; 0 when none.
    int CurrentEntry() const { return currentEntry_; }
    // The neighbouring photos of `entry` when it is a photo.
    void FillNeighbourList(int entry);
    // Selects the row of `entry`; when the filter hides it, switches to "All
    // Data" (stored) first. With `scroll` the row becomes the top row.
    void SelectRow(int entry, bool scroll);
    // Rebuilds the view and selects `row` (clamped) again.
    void RefreshKeepingRow(int row);
    // Rebuilds the view and keeps the selected row.
    void RefreshKeepingSelection();
    // Fills Database > Reopen from the stored list.
    void BFReopen1Click();
    // A database was opened or closed: no entry is current.
    void DatabaseOpened();
    void DatabaseClosed();

private:
    void CreateGridMenu();
    void ConnectDatabaseView();
    // SelectEntry; without `neighbours` the neighbouring list stays as it is.
    void MakeEntryCurrent(int entry, bool scroll, bool neighbours);

    TDatabasePage* dbPage_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    TFrmStateManager* stateManager_ = nullptr;
    TNeighbourList* neighbours_ = nullptr;  // on the album page, which owns it
    int currentEntry_ = 0;
    bool selecting_ = false;
    // Editor of the entry the grid's menu was last opened on (kind 10 keeps it).
    int editMode_ = 0;
};

}  // namespace velmora
