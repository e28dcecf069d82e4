// The main window's commands for the map page and stored maps.
#include "MapController.h"
#include "QtText.h"

#include <QAction>
#include <QFile>
#include <QPainter>
#include <QTabWidget>
#include <algorithm>
#include <filesystem>

#include "DatabaseView.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "MainMenu.h"
#include "ProgramSettings.h"
#include "StoredMapView.h"
#include "StoredMaps.h"
#include "AlbumController.h"
#include "CalibrationController.h"
#include "DatabaseController.h"
#include "PhotoPositions.h"
#include "ShellFiles.h"
#include "TFrmMain.h"
#include "TDatabasePage.h"
#include "TMapPage.h"
#include "TPhotoAlbumPage.h"
#include "TThumbnails.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAppName = "Velmora";
constexpr const char* kMapFilter = "Calibrated Maps|*.xml";
constexpr const char* kMapExportFilter = "Calibrated Maps|*.xml;*.jpg";
constexpr const char* kPhotoIconFile = "photoicon.bmp";

// The picture that marks photo positions when the home directory has none:
// a small camera.
QPixmap BuiltInPhotoIcon() {
    // The pixmap is 16 by 12 and cleared to transparent first, so only the drawn shapes show: a 15
    // by 9 body from y 2, a small bump on top, and a white lens of radius 3 centred at (8, 6).
    QPixmap icon(16, 12);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setPen(Qt::black);
    p.setBrush(QColor(64, 64, 64));
    p.drawRect(0, 2, 15, 9);
    p.drawRect(5, 0, 5, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(8, 6), 3, 3);
    return icon;
}

}  // namespace

// The page is built over the controller's shared database, translator and display settings, added
// as a tab of the main window's pages, and the photo icon is loaded before any map can be shown.
TMapController::TMapController(TFrmMain& main) : TFeatureController(main) {
    mapPage_ = new TMapPage(bf_, geoDB1_, mapDisplay_, main.PositionFormat(), &main.Pages());
    main.Pages().addTab(mapPage_, "BF_Map");
    LoadPhotoIcon();
}

void TMapController::LoadPhotoIcon() {
    const QString file = Q(homeDir_ + kPhotoIconFile);
    // The built-in camera is used when the file in the home directory is missing or fails to load;
    // the short-circuit skips load for a missing file.
    if (!QFile::exists(file) || !photoIcon_.load(file)) photoIcon_ = BuiltInPhotoIcon();
}

void TMapController::Connect() {
    // Double click: the nearest photo on the photo album page.
    mapPage_->OnShowPhoto = [this](int entry) {
        // The entry is selected in the database first, then shown in the album, then the album
        // page is brought to the front.
        main_.Database().SelectEntry(entry, true);
        main_.Album().AlbumShowPhoto(entry);
        main_.Pages().setCurrentWidget(&main_.Album().Page());
    };
    mapPage_->OnLoadAnotherMap = [this] { MenLoadMapClick(); };
    // The database grid's pop-up: a stored map of the selected row.
    if (auto* loadMap = window_->findChild<QAction*>("PopmenLoadMap1")) {
        loadMap->setVisible(true);
        connect(loadMap, &QAction::triggered, this, [this] {
            // The selected row is read first, then the page switches and the map loads;
            // LoadMapEntry's false result, for a number out of range or an entry without a
            // calibration, is ignored here.
            const int entry = main_.Database().Page().SelectedEntry();
            MenMapWindowClick();
            Guarded([&] { LoadMapEntry(entry); });
        });
    }
    mapPage_->OnPositionCopied = [this] {
        // The album comes forward only when the display setting asks for it.
        if (mapDisplay_.SwitchToAlbumOnCopy) main_.Pages().setCurrentWidget(&main_.Album().Page());
    };
    // A photo moved on the map is stored at once; its views follow at the end.
    mapPage_->OnPhotoMoved = [this](int entry, double lat, double lon) {
        Guarded([&] {
            TGeoDBEntry e = geoDB1_.GetEntry(entry);
            // Each move event writes the record at once, with the coordinates narrowed to float as
            // the entry stores them; views are redrawn only in OnPhotoMoveEnded.
            e.LowLat = static_cast<float>(lat);
            e.LowLong = static_cast<float>(lon);
            geoDB1_.UpdateEntryRecord(entry, e);
        });
    };
    mapPage_->OnPhotoMoveEnded = [this](int entry) {
        const TGeoDBEntry e = geoDB1_.GetEntry(entry);
        // The highlight reads the stored position back, so the mark sits where the record says,
        // after narrowing.
        mapPage_->SetHighlight(e.LowLat, e.LowLong);
        main_.ShowStatusReport(PhotoPlacedReport(bf_, e));
        // The view and both album strips are refreshed once per drag here, not once per move
        // event.
        RefreshView();
        main_.Album().CatalogueStrip().Invalidate();
        main_.Album().MapStrip().Invalidate();
    };
    mapPage_->OnDisplayChanged = [this] {
        Guarded([&] {
            // Each display change writes the graticule settings straight away through a fresh
            // settings object over store_ and the home directory.
            TShellSettings settings(store_, homeDir_);
            StoreGraticuleSettings(settings, mapDisplay_);
        });
    };
    menu_.Connect("MenLoadMap", [this] { MenLoadMapClick(); });
    menu_.Connect("MenImportMap", [this] { MenImportMapClick(); });
    menu_.Connect("MenExportMap", [this] { MenExportMapClick(); });
    menu_.Connect("MenMapFromOtherDB", [this] { MenMapFromOtherDBClick(); });
    menu_.Connect("MenMapWindow", [this] { MenMapWindowClick(); });
    // The last database opens inside the session's first showing, before
    // the window's own part of it.
    auto opened = std::move(session_.AfterLastDatabaseOpened);
    session_.AfterLastDatabaseOpened = [this, opened] {
        if (opened) opened();
        ShowTimeZoneMap();
    };
}

