// The main window's commands for data import filters: the simple-filter dialog and the script editor.
#include "MainMenu.h"
#include "TDatabasePage.h"
#include "TFrmImportAnalysis.h"
#include "TFrmImportScript.h"
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectFilterCommands() {
    menu_->Connect("MenSimpleFilter", [this] { UseImportWizzardClick(); });
    menu_->Connect("MenNewIFilter", [this] { MenNewIFilterClick(); });
}

void TFrmMain::UseImportWizzardClick() {
    TImportAnalysisHooks hooks;
    hooks.OnSaved = [this] { RefreshKeepingRow(dbPage_->SelectedRow()); };
    hooks.OnHelp = [this](const std::string& topic) { ShowHelpTopic(topic); };
    TFrmImportAnalysis dialog(*bf_, *prompt_, *select_, geoDB1_, std::move(hooks), this);
    Guarded([&] { dialog.exec(); });
}

void TFrmMain::MenNewIFilterClick() {
    // The script is saved into the database: without one the typing would be lost.
    if (!geoDB1_.IsOpen()) {
        ShowMessageBox(*prompt_, bf_->Translate("MSG_NOINITIALDB"), mtInformation, {mbOK});
        return;
    }
    TImportScriptHooks hooks;
    hooks.OnSaved = [this] { RefreshKeepingRow(dbPage_->SelectedRow()); };
    hooks.OnHelp = [this](const std::string& topic) { ShowHelpTopic(topic); };
    TFrmImportScript editor(*bf_, *prompt_, *select_, geoDB1_, homeDir_, std::move(hooks), this);
    Guarded([&] { editor.exec(); });
}

}  // namespace velmora
