/*
 * Builds maps the program makes itself (blank, satellite and whole-earth) and opens the map
 * repository dialog. Each generated map first asks for its extents in TFrmMapExtents through
 * RunExtents, then writes its files under the work folder with a GeneratedMapFileStem name.
 * ShowGeneratedMap loads those files on the map page, and OfferToStore then asks whether to store
 * them through the calibration controller's StoreShownMap. The Run* hooks let tests drive the
 * dialogs instead of running them modally.
 */
#include "GeneratedMapController.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <algorithm>

#include "AppSession.h"
#include "CalibrationController.h"
#include "CalibrationFile.h"
#include "DocumentNames.h"
#include "GeneratedMapImage.h"
#include "KVL_GeoDB.h"
#include "MainMenu.h"
#include "MapController.h"
#include "MapDownloads.h"
#include "ProgramSettings.h"
#include "Prompt.h"
#include "QtHttpTransport.h"
#include "QtText.h"
#include "ShellFiles.h"
#include "StoredMapView.h"
#include "TBabelfish2000.h"
#include "TFrmFeedback.h"
#include "TFrmMain.h"
#include "TFrmMapExtents.h"
#include "TFrmMapRepository.h"
#include "TGeoMap.h"
#include "TMapPage.h"
#include "WholeEarthMap.h"