void TMapController::ShowMapDisplay() {
    // Does nothing while no page exists.
    if (mapPage_ != nullptr) mapPage_->ReloadDisplay();
}

void TMapController::ShowMapMessage(const std::string& key, const std::vector<std::string>& params,
                              TMsgDlgType type) {
    // An empty key shows nothing, so a result that carries no message stays silent.
    if (!key.empty()) ShowMessageBox(prompt_, bf_.Translate(key, params), type, {mbOK});
}

bool TMapController::LoadMapEntry(int calEntry) {
    // Entries are numbered from 1 to NumEntries; 0, a number past the end or a closed database
    // fails before the view is touched.
    if (!geoDB1_.IsOpen() || calEntry < 1 || calEntry > geoDB1_.NumEntries()) return false;
    if (!LoadStoredMap(mapPage_->Map(), geoDB1_, calEntry, session_.WorkDir())) return false;
    // The item id and the page change only after a successful load, so a failed load keeps the
    // previous map's id.
    shownMapItemId_ = geoDB1_.GetEntry(calEntry).ItemId;
    mapPage_->SetPhotoIcons(photoIcon_);
    mapPage_->ReloadDisplay();
    mapPage_->MapLoaded(geoDB1_.GetEntry(calEntry).Name);
    main_.Calibration().AfterStoredMapShown();
    return true;
}

void TMapController::ShowTimeZoneMap() {
    Guarded([&] {
        // An entry number of 0 or less means no match; then, or when loading fails, the view is
        // cleared and MapLoaded gets an empty name so no earlier map stays shown.
        const int entry = geoDB1_.IsOpen() ? geoDB1_.FindEntry(ExactNamePattern(kTimeZoneMapName)) : 0;
        if (entry <= 0 || !LoadMapEntry(entry)) {
            mapPage_->Map().ClearMap();
            mapPage_->MapLoaded("");
        }
    });
}

void TMapController::MenMapWindowClick() {
    main_.Pages().setCurrentWidget(mapPage_);
}

void TMapController::MenLoadMapClick() {
    Guarded([&] {
        // Checked before the selector opens, so the user gets a message instead of an empty list.
        if (StoredMapEntries(geoDB1_).empty()) {
            ShowMapMessage("MSG_NOMAPS_AVAILABLE", {}, mtInformation);
            return;
        }
        TSelectorRequest request =
            FixedKindRequest(geoDB1_, bf_.Translate("MSG_SELECT_MAP"), btMapCal, false);
        // An empty choice means the selector was cancelled; of several, only the first is loaded.
        const std::vector<int> chosen = select_.SelectEntries(request);
        if (chosen.empty()) return;
        MenMapWindowClick();
        LoadMapEntry(chosen.front());
    });
}

TFileRequest TMapController::MapFileRequest(const std::string& title, const std::string& fileName,
                                      const std::string& filter) {
    const std::string lastMapDir = TShellSettings(store_, homeDir_).LastMapDir();
    TFileRequest request;
    request.Title = title;
    request.StartDir = lastMapDir.empty() ? homeDir_ : lastMapDir;
    request.FileName = fileName;
    request.Filter = filter;
    return request;
}

