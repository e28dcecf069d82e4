#pragma once
// Photo positions from recorded data: positions from track data (the window
// lives until another database opens, so its lists stay between openings)
// and correlating landmarks and photos by their time stamps.
#include <memory>

#include "FeatureController.h"

namespace velmora {

class TFrmExtractTrackData;

class TGeotagController : public TFeatureController {
public:
    explicit TGeotagController(TFrmMain& main);
    ~TGeotagController() override;
    void Connect();

    // Tools > Assign Photo Positions from Track Data.
    void AssignPosFromTrackDataClick();
    // Tools > Correlate Landmarks and Photos (expert mode).
    void MenAlignLandmarksandPhotoClick();
    TFrmExtractTrackData* TrackDataWindow() const { return trackDataWindow_.get(); }
    void ForgetTrackDataWindow();

private:
    std::unique_ptr<TFrmExtractTrackData> trackDataWindow_;
};

}  // namespace velmora