namespace velmora {

TGeneratedMapController::TGeneratedMapController(TFrmMain& main) : TFeatureController(main) {}

void TGeneratedMapController::Connect() {
    menu_.Connect("MenBlankMap", [this] { MenBlankMapClick(); });
    // The toolbar button and the menu entry start the same blank map.
    menu_.Connect("SBBlankMap", [this] { MenBlankMapClick(); });
    menu_.Connect("MenSatelliteMap", [this] { MenSatelliteMapClick(); });
    menu_.Connect("MenBlueMarbleMap", [this] { MenBlueMarbleMapClick(); });
    menu_.Connect("MenMapRepository", [this] { MenMapRepositoryClick(); });
}

void TGeneratedMapController::MenMapRepositoryClick() {
    const std::string address = session_.Options().MapRepository;
    // Without a repository address an information box explains; a closed database ends the click
    // silently.
    if (address.empty()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOMAPREPOSITORY"), mtInformation, {mbOK});
        return;
    }
    if (!geoDB1_.IsOpen()) return;
    TMapRepositoryHooks hooks;
    hooks.OnShowMap = [this](int calEntry) {
        main_.Maps().MenMapWindowClick();
        main_.Maps().LoadMapEntry(calEntry);
    };
    hooks.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    TQtHttpTransport http;
    TFrmMapRepository dialog(bf_, prompt_, http, geoDB1_, address, session_.WorkDir(), hooks, window_);
    if (RunRepositoryDialog) {
        RunRepositoryDialog(dialog);
    } else {
        dialog.exec();
    }
}

bool TGeneratedMapController::RunExtents(TFrmMapExtents& dialog) {
    // The test hook's result or the modal run's result is used; only Accepted counts.
    return (RunExtentsDialog ? RunExtentsDialog(dialog) : dialog.exec()) == QDialog::Accepted;
}

TMapExtentsHooks TGeneratedMapController::ExtentsHooks() {
    TMapExtentsHooks hooks;
    hooks.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    hooks.LoadOverview = [this](TGeoMap& view) {
        // The overview is the stored map named kTimeZoneMapName, found by exact name; with a
        // closed database or no entry, LoadOverview gives false.
        const int entry = geoDB1_.IsOpen() ? geoDB1_.FindEntry(ExactNamePattern(kTimeZoneMapName)) : 0;
        try {
            return entry > 0 && LoadStoredMap(view, geoDB1_, entry, session_.WorkDir());
        } catch (const std::exception&) {
            return false;  // a damaged overview map only costs the overview
        }
    };
    return hooks;
}

void TGeneratedMapController::OfferToStore(const std::string& proposedName) {
    if (!geoDB1_.IsOpen()) return;
    // Nothing is stored unless the answer is Yes; when no name is entered StoreShownMap gives
    // false and the map simply stays unstored.
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_STORE_BLANKMAP"), mtConfirmation, {mbYes, mbNo}) != mrYes) return;
    main_.Calibration().StoreShownMap(proposedName);
}

void TGeneratedMapController::MenSatelliteMapClick() {
    TFrmMapExtents dialog(bf_, prompt_, store_, homeDir_, "Creating a Satellite Map", false, false, ExtentsHooks(),
                          window_);
    if (!RunExtents(dialog)) return;
    const TProgramOptions& options = session_.Options();
    TBlankMapLayout layout = BlankMapOfFields(dialog.Fields());
    TSatelliteRequest request{layout, options.MapServiceAddress, options.MapServiceLayer};
    TFrmFeedback feedback(bf_, window_);
    TQtHttpTransport http;
    // Cancelling the progress window aborts the running download; http and feedback both live
    // until the method ends.
    feedback.OnCancel = [&http] { http.Abort(); };
    feedback.show();
    const QString text = Q(bf_.Translate(Tr("Downloading the map...")));
    feedback.Progress(0, text);
    try {
        const TGeneratedMapFiles files =
            CreateSatelliteMap(http, session_.WorkDir() + GeneratedMapFileStem("satmap_"), request,
                               [&](int percent) { feedback.Progress(percent, text); });
        feedback.hide();
        Guarded([&] {
            ShowGeneratedMap(files);
            OfferToStore("");
        });
    } catch (const EMapFetch& e) {
        feedback.hide();
        // Server and non-image failures get their own messages, a cancel shows nothing, and any
        // other fetch failure shows its own text.
        if (e.Failure == TMapFetchFailure::mfServer)
            ShowMessageBox(prompt_, bf_.Translate("MSG_NOMAPSERVER", {e.Address}), mtError, {mbOK});
        else if (e.Failure == TMapFetchFailure::mfNotImage)
            ShowMessageBox(prompt_, bf_.Translate("MSG_SATMAP_NOTIMAGE", {e.Address, e.Detail}), mtError, {mbOK});
        else if (e.Failure != TMapFetchFailure::mfCancelled)
            ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
    }
}

void TGeneratedMapController::MenBlueMarbleMapClick() {
    const std::string folder = session_.Options().BlueMarbleDir;
    // An empty setting, the literal "(none)" or a missing folder means there are no tiles to use.
    if (folder.empty() || folder == "(none)" || !DirectoryExists(folder)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOBLUEMARBLE"), mtInformation, {mbOK});
        return;
    }
    // Map options are offered only when vlm_citbord.kvlgds lies in the databases folder beside the
    // program.
    const bool mapOptions = FileExists(S(QCoreApplication::applicationDirPath()) + "/databases/vlm_citbord.kvlgds");
    TFrmMapExtents dialog(bf_, prompt_, store_, homeDir_, "Creating a Blue Marble Map", true, mapOptions,
                          ExtentsHooks(), window_);
    if (!RunExtents(dialog)) return;
    TWholeEarthRequest request;
    request.Layout = BlankMapOfFields(dialog.Fields());
    request.TileFolder = folder;
    const auto checked = dialog.MapOptions();
    // PlaceNames is set when any map option is checked.
    request.PlaceNames = std::find(checked.begin(), checked.end(), true) != checked.end();
    request.Model = main_.Maps().Page().Map().CalibModel();
    TFrmFeedback feedback(bf_, window_);
    feedback.show();
    const QString text = Q(bf_.Translate(Tr("Making the map...")));
    try {
        const TGeneratedMapFiles files = CreateWholeEarthMap(
            session_.WorkDir() + GeneratedMapFileStem("blankmap_"), request, [&](int done, int total) {
                // Integer percent: 3 of 8 gives 37, and a total of 0 counts as 100. Returning
                // false after a cancel stops the build, which ends in ECancelled and shows no
                // message.
                feedback.Progress(total > 0 ? done * 100 / total : 100, text);
                return !feedback.Cancelled();
            });
        feedback.hide();
        Guarded([&] {
            ShowGeneratedMap(files);
            OfferToStore(bf_.Translate(Tr("Blank Map")));
        });
    } catch (const ECancelled&) {
    } catch (const std::exception& e) {
        feedback.hide();
        ShowMessageBox(prompt_, bf_.Translate("MSG_WHOLEEARTH_FAILED", {e.what()}), mtError, {mbOK});
    }
}

void TGeneratedMapController::MenBlankMapClick() {
    TFrmMapExtents dialog(bf_, prompt_, store_, homeDir_, "Creating a Blank Map", true, false, ExtentsHooks(),
                          window_);
    if (!RunExtents(dialog)) return;
    Guarded([&] {
        ShowGeneratedMap(
            CreateBlankMap(session_.WorkDir() + GeneratedMapFileStem("blankmap_"), BlankMapOfFields(dialog.Fields())));
        OfferToStore(bf_.Translate(Tr("Blank Map")));
    });
}

void TGeneratedMapController::ShowGeneratedMap(const TGeneratedMapFiles& files) {
    // The map window is shown first so the page exists in view before the files load into it.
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
