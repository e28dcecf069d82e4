// The main window's commands for photo positions from recorded data.
#include "GeotagController.h"

#include "MainMenu.h"
#include "TFrmCorrPhotoData.h"
#include "TFrmExtractTrackData.h"
#include "TFrmMain.h"

namespace velmora {

TGeotagController::TGeotagController(TFrmMain& main) : TFeatureController(main) {}

TGeotagController::~TGeotagController() = default;

void TGeotagController::ForgetTrackDataWindow() {
    trackDataWindow_.reset();
}

void TGeotagController::Connect() {
    menu_.Connect("MenAssignPosFromTrackData", [this] { AssignPosFromTrackDataClick(); });
    menu_.Connect("MenAlignLandmarksandPhoto", [this] { MenAlignLandmarksandPhotoClick(); });
}

void TGeotagController::AssignPosFromTrackDataClick() {
    if (!geoDB1_.IsOpen()) return;
    if (!trackDataWindow_) {
        trackDataWindow_ =
            std::make_unique<TFrmExtractTrackData>(geoDB1_, bf_, prompt_, select_, session_.WorkDir(), window_);
        trackDataWindow_->OnPositionsAssigned = [this] { RefreshView(); };
        trackDataWindow_->OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    }
    trackDataWindow_->SetWorkDir(session_.WorkDir());
    trackDataWindow_->exec();
}

void TGeotagController::MenAlignLandmarksandPhotoClick() {
    if (!geoDB1_.IsOpen()) return;
    TFrmCorrPhotoData window(geoDB1_, bf_, prompt_, select_, window_);
    window.OnPositionsAssigned = [this] { RefreshView(); };
    window.exec();
}

}  // namespace velmora
