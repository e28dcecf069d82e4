// The calibration procedure on the map page and the map extension wizard.
#include "CalibrationController.h"
#include "QtText.h"

#include <QAction>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "CalibrationFile.h"

#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "MainMenu.h"
#include "ProgramSettings.h"
#include "StoredMaps.h"
#include "TCalibrationPage.h"
#include "MapController.h"
#include "TFrmExtendMap.h"
#include "TFrmMain.h"
#include "TFrmPosCoord.h"
#include "TMapPage.h"

namespace velmora {

namespace {

constexpr const char* kAppName = "Velmora";
constexpr const char* kUntitledMap = "Untitled_Map";
constexpr const char* kMapImageFilter = "Map Images|*.bmp;*.jpg";
// The page's mouse mode buttons, disabled while points are edited.
constexpr const char* kMouseModes[] = {"SBMapPan", "SBMapZoomWindow", "SBMapDistance"};

// "River map 1.xml" -> "River map 1"; other names stay whole.
std::string WithoutXml(std::string name) {
    // Only names longer than four characters are cut, so a bare ".xml" stays whole; the tail is
    // lowered before comparing, so "River.XML" also becomes "River".
    std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : std::string();
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (tail == ".xml") name.resize(name.size() - 4);
    return name;
}

}  // namespace

// The default AskCalibPoint runs TFrmPosCoord modally, prefilled with the point's position and
// pixel, and gives nullopt unless the dialog is accepted; OpenWebAddress hands the address to the
// desktop's URL handler. Tests may replace both.
TCalibrationController::TCalibrationController(TFrmMain& main) : TFeatureController(main) {
    TMapPage& mapPage = main.Maps().Page();
    calPage_ = new TCalibrationPage(bf_, main.PositionFormat(), &mapPage.SideTabs());
    QTabWidget& tabs = mapPage.SideTabs();
    // The tab is added hidden; BeginCalibration shows it as the only side tab and EndCalibration
    // hides it again.
    tabs.setTabVisible(tabs.addTab(calPage_, "BF_Calibration"), false);
    AskCalibPoint = [this](const TCalibPoint& point, bool editPixel) -> std::optional<TCalibPoint> {
        TFrmPosCoord dialog(bf_, prompt_, editPixel ? pcmPixelEditable : pcmPixelReadOnly, window_);
        dialog.SetPosition(point.Lat, point.Long);
        dialog.SetPixel(point.X, point.Y);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return TCalibPoint{dialog.Latitude(), dialog.Longitude(), dialog.PixelX(), dialog.PixelY()};
    };
    OpenWebAddress = [](const std::string& address) { QDesktopServices::openUrl(QUrl(Q(address))); };
}

TMapPage& TCalibrationController::MapPage() {
    return main_.Maps().Page();
}

void TCalibrationController::Connect() {
    menu_.Connect("MenNewCalibratedMap", [this] { MenNewCalibratedMapClick(); });
    menu_.Connect("MenAdjustCalibration", [this] { MenAdjustCalibrationClick(); });
    menu_.Connect("MenExtendMap", [this] { MenExtendMapClick(); });
    calPage_->OnLoadImage = [this] { LoadCalibrationImageClick(); };
    calPage_->OnOops = [this] { OopsCalibPointClick(); };
    calPage_->OnStore = [this] { StoreCalibratedMapClick(); };
    calPage_->OnAbort = [this] { AbortCalibrationClick(); };
    calPage_->OnModel = [this](TCalibModel model) { ChooseCalibModel(model); };
    calPage_->OnPointMode = [this](TCalibPointMode mode) { CalibPointMode(mode); };
    calPage_->OnCentrePoint = [this](int i) { CentreOnCalibPoint(i); };
    calPage_->OnEditPoint = [this](int i) { EditCalibPoint(i); };
    calPage_->OnDeletePoint = [this](int i) { DeleteCalibPoint(i); };
    calPage_->OnWebMap = [this](int i) { ShowCalibPointOnWebMap(i); };
    // The map page offers its mouse events here; true means calibration used the event and the map
    // must not act on it.
    MapPage().OnMapMouse = [this](QMouseEvent& event, TPixel image) { return CalibMapMouse(event, image); };
    // Adjusting needs a stored map on the page; AfterStoredMapShown enables the entry and
    // EndCalibration sets it from storedMapShown_.
    if (QAction* adjust = menu_.Action("MenAdjustCalibration")) adjust->setEnabled(false);
}

void TCalibrationController::ShowCalibState() {
    calPage_->ShowState(calProc_);
}

// Highlight -1 selects no row; callers pass the index of a point just added, moved or edited.
void TCalibrationController::CalibPointsChanged(int highlight) {
    calPage_->ShowPoints(MapPage().Map().Calibration(), highlight);
    ShowCalibState();
}

// ---- start and end

void TCalibrationController::BeginCalibration(TCalibProcMode mode) {
    QTabWidget& tabs = MapPage().SideTabs();
    // One flag per side tab, saved before hiding, so EndCalibration can restore exactly the tabs
    // that were visible.
    sideTabsVisible_.assign(static_cast<size_t>(tabs.count()), false);
    for (int i = 0; i < tabs.count(); ++i) {
        sideTabsVisible_[static_cast<size_t>(i)] = tabs.isTabVisible(i);
        tabs.setTabVisible(i, tabs.widget(i) == calPage_);
    }
    tabs.setCurrentWidget(calPage_);
    // With the side controls hidden the calibration page could not be reached, so they are toggled
    // on.
    if (!tabs.isVisible() && !MapPage().ControlsVisible()) MapPage().ToggleControls();
    // Every menu and every other page waits for the procedure to end.
    for (const TMainCommand& command : MainCommands())
        if (QAction* action = command.Kind == ckSeparator ? nullptr : menu_.Action(command.Name))
            action->setEnabled(false);
    // Only the map page stays enabled and it is made current, so the procedure cannot be left by
    // switching pages.
    for (int i = 0; i < main_.Pages().count(); ++i)
        if (main_.Pages().widget(i) != &MapPage()) main_.Pages().setTabEnabled(i, false);
    main_.Pages().setCurrentWidget(&MapPage());
    // Photo moving is switched off and its button disabled so map clicks serve only calibration;
    // EndCalibration enables the button again.
    MapPage().SetMovePhotoMode(false);
    if (QAction* move = MapPage().findChild<QAction*>("SBMovePhoto")) move->setEnabled(false);
    MapPage().SetMouseMode(maPan);
    // cpmNew starts from the emptied map; any other mode adjusts the shown calibration.
    if (mode == cpmNew)
        calProc_.StartNew();
    else
        calProc_.StartAdjust();
    calPage_->ShowModel(MapPage().Map().CalibModel());
    CalibPointsChanged();
}

void TCalibrationController::EndCalibration() {
    // The point mode is released first so cursor and mouse mode buttons return to normal before
    // the procedure ends.
    calPage_->ReleasePointMode();
    calProc_.End();
    ShowCalibState();
    QTabWidget& tabs = MapPage().SideTabs();
    // The calibration tab is always hidden; a tab without a saved flag is shown. With three flags
    // saved and a fourth tab added since, index 3 is beyond the saved size and is shown.
    for (int i = 0; i < tabs.count(); ++i)
        tabs.setTabVisible(i, tabs.widget(i) != calPage_ &&
                                  (static_cast<size_t>(i) >= sideTabsVisible_.size() ||
                                   sideTabsVisible_[static_cast<size_t>(i)]));
    for (int i = 0; i < main_.Pages().count(); ++i) main_.Pages().setTabEnabled(i, true);
    // Menus disabled by BeginCalibration come back through the main window's user mode; the Adjust
    // entry and the photo-move button are then set separately.
    main_.ApplyUserMode();
    if (QAction* adjust = menu_.Action("MenAdjustCalibration")) adjust->setEnabled(storedMapShown_);
    if (QAction* move = MapPage().findChild<QAction*>("SBMovePhoto")) move->setEnabled(true);
    MapPage().SetMouseMode(maPan);
}

void TCalibrationController::MenNewCalibratedMapClick() {
    if (Calibrating()) return;
    Guarded([&] {
        TGeoMap& map = MapPage().Map();
        // Remembers the shown stored map's item id, or 0 when none was shown, so an abort before
        // any image is loaded can go back to it.
        mapBeforeNew_ = storedMapShown_ ? main_.Maps().ShownMapItemId() : 0;
        newCalibration_ = true;
        map.ClearMap();
        // Keeps Adjust disabled until the new map is stored.
        storedMapShown_ = false;
        MapPage().MapLoaded(kUntitledMap);
        BeginCalibration(cpmNew);
    });
}

void TCalibrationController::MenAdjustCalibrationClick() {
    // Adjusting needs a stored map with an image on the page; otherwise the click does nothing.
    if (Calibrating() || !storedMapShown_ || MapPage().Map().MapImageName().empty()) return;
    Guarded([&] {
        newCalibration_ = false;
        // Points and lines are drawn so the existing calibration points are visible from the
        // start.
        MapPage().Map().SetShowGraticule(sgPointsAndLines);
        BeginCalibration(cpmAdjust);
    });
}

void TCalibrationController::AbortCalibrationClick() {
    EndCalibration();
    // True only for a new calibration that never got an image; an aborted adjustment or a new map
    // with an image keeps the page as it is.
    const bool nothingShown = newCalibration_ && MapPage().Map().MapImageName().empty();
    newCalibration_ = false;
    if (!nothingShown) return;  // a map being made stays shown as it is
    // Aborted before an image was loaded: rather than an empty page, the
    // map shown before.
    const int entry = mapBeforeNew_ != 0 && geoDB1_.IsOpen() ? geoDB1_.FindItemId(mapBeforeNew_) : 0;
    if (entry > 0) Guarded([&] { main_.Maps().LoadMapEntry(entry); });
}

void TCalibrationController::AfterStoredMapShown() {
    // Called whenever a stored map is shown, so the page's model and point list follow the map
    // even outside a procedure.
    storedMapShown_ = true;
    if (QAction* adjust = menu_.Action("MenAdjustCalibration")) adjust->setEnabled(true);
    calPage_->ShowModel(MapPage().Map().CalibModel());
    calPage_->ShowPoints(MapPage().Map().Calibration());
}

// ---- the image and the model

void TCalibrationController::LoadCalibrationImageClick() {
    // The procedure decides when loading is allowed; clicks at other times are ignored.
    if (!calProc_.LoadImage.Enabled) return;
    Guarded([&] {
        // Step 1 is shown while the file dialog is open; a cancel puts the instruction back to
        // step 0.
        calProc_.Instruction = {"MSG_MAPCAL_STEP1", {}, false};
        ShowCalibState();
        const std::optional<std::string> file = prompt_.AskOpenFile(
            main_.Maps().MapFileRequest(bf_.Translate("MSG_MAPCAL_LOADIMG", {kAppName}), "*.jpg;*.bmp", kMapImageFilter));
        if (!file) {
            calProc_.Instruction = {"MSG_MAPCAL_STEP0", {}, false};
            ShowCalibState();
            return;
        }
        TGeoMap& map = MapPage().Map();
        // The option's cache limit is set before loading so the new image uses it.
        map.SetCacheMagLimit(session_.Options().MapCacheLimit);
        map.LoadMapImage(*file);
        // A calibration from a previous image is dropped, and the model chosen on the page applies
        // to the new one.
        map.Calibration().ClearCalibration();
        map.SetCalibModel(calPage_->ChosenModel());
        MapPage().ZoomFit();
        // ZoomFit runs first; an empty image name after loading leaves the procedure before the
        // image step.
        if (map.MapImageName().empty()) return;  // not an image the view can show
        map.SetShowGraticule(sgPointsAndLines);
        calProc_.ImageLoaded();
        CalibPointsChanged();
    });
}

void TCalibrationController::ChooseCalibModel(TCalibModel model) {
    Guarded([&] {
        MapPage().Map().SetCalibModel(model);
        // Without an image there is nothing a model could make worth storing.
        if (!MapPage().Map().MapImageName().empty()) calProc_.ModelChosen();
        CalibPointsChanged();
    });
}

// ---- points

void TCalibrationController::CalibPointMode(int mode) {
    // mode is a TCalibPointMode passed as int; every mode but cptNone means points are being
    // edited.
    TGeoMap& map = MapPage().Map();
    const bool editing = mode != cptNone;
    // Pan, zoom-window and distance buttons are disabled while editing so they cannot take over
    // the map's mouse.
    for (const char* name : kMouseModes)
        if (auto* action = MapPage().findChild<QAction*>(name)) action->setEnabled(!editing);
    // Entering move mode during a procedure enables storing at once, before any point is moved.
    if (mode == cptMove && Calibrating()) {
        calProc_.Store.Enabled = true;
        ShowCalibState();
    }
    if (editing) {
        map.setCursor(Qt::CrossCursor);
        map.SetShowGraticule(sgPointsAndLines);
        // maNone stops the map's own mouse handling, so clicks reach CalibMapMouse only as point
        // edits; leaving edit mode restores panning.
        map.SetMouseAction(maNone);
    } else {
        map.unsetCursor();
        MapPage().SetMouseMode(maPan);
    }
}

bool TCalibrationController::CalibMapMouse(QMouseEvent& event, TPixel image) {
    if (!Calibrating()) return false;
    const TCalibPointMode mode = calPage_->PointMode();
    if (mode == cptNone) return false;
    // A press or release names its button in button(); during a move only buttons() holds the
    // pressed set, so both are checked.
    const bool left = event.button() == Qt::LeftButton || (event.buttons() & Qt::LeftButton);
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        // Only a left press acts; moveWarned_ is cleared so each new press may warn once about the
        // model.
        if (event.button() != Qt::LeftButton) return false;
        moveWarned_ = false;
        if (mode == cptAdd) AddCalibPointAt(image);
        if (mode == cptRemove) RemoveCalibPointAt(image);
        if (mode == cptMove) MoveCalibPointTo(image);
        return true;
    case QEvent::MouseMove:
        if (mode == cptMove && left) {
            MoveCalibPointTo(image);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // A left release is consumed too, so the map never handles the end of a click calibration
        // took.
        return left;
    default:
        return false;
    }
}

void TCalibrationController::AddCalibPointAt(TPixel pixel) {
    Guarded([&] {
        TCalibration& calibration = MapPage().Map().Calibration();
        // Lat and Long start at 0 and the pixel is read-only: only the coordinates for the clicked
        // pixel are typed.
        const std::optional<TCalibPoint> point = AskCalibPoint(TCalibPoint{0, 0, pixel.X, pixel.Y}, false);
        if (point) {
            calibration.AddCalibPoint(pixel.X, pixel.Y, point->Lat, point->Long);
            calProc_.PointAdded(calibration);
            // The new point is last, so NumCalPoints - 1 highlights it.
            CalibPointsChanged(calibration.Data().NumCalPoints - 1);
        }
    });
    // Runs after the guarded part whether or not a point was added, so each add needs the mode
    // chosen again.
    calPage_->ReleasePointMode();
}

void TCalibrationController::RemoveCalibPointAt(TPixel pixel) {
    Guarded([&] {
        TCalibration& calibration = MapPage().Map().Calibration();
        const bool removed = calibration.RemoveCalibPoint(pixel.X, pixel.Y);
        calProc_.PointRemoved(removed, calibration);
        // A miss ends remove mode; a hit keeps it so more points can be removed.
        if (!removed) calPage_->ReleasePointMode();
        CalibPointsChanged();
    });
}

void TCalibrationController::OopsCalibPointClick() {
    Guarded([&] {
        TCalibration& calibration = MapPage().Map().Calibration();
        calibration.UndoRemoveCalibPoint();
        calProc_.Undone(calibration);
        CalibPointsChanged();
    });
}

void TCalibrationController::MoveCalibPointTo(TPixel pixel) {
    Guarded([&] {
        TGeoMap& map = MapPage().Map();
        TCalibration& calibration = map.Calibration();
        // Points of the cmParabolicIp model cannot be moved; moveWarned_ limits the error box to
        // once per press rather than once per mouse move.
        if (calibration.CalibModel() == cmParabolicIp) {
            if (!moveWarned_) ShowMessageBox(prompt_, bf_.Translate(Tr("wrong calibration model!")), mtError, {mbOK});
            moveWarned_ = true;
            return;
        }
        // The point nearest the pixel is moved; a negative index means there is none.
        const int index = NearestCalibPoint(calibration.Data(), pixel);
        if (index < 0) return;
        // The data is copied, changed and set back with the same model, then the calibration is
        // recalculated from the new pixels.
        TCalibData data = calibration.Data();
        data.CalPoints[static_cast<size_t>(index)].X = pixel.X;
        data.CalPoints[static_cast<size_t>(index)].Y = pixel.Y;
        calibration.SetData(data, calibration.CalibModel());
        calibration.RecalcCalibration();
        calProc_.PointMoved(calibration);
        CalibPointsChanged(index);
    });
}

void TCalibrationController::EditCalibPoint(int index) {
    Guarded([&] {
        TCalibration& calibration = MapPage().Map().Calibration();
        // Out-of-range indexes and the cmParabolicIp model leave the point unchanged.
        if (index < 0 || index >= calibration.Data().NumCalPoints || calibration.CalibModel() == cmParabolicIp) return;
        TCalibData data = calibration.Data();
        const std::optional<TCalibPoint> point = AskCalibPoint(data.CalPoints[static_cast<size_t>(index)], true);
        if (!point) return;
        data.CalPoints[static_cast<size_t>(index)] = *point;
        calibration.SetData(data, calibration.CalibModel());
        calibration.RecalcCalibration();
        // Editing also works from the list outside a procedure; only a running one is told.
        if (Calibrating()) calProc_.PointMoved(calibration);
        CalibPointsChanged(index);
    });
}

void TCalibrationController::DeleteCalibPoint(int index) {
    // Deleting goes through RemoveCalibPointAt by the point's own pixel, sharing its procedure
    // update and its mode release on a miss.
    const TCalibData& data = MapPage().Map().Calibration().Data();
    if (index < 0 || index >= data.NumCalPoints) return;
    const TCalibPoint point = data.CalPoints[static_cast<size_t>(index)];
    RemoveCalibPointAt({point.X, point.Y});
}

void TCalibrationController::CentreOnCalibPoint(int index) {
    const TCalibData& data = MapPage().Map().Calibration().Data();
    if (index < 0 || index >= data.NumCalPoints) return;
    const TCalibPoint& point = data.CalPoints[static_cast<size_t>(index)];
    MapPage().Map().CenterOnPixel({point.X, point.Y});
    MapPage().ViewChanged();
}

void TCalibrationController::ShowCalibPointOnWebMap(int index) {
    Guarded([&] {
        const TCalibData& data = MapPage().Map().Calibration().Data();
        if (index < 0 || index >= data.NumCalPoints) return;
        // The point's own values: the list's cells may be in a notation
        // that reads back without minutes or hemisphere.
        const TCalibPoint& point = data.CalPoints[static_cast<size_t>(index)];
        // Nothing opens when OpenWebAddress is empty; the address is built by WebMapAddress from
        // the option and the point's latitude and longitude.
        if (OpenWebAddress) OpenWebAddress(WebMapAddress(session_.Options().WebMapAddress, point.Lat, point.Long));
    });
}

// ---- storing

void TCalibrationController::StoreCalibratedMapClick() {
    if (!calProc_.Store.Enabled) return;
    Guarded([&] {
        // The proposed name is the page's map name without ".xml"; with no name given the
        // procedure keeps running.
        if (!StoreShownMap(WithoutXml(MapPage().MapName().toStdString()))) return;
        storedMapShown_ = true;
        EndCalibration();
    });
}

bool TCalibrationController::StoreShownMap(const std::string& proposedName) {
    TEntryNameRequest request;
    request.Db = &geoDB1_;
    request.Caption = bf_.Translate("MSG_ENTER_CALMAP_NAME");
    request.ProposedName = proposedName;
    request.Kind = btMapCal;
    const std::optional<std::string> entered = select_.AskEntryName(request);
    // An empty entry returns false; the stored name is the entry without a trailing ".xml".
    if (!entered || WithoutXml(*entered).empty()) return false;
    const std::string name = WithoutXml(*entered);
    TGeoMap& map = MapPage().Map();
    std::string image = map.MapImageName();
    // The image name lives in a local variable and is written back afterwards, so the map takes
    // whatever name StoreCalibratedMap leaves in it.
    StoreCalibratedMap(geoDB1_, name, map.Calibration(), image, TGeoMap::DecimalSeparator(), MapNow());
    map.SetMapImageName(image);
    RefreshView();
    // The page name gets ".xml" back, which StoreCalibratedMapClick strips again when proposing a
    // name.
    MapPage().MapLoaded(name + ".xml");
    return true;
}

// ---- map extension

void TCalibrationController::MenExtendMapClick() {
    Guarded([&] {
        // With no stored calibrated maps there is nothing to extend, so an information box
        // replaces the selector.
        if (StoredMapEntries(geoDB1_).empty()) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_NOMAPS_AVAILABLE"), mtInformation, {mbOK});
            return;
        }
        TSelectorRequest request = FixedKindRequest(geoDB1_, bf_.Translate("MSG_SELECT_MAP"), btMapCal, false);
        // Only the first chosen entry becomes the map to extend.
        const std::vector<int> chosen = select_.SelectEntries(request);
        if (chosen.empty()) return;
        TExtendMapContext context{geoDB1_, bf_, prompt_, select_, session_.WorkDir(),
                                  session_.Options().MapCacheLimit};
        TFrmExtendMap wizard(context, chosen.front(), window_);
        // After the wizard stores, the view is refreshed and the stored entry is shown in the map
        // window.
        wizard.OnStored = [this](int calEntry) {
            RefreshView();
            main_.Maps().MenMapWindowClick();
            main_.Maps().LoadMapEntry(calEntry);
        };
        // Tests drive the wizard through ExtendMapWizard; otherwise it runs modally.
        if (ExtendMapWizard)
            ExtendMapWizard(wizard);
        else
            wizard.exec();
    });
}

}  // namespace velmora
