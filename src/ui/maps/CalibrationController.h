#pragma once
// The calibration procedure on the map page (a new calibrated map or an
// adjusted calibration, its points, model and storing) and the map
// extension wizard.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CalibrationProcedure.h"
#include "FeatureController.h"

class QMouseEvent;

namespace velmora {

class TCalibrationPage;
class TFrmExtendMap;
class TMapPage;

class TCalibrationController : public TFeatureController {
public:
    // Makes the calibration page on the map page's side tabs.
    explicit TCalibrationController(TFrmMain& main);
    void Connect();

    // A calibration or an adjustment is running on the map page.
    bool Calibrating() const { return calProc_.Active(); }
    const TCalibrationProcedure& CalibrationProcedure() const { return calProc_; }
    TCalibrationPage& Page() { return *calPage_; }
    void MenNewCalibratedMapClick();
    void MenAdjustCalibrationClick();
    void LoadCalibrationImageClick();
    void StoreCalibratedMapClick();
    // Asks for a name (`proposedName` offered) and stores the map the page
    // shows with its calibration; false when no name was given. Raises what
    // storing raises.
    bool StoreShownMap(const std::string& proposedName);
    void AbortCalibrationClick();
    void OopsCalibPointClick();
    void ChooseCalibModel(TCalibModel model);
    // What a click at image pixel `pixel` does with "BF_Add", "BF_Remove"
    // down, and a drag with "BF_Move" down.
    void AddCalibPointAt(TPixel pixel);
    void RemoveCalibPointAt(TPixel pixel);
    void MoveCalibPointTo(TPixel pixel);
    // The point list's commands, by point index.
    void EditCalibPoint(int index);
    void DeleteCalibPoint(int index);
    void ShowCalibPointOnWebMap(int index);
    void CentreOnCalibPoint(int index);
    void MenExtendMapClick();
    // After a stored map was shown: model choice, adjusting enabled.
    void AfterStoredMapShown();

    // The coordinate dialog for a calibration point: `point` prefilled, its
    // pixel editable when `editPixel`; nullopt when cancelled. Tests replace
    // it.
    std::function<std::optional<TCalibPoint>(const TCalibPoint& point, bool editPixel)> AskCalibPoint;
    // Opens an address in the web browser; tests replace it.
    std::function<void(const std::string& address)> OpenWebAddress;
    // Runs the map extension wizard; empty: as a modal window. Tests drive it.
    std::function<void(TFrmExtendMap& wizard)> ExtendMapWizard;

private:
    TMapPage& MapPage();
    bool CalibMapMouse(QMouseEvent& event, TPixel image);
    void CalibPointMode(int mode);  // a TCalibPointMode
    void BeginCalibration(TCalibProcMode mode);
    void EndCalibration();
    void ShowCalibState();
    // The points changed: list (with `highlight`) and state.
    void CalibPointsChanged(int highlight = -1);

    TCalibrationPage* calPage_ = nullptr;
    TCalibrationProcedure calProc_;
    bool storedMapShown_ = false;
    // The stored map shown when a new calibration began (its ItemId, 0 for
    // none): an aborted new map gives the page back to it.
    int32_t mapBeforeNew_ = 0;
    bool newCalibration_ = false;
    bool moveWarned_ = false;
    // Side tabs and menus as they were before the procedure.
    std::vector<bool> sideTabsVisible_;
};

}  // namespace velmora
