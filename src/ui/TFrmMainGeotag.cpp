// The main window's commands for photo positions from track data.
#include "MainMenu.h"
#include "TDatabasePage.h"
#include "TFrmExtractTrackData.h"
#include "TFrmMain.h"

namespace velmora {

// Defined where TFrmExtractTrackData.h is included, so delete sees the window's complete type.
void TFrmMain::TTrackDataWindowDeleter::operator()(TFrmExtractTrackData* window) const {
    delete window;
}

void TFrmMain::ConnectGeotagCommands() {
    menu_->Connect("MenAssignPosFromTrackData", [this] { AssignPosFromTrackDataClick(); });
}

void TFrmMain::AssignPosFromTrackDataClick() {
    if (!geoDB1_.IsOpen()) return;
    // Built once on the first call, then kept and reused; its hook is set only then.
    if (!trackDataWindow_) {
        trackDataWindow_.reset(
            new TFrmExtractTrackData(geoDB1_, *bf_, *prompt_, *select_, session_->WorkDir(), this));
        trackDataWindow_->OnPositionsAssigned = [this] { RefreshKeepingRow(dbPage_->SelectedRow()); };
    }
    // Set each call: the work directory may differ from the one given at construction.
    trackDataWindow_->SetWorkDir(session_->WorkDir());
    trackDataWindow_->exec();
}

}  // namespace velmora
