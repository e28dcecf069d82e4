#include "GeneratedMapController.h"

#include <QTabWidget>

#include "AppSession.h"
#include "CalibrationController.h"
#include "CalibrationFile.h"
#include "GeneratedMapImage.h"
#include "KVL_GeoDB.h"
#include "MainMenu.h"
#include "MapController.h"
#include "Prompt.h"
#include "TBabelfish2000.h"
#include "TFrmMain.h"
#include "TFrmMapExtents.h"
#include "TGeoMap.h"
#include "TMapPage.h"

namespace velmora {

TGeneratedMapController::TGeneratedMapController(TFrmMain& main) : TFeatureController(main) {}

void TGeneratedMapController::Connect() {
    menu_.Connect("MenBlankMap", [this] { MenBlankMapClick(); });
    menu_.Connect("SBBlankMap", [this] { MenBlankMapClick(); });
}

void TGeneratedMapController::MenBlankMapClick() {
    TMapExtentsHooks hooks;
    hooks.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    TFrmMapExtents dialog(bf_, prompt_, store_, homeDir_, "Creating a Blank Map", true, false, hooks, window_);
    if ((RunExtentsDialog ? RunExtentsDialog(dialog) : dialog.exec()) != QDialog::Accepted) return;
    Guarded([&] {
        ShowGeneratedMap(
            CreateBlankMap(session_.WorkDir() + GeneratedMapFileStem("blankmap_"), BlankMapOfFields(dialog.Fields())));
        if (!geoDB1_.IsOpen()) return;
        if (ShowMessageBox(prompt_, bf_.Translate("MSG_STORE_BLANKMAP"), mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
        main_.Calibration().StoreShownMap(bf_.Translate(Tr("Blank Map")));
    });
}

void TGeneratedMapController::ShowGeneratedMap(const TGeneratedMapFiles& files) {
    main_.Maps().MenMapWindowClick();
    TMapPage& page = main_.Maps().Page();
    page.Map().LoadCalibration(files.Calibration, kCalibIdGenerated);
    // The calibration reader lowers the image's name; storing renames the
    // file itself, which needs its real name.
    page.Map().SetMapImageName(files.Image);
    page.MapLoaded(files.Calibration);
    page.ZoomFit();
    page.SideTabs().setCurrentIndex(0);  // the options page
}

}  // namespace velmora