void TMapController::MenImportMapClick() {
    Guarded([&] {
        const std::optional<std::string> file =
            prompt_.AskOpenFile(MapFileRequest(bf_.Translate("MSG_SELECT_MAPCAL", {kAppName}), "*.xml", kMapFilter));
        if (!file) return;
        // The folder is remembered before the import, so it is kept even when the import fails.
        TShellSettings(store_, homeDir_).SetLastMapDir(FolderOfFile(*file));
        // A CalEntry above 0 marks success; the result's message is shown either way, as
        // information on success and as an error otherwise.
        const TMapImportResult result = ImportMapFile(geoDB1_, *file, MapNow());
        if (result.CalEntry > 0) RefreshView();
        ShowMapMessage(result.Message.Key, result.Message.Params,
                       result.CalEntry > 0 ? mtInformation : mtError);
    });
}

void TMapController::MenExportMapClick() {
    Guarded([&] {
        if (StoredMapEntries(geoDB1_).empty()) {
            ShowMapMessage("MSG_NOMAPS_AVAILABLE", {}, mtInformation);
            return;
        }
        TSelectorRequest select =
            FixedKindRequest(geoDB1_, bf_.Translate("MSG_SELECT_MAP"), btMapCal, false);
        const std::vector<int> chosen = select_.SelectEntries(select);
        if (chosen.empty()) return;
        const int entry = chosen.front();
        const std::optional<std::string> file = prompt_.AskSaveFile(MapFileRequest(
            bf_.Translate("MSG_SELECT_MAPNAME"), geoDB1_.GetEntry(entry).Name + ".xml", kMapExportFilter));
        if (!file || file->empty()) return;
        // The typed extension is dropped, because ExportMap takes a base name: "C:/maps/alps.xml"
        // becomes "C:/maps/alps".
        const std::string base = fs::path(*file).replace_extension().string();
        const TMapExportResult result = ExportMap(geoDB1_, entry, base);
        // Success is recognised only by this message key; any other key is shown as an error.
        const bool done = result.Message.Key == "MSG_MAPEXPORT_COMPLETE";
        ShowMapMessage(result.Message.Key, result.Message.Params, done ? mtInformation : mtError);
    });
}

void TMapController::MenMapFromOtherDBClick() {
    TMapCopyResult result;
    Guarded([&] { result = admin_.MapsFromOtherDatabase(); });
    // With nothing copied and no problems the page is left as it is; problems alone still refresh
    // the view and switch to the map page.
    if (result.Copied == 0 && result.Problems.empty()) return;
    RefreshView();
    MenMapWindowClick();
    if (result.LastCalEntry > 0) Guarded([&] { LoadMapEntry(result.LastCalEntry); });
}

void TMapController::ShowPhotoPositionInMap(int entry) {
    Guarded([&] {
        // The order of the tests means GetEntry is reached only for a valid number in an open
        // database.
        if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries() ||
            geoDB1_.GetEntry(entry).Tag != btPhoto) {
            ShowMapMessage("MSG_NOPHOTO_SELECTED", {}, mtInformation);
            return;
        }
        const TGeoDBEntry photo = geoDB1_.GetEntry(entry);
        if (HasNoPosition(photo)) {
            ShowMapMessage("MSG_NOPHOTOLOCDATA", {}, mtInformation);
            return;
        }
        // ShowMapHolding has already told the user why when it returns false.
        if (!ShowMapHolding(photo.LowLat, photo.LowLong)) return;
        mapPage_->SetHighlight(photo.LowLat, photo.LowLong);
        mapPage_->Map().CenterOnLatLong(photo.LowLat, photo.LowLong);
        // Highlight and centring come first, then the page is told its view changed.
        mapPage_->ViewChanged();
    });
}

bool TMapController::ShowMapHolding(double lat, double lon) {
    TGeoMap& map = mapPage_->Map();
    MenMapWindowClick();
    // The shown map is kept when it has an image and holds the position, so no selector appears;
    // the page has already been switched even when false follows.
    if (!map.MapImageName().empty() && map.InsideMapCorners(lat, lon)) return true;
    const std::vector<int> maps = MapsContaining(geoDB1_, lat, lon);
    if (maps.empty()) {
        ShowMapMessage("MSG_NOSUITABLE_MAP", {}, mtInformation);
        return false;
    }
    int chosen = maps.front();
    // A single candidate loads directly; with several, the selector lists only those entries.
    if (maps.size() > 1) {
        TSelectorRequest select = FixedKindRequest(geoDB1_, bf_.Translate("MSG_SELECT_MAP"), btMapCal, false);
        select.Entries = maps;
        const std::vector<int> picked = select_.SelectEntries(select);
        if (picked.empty()) return false;
        chosen = picked.front();
    }
    return LoadMapEntry(chosen);
}

}  // namespace velmora
