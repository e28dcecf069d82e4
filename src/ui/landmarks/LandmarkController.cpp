/*
 * Runs the landmark side page of the map: symbol editing, loading, saving, editing and clearing
 * landmark sets stored as position-data entries, highlighting the nearest landmark, and mouse
 * commands that add, remove or drag landmarks. grid_ holds the current set's rows, row i belonging
 * to map landmark i (1-based), and setName_ holds "-" when no set is named. Connect wires the menu
 * and page callbacks, creates copyHighlighted_ and filters the map's mouse events. ShowHighlighted
 * uses copyHighlighted_, so Connect must run before a set is shown. The database, mouse and
 * highlight paths all end in ShowLandmarks or ShowHighlighted, which refresh the map and the page
 * together.
 */
#include "LandmarkController.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>

#include "AppSession.h"
#include "DatabaseAdmin.h"
#include "DatabaseController.h"
#include "DemoDatabase.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "ImportProcessor.h"
#include "LandmarkSets.h"
#include "MainMenu.h"
#include "MapController.h"
#include "OleDate.h"
#include "ProgramSettings.h"
#include "QtColours.h"
#include "StoredMaps.h"
#include "QtText.h"
#include "TDatabasePage.h"
#include "TEntryPreview.h"
#include "TFrmLMEdit.h"
#include "TFrmLMVisibility.h"
#include "TFrmMain.h"
#include "TFrmSymbols.h"
#include "TMapPage.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// The file name is appended to homeDir_ for both loading and saving the symbols, always with this
// identifier.
constexpr const char* kSymbolFile = "vlm_symbols.cfg";
constexpr const char* kSymbolIdentifier = "trevanto";

// Formats with a fixed number of decimals; for example Fixed(12.3456789, 6) gives "12.345679".
// snprintf truncates anything longer than 63 characters.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

// The page is added hidden, and ApplyUserMode shows it in expert mode. The two dialog runners are
// members that default to exec(); MenSymbolsClick and VisibilityClick call them instead of exec()
// directly.
TLandmarkController::TLandmarkController(TFrmMain& main) : TFeatureController(main) {
    QTabWidget& tabs = MapPage().SideTabs();
    page_ = new TLandmarkPage(&tabs);
    // The "BF_" caption is later replaced by the translation machinery.
    tabs.setTabVisible(tabs.addTab(page_, "BF_Landmarks"), false);
    page_->ShowSymbol(symbols_.GetSymbol(currentSymbol_));
    RunSymbolDialog = [](TFrmSymbols& dialog) { return dialog.exec() == QDialog::Accepted; };
    RunVisibilityDialog = [](TFrmLMVisibility& dialog) { return dialog.exec() == QDialog::Accepted; };
}

TMapPage& TLandmarkController::MapPage() { return main_.Maps().Page(); }
TGeoMap& TLandmarkController::Map() { return MapPage().Map(); }

void TLandmarkController::Connect() {
    menu_.Connect("MenSymbols", [this] { MenSymbolsClick(); });
    menu_.Connect("SBLoadLandmarks", [this] { LoadLandmarksClick(); });
    menu_.Connect("MenLandmarksFromOtherDB", [this] { LandmarksFromOtherDBClick(); });
    // View > Map Window brings the landmark page to the front with the map.
    if (QAction* window = menu_.Action("MenMapWindow"))
        connect(window, &QAction::triggered, this, [this] {
            QTabWidget& tabs = MapPage().SideTabs();
            // The page is brought forward only while its tab is visible, which means expert mode.
            if (tabs.isTabVisible(tabs.indexOf(page_))) tabs.setCurrentWidget(page_);
        });
    // A new calibration starts from an empty landmark table.
    if (QAction* calibrate = menu_.Action("MenNewCalibratedMap"))
        connect(calibrate, &QAction::triggered, this, [this] { ClearSet(); });
    // The popup action is looked up by object name and made visible only once it is wired.
    if (auto* display = window_->findChild<QAction*>("PopmenDisplayOnMap1")) {
        display->setVisible(true);
        connect(display, &QAction::triggered, this,
                [this] { DisplayDataOnMap(main_.Database().Page().SelectedEntry()); });
    }
    page_->OnChooseSymbol = [this] { MenSymbolsClick(true); };
    page_->OnMouseCommand = [this](TLandmarkMouse command) { MouseCommand(command); };
    page_->OnHighlight = [this](bool on) { SetHighlighting(on); };
    page_->OnChooseHighlightColour = [this](bool line) { ChooseHighlightColour(line); };
    page_->OnLimit = [this](int limit) { SetLimit(limit); };
    page_->OnVisibility = [this] { VisibilityClick(); };
    page_->OnDeleteAll = [this] { DeleteAllClick(); };
    page_->OnSave = [this] { SaveLandmarksClick(); };
    page_->OnLoad = [this] { LoadLandmarksClick(); };
    page_->OnEdit = [this] { EditClick(); };
    page_->OnHelp = [this] { main_.ShowHelpTopic(kLandmarksHelpTopic); };

    // The database opened at start (the demo on a first run) shows its set
    // too, after the map controller's time-zone map.
    auto opened = std::move(session_.AfterLastDatabaseOpened);
    session_.AfterLastDatabaseOpened = [this, opened] {
        if (opened) opened();
        DatabaseOpened();
    };
    // The action is owned by the map and stays disabled until ShowHighlighted finds a highlighted
    // landmark.
    copyHighlighted_ = new QAction("BF_Copy Highlighted Landmark Position to Clipboard", &Map());
    copyHighlighted_->setObjectName("PopMenCopyPosDataToClipbd");
    copyHighlighted_->setEnabled(false);
    connect(copyHighlighted_, &QAction::triggered, this, [this] { CopyHighlightedPosition(); });
    Map().addAction(copyHighlighted_);
    // This lets eventFilter see the map's mouse events before the map does.
    Map().installEventFilter(this);
}

// ---- the frame's moments

void TLandmarkController::LoadSymbolRepository() {
    const std::string file = homeDir_ + kSymbolFile;
    // A missing symbol file only warns; the page still shows whatever GetSymbol returns for the
    // current symbol.
    if (!symbols_.LoadSymbols(file, kSymbolIdentifier))
        ShowMessageBox(prompt_, bf_.Translate("MSG_CANNOTFIND_SYMBOLFILE", {file}), mtWarning, {mbOK});
    page_->ShowSymbol(symbols_.GetSymbol(currentSymbol_));
}

void TLandmarkController::ApplyUserMode() {
    QTabWidget& tabs = MapPage().SideTabs();
    tabs.setTabVisible(tabs.indexOf(page_), session_.ExpertMode());
    const TMapDisplaySettings& display = main_.Maps().MapDisplay();
    // The map is updated only when the stored display colours differ from the page's colours.
    if (ToQColor(display.HighlightLM1) != page_->HighlightLine() ||
        ToQColor(display.HighlightLM2) != page_->HighlightFill()) {
        page_->SetHighlightColours(ToQColor(display.HighlightLM1), ToQColor(display.HighlightLM2));
        Map().SetHighlightColors(page_->HighlightLine(), page_->HighlightFill(), false);
    }
}

void TLandmarkController::DatabaseOpened() {
    if (!geoDB1_.IsOpen()) return;
    const std::string base = geoDB1_.DBName();
    // The name must end with kDemoDatabaseName. The size test comes first because compare with a
    // start position past the end would throw.
    if (base.size() < kDemoDatabaseName.size() ||
        base.compare(base.size() - kDemoDatabaseName.size(), kDemoDatabaseName.size(), kDemoDatabaseName) != 0)
        return;
    const int entry = FindDocument(geoDB1_, kDemoLandmarkSetName, btPositionData);
    // Zero means the demo has no landmark set, so nothing is shown.
    if (entry == 0) return;
    // The most detailed map of the track's area rather than the world map.
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    // The centre of the entry's box is used. Every map containing it is compared by its lat×long
    // span; for example a world map of 180×360 = 64800 loses to a local map of 1×1.5 = 1.5. With
    // no containing map, no map is loaded, but the set is still displayed.
    const std::vector<int> maps = MapsContaining(geoDB1_, (e.LowLat + e.HighLat) / 2, (e.LowLong + e.HighLong) / 2);
    const auto area = [&](int n) {
        const TGeoDBEntry m = geoDB1_.GetEntry(n);
        return (m.HighLat - m.LowLat) * (m.HighLong - m.LowLong);
    };
    const auto smallest = std::min_element(maps.begin(), maps.end(), [&](int a, int b) { return area(a) < area(b); });
    if (smallest != maps.end()) Guarded([&] { main_.Maps().LoadMapEntry(*smallest); });
    DisplayDataOnMap(entry);
}

void TLandmarkController::DatabaseClosed() {
    // Any held mouse command is released before the set is cleared.
    page_->ReleaseMouseCommand();
    ClearSet();
}

// ---- symbols

void TLandmarkController::MenSymbolsClick(bool chooseCurrent) {
    // The backup is restored on cancel, so edits made in the dialog are discarded. Only an
    // accepted dialog is saved to the file.
    symbols_.BackupSymbols();
    TFrmSymbols dialog(bf_, symbols_, currentSymbol_, window_);
    dialog.OnHelp = [this](const std::string& topic) { main_.ShowHelpTopic(topic); };
    if (!RunSymbolDialog(dialog)) {
        symbols_.RestoreSymbols();
        return;
    }
    Guarded([&] { symbols_.SaveSymbols(homeDir_ + kSymbolFile, kSymbolIdentifier); });
    // A chosen symbol (above zero) becomes current, and every landmark 1..LandmarkCount gets its
    // look again from its own symbol number. Painting is suspended, so the map redraws once.
    if (chooseCurrent && dialog.Selected() > 0) {
        currentSymbol_ = dialog.Selected();
        TGeoMap& map = Map();
        map.SuspendPainting(true);
        for (int i = 1; i <= map.LandmarkCount(); ++i) {
            TLandMark m = map.GetLandmark(i);
            SetLandmarkLook(m, symbols_.GetSymbol(m.SymbolNr));
            map.SetLandmark(i, m);
        }
        map.SuspendPainting(false);
    }
    page_->ShowSymbol(symbols_.GetSymbol(currentSymbol_));
}

// ---- sets

void TLandmarkController::ShowLandmarks(const std::vector<TLandMark>& landmarks, const std::string& setName) {
    // Clearing and adding happen with painting suspended, so only the final set is drawn; the
    // panel is then refreshed for whatever is highlighted.
    TGeoMap& map = Map();
    map.SuspendPainting(true);
    map.ClearLandmarks();
    map.AddLandmarks(landmarks);
    map.SuspendPainting(false);
    setName_ = setName;
    page_->ShowSetName(setName);
    ShowHighlighted();
}

void TLandmarkController::ClearSet() {
    // An empty table and the name "-" mark "no set", which SaveLandmarksClick checks before
    // offering a name.
    grid_ = TPosDataTable();
    ShowLandmarks({}, "-");
}

void TLandmarkController::SaveLandmarksClick() {
    if (!geoDB1_.IsOpen()) return;
    TTextRequest request;
    request.Title = bf_.Translate("MSG_ENTER_LANDMARK_NAME");
    request.Prompt = bf_.Translate("MSG_ENTER_LANDMARK_NAME");
    // The dialog offers the current set's name, or a default name built from the current time when
    // there is none.
    request.Initial = setName_ != "-" ? setName_ : DefaultLandmarkSetName(bf_, PosDataNow());
    const std::optional<std::string> name = prompt_.AskText(request);
    // Cancelling or entering an empty name saves nothing.
    if (!name || name->empty()) return;
    Guarded([&] {
        const std::vector<TLandMark>& landmarks = Map().Landmarks().Items();
        // grid_ is rebuilt from the saved landmarks so that its rows stay aligned with the map
        // indices.
        grid_ = LandmarkSetTable(landmarks);
        const TPosDataSaved saved = SaveLandmarkSet(geoDB1_, *name, landmarks, bf_, PosDataNow());
        // The name shown is the one stored in the new entry, not the typed one.
        setName_ = geoDB1_.GetEntry(saved.Entry).Name;
        page_->ShowSetName(setName_);
        RefreshView();
        // The count goes to TranslateCount so the message can pick its plural form.
        main_.ShowStatusReport(bf_.TranslateCount("MSG_LANDMARKS_SAVED", static_cast<long long>(landmarks.size()),
                                                  {setName_}));
    });
}

void TLandmarkController::LoadLandmarksClick() {
    if (!geoDB1_.IsOpen()) return;
    // This check comes before the selector so an empty choice list is never shown.
    if (!HasDocumentsOfKind(geoDB1_, btPositionData)) {
        ShowMessageBox(prompt_, bf_.Translate(Tr("No landmark file available.")), mtInformation, {mbOK});
        return;
    }
    const std::vector<int> chosen = select_.SelectEntries(
        FixedKindRequest(geoDB1_, bf_.Translate("MSG_SELECT_LANDMARKS"), btPositionData, false));
    // Only the first chosen entry is loaded.
    if (!chosen.empty()) LoadLandmarkSet(chosen.front());
}

std::optional<TPosDataTable> TLandmarkController::ReadSet(int entry) {
    std::string why;
    std::optional<TPosDataTable> table = LoadPosDataEntry(geoDB1_, entry, &why);
    // A failed read shows the entry name and the reason, then returns no table.
    if (!table) ShowMessageBox(prompt_, geoDB1_.GetEntry(entry).Name + ": " + why, mtError, {mbOK});
    return table;
}

void TLandmarkController::LoadLandmarkSet(int entry) {
    Guarded([&] {
        std::optional<TPosDataTable> table = ReadSet(entry);
        if (!table) return;
        grid_ = std::move(*table);
        // Selecting the entry makes the database page show it.
        main_.Database().SelectEntry(entry, true);  // the preview shows its rows
        const std::vector<TLandMark> landmarks = LandmarksFromTable(grid_, bf_, symbols_);
        ShowLandmarks(landmarks, geoDB1_.GetEntry(entry).Name);
        main_.Maps().MenMapWindowClick();
        if (!landmarks.empty()) Map().CenterOnLatLong(landmarks.front().Latitude, landmarks.front().Longitude);
        MapPage().ViewChanged();
    });
}

void TLandmarkController::DisplayDataOnMap(int entry) {
    // The entry must be a 1-based index within range and tagged as position data; anything else is
    // ignored silently.
    if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries() ||
        geoDB1_.GetEntry(entry).Tag != btPositionData)
        return;
    Guarded([&] {
        std::optional<TPosDataTable> table = ReadSet(entry);
        if (!table) return;
        const std::vector<TLandMark> landmarks = LandmarksFromTable(*table, bf_, symbols_);
        // The row selected in the preview, else the first.
        size_t row = 0;
        TEntryPreview& preview = main_.Database().Page().Preview();
        if (auto* grid = preview.findChild<QTableView*>("GridPosDataPreview");
            grid != nullptr && preview.Entry() == entry && grid->currentIndex().isValid())
            row = static_cast<size_t>(grid->currentIndex().row());
        // A row past the end, or a landmark at exactly 0,0, counts as having no location; for
        // example a preview row 5 in a 3-row set shows the message.
        if (row >= landmarks.size() || (landmarks[row].Latitude == 0 && landmarks[row].Longitude == 0)) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_NOPHOTOLOCDATA"), mtInformation, {mbOK});
            return;
        }
        const double lat = landmarks[row].Latitude, lon = landmarks[row].Longitude;
        // When no map holds the position, nothing is changed.
        if (!main_.Maps().ShowMapHolding(lat, lon)) return;
        MapPage().SetHighlight(lat, lon);
        ShowLandmarks(landmarks, geoDB1_.GetEntry(entry).Name);
        // The table is moved into grid_ only after the landmarks were built from it.
        grid_ = std::move(*table);
        Map().CenterOnLatLong(lat, lon);
        MapPage().ViewChanged();
    });
}

void TLandmarkController::LandmarksFromOtherDBClick() {
    std::vector<int> copied;
    // The view is refreshed only when something was copied.
    Guarded([&] { copied = admin_.LandmarksFromOtherDatabase(); });
    if (!copied.empty()) RefreshView();
}

void TLandmarkController::VisibilityClick() {
    TGeoMap& map = Map();
    if (map.LandmarkCount() == 0) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOLANDMARKS_DEFINED"), mtInformation, {mbOK});
        return;
    }
    std::vector<std::pair<int, bool>> classes;
    // The dialog gets one entry per class present, with that class's current visibility.
    for (int cls : map.Landmarks().ClassesPresent()) classes.emplace_back(cls, map.ClassVisible(cls));
    TFrmLMVisibility dialog(classes, symbols_, window_);
    // The dialog is translated here, before it runs.
    TranslateComponent(bf_, &dialog);
    if (!RunVisibilityDialog(dialog)) return;
    map.SuspendPainting(true);
    for (const auto& [cls, visible] : dialog.Classes()) map.SetClassVisible(cls, visible);
    map.SuspendPainting(false);
}

void TLandmarkController::DeleteAllClick() {
    const int count = Map().LandmarkCount();
    // The count is read before clearing so the message and the status report can quote it.
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_CONFIRM_DELETEALLLM", {std::to_string(count)}), mtConfirmation,
                       {mbYes, mbNo}) != mrYes)
        return;
    ClearSet();
    main_.ShowStatusReport(bf_.TranslateCount("MSG_LANDMARKS_DELETED", count));
}

void TLandmarkController::EditClick() {
    if (Map().LandmarkCount() == 0) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOLANDMARKS_DEFINED"), mtInformation, {mbOK});
        return;
    }
    TFrmLMEdit editor(bf_, window_);
    // The editor starts from the map's current landmarks, not from grid_.
    editor.SetTable(LandmarkSetTable(Map().Landmarks().Items()));
    if (editor.exec() != QDialog::Accepted || !editor.Changed()) return;
    // The rows come back in the set's own columns; the set is saved with
    // "BF_Save" as always.
    const std::string name = setName_;
    // The landmarks are rebuilt from the edited rows under the same name, and grid_ takes the
    // edited table so row i still matches landmark i.
    ShowLandmarks(LandmarksFromTable(editor.Table(), bf_, symbols_), name);
    grid_ = editor.Table();
}

void TLandmarkController::CopyHighlightedPosition() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const int index = Map().HighlightedLandmark();
    // Index 0 means nothing is highlighted; the clipboard is then emptied rather than left with an
    // old position.
    if (index == 0) {
        clipboard->clear();
        return;
    }
    const TLandMark m = Map().GetLandmark(index);
    // For example lat 47.5, long 8.25, altitude 400 gives
    // "lat=47.500000;long=8.250000;height=400.000000".
    clipboard->setText(Q("lat=" + Fixed(m.Latitude, 6) + ";long=" + Fixed(m.Longitude, 6) +
                         ";height=" + Fixed(m.Altitude, 6)));
    if (MapPage().OnPositionCopied) MapPage().OnPositionCopied();
}

void TLandmarkController::SetLimit(int limit) { Map().SetLandmarkLimit(limit); }

// ---- highlighting

void TLandmarkController::SetHighlighting(bool on) {
    // The page checkbox is synced only when it differs. Switching off also drops the map's
    // highlight.
    if (page_->Highlighting() != on) page_->SetHighlighting(on);
    if (!on) Map().SetHighlightedLandmark(0);
    ShowHighlighted();
}

void TLandmarkController::SetHighlightColours(const QColor& line, const QColor& fill) {
    page_->SetHighlightColours(line, fill);
    Map().SetHighlightColors(line, fill, false);
    TMapDisplaySettings& display = main_.Maps().MapDisplay();
    display.HighlightLM1 = FromQColor(line);
    display.HighlightLM2 = FromQColor(fill);
    // The colours are stored in the settings and in the in-memory display settings, so
    // ApplyUserMode finds no difference afterwards.
    TShellSettings settings(store_, homeDir_);
    settings.SetHighlightLM1(display.HighlightLM1);
    settings.SetHighlightLM2(display.HighlightLM2);
}

void TLandmarkController::ChooseHighlightColour(bool line) {
    const QColor current = line ? page_->HighlightLine() : page_->HighlightFill();
    // A cancelled colour dialog returns an invalid colour, which leaves both colours unchanged;
    // otherwise only the chosen one changes.
    const QColor colour = QColorDialog::getColor(current, window_);
    if (!colour.isValid()) return;
    SetHighlightColours(line ? colour : page_->HighlightLine(), line ? page_->HighlightFill() : colour);
}

std::string TLandmarkController::PositionText(double value, bool latitude, int decimals, bool numberOnly) const {
    const TPositionFormat& format = main_.PositionFormat();
    std::string text = latitude ? LatToText(format.Format, decimals, value) : LongToText(format.Format, decimals, value);
    if (!numberOnly) return text;
    // The hemisphere letter goes; a sign keeps south and west apart.
    if (text.size() >= 2 && text[text.size() - 2] == ' ') text.resize(text.size() - 2);
    return value < 0 ? "-" + text : text;
}

QString TLandmarkController::HighlightStatus() const {
    const int index = main_.Maps().Page().Map().HighlightedLandmark();
    if (index == 0) return {};
    const TLandMark m = main_.Maps().Page().Map().GetLandmark(index);
    // The first column of grid_'s row for this landmark; it stays empty when the grid has fewer
    // rows or no columns.
    const std::string first = index <= grid_.RowCount() && grid_.ColCount() >= 1 ? grid_.Cell(1, index) : "";
    return Q("LMix = " + first + "    Lat=" + PositionText(m.Latitude, true, 4, true) +
             "    Long=" + PositionText(m.Longitude, false, 4, true) + "    Hgt=" + Fixed(m.Altitude, 1));
}

void TLandmarkController::ShowHighlighted() {
    const int index = Map().HighlightedLandmark();
    // Copying is enabled only while some landmark is highlighted.
    copyHighlighted_->setEnabled(index > 0);
    // The map's status line shows the landmark only while highlighting is switched on.
    MapPage().ShowLandmarkStatus(page_->Highlighting() ? HighlightStatus() : QString());
    if (index == 0) {
        page_->ShowLandmark({}, {}, {}, {}, {});
        return;
    }
    const TLandMark m = Map().GetLandmark(index);
    const int decimals = main_.PositionFormat().Decimals;
    page_->ShowLandmark(Q(m.Name), Q(PositionText(m.Latitude, true, decimals, false)),
                        Q(PositionText(m.Longitude, false, decimals, false)), Q(Fixed(m.Altitude, 1) + " m"),
                        Q(FormatOleDate(m.TimeStamp)));
}

void TLandmarkController::HighlightNearest(TPixel screen) {
    double lat = 0, lon = 0;
    // Nothing happens unless highlighting is on and the cursor is over a calibrated map image.
    if (!page_->Highlighting() || !PositionAt(screen, lat, lon)) return;
    const int before = Map().HighlightedLandmark();
    Map().SetHighlightedLandmark(Map().FindNearestLandmark(-1, lat, lon));
    // The panel is refreshed only when the nearest landmark changes, not on every mouse move.
    if (Map().HighlightedLandmark() != before) ShowHighlighted();
}

// ---- the mouse

bool TLandmarkController::PositionAt(TPixel screen, double& lat, double& lon) {
    TGeoMap& map = Map();
    // Without a map image there is no calibration to convert with.
    if (map.MapImageName().empty()) return false;
    const TPixel image = map.ScreenToImage(screen);
    bool validLat = false, validLong = false;
    lat = map.Calibration().PixelToLat(image.X, image.Y, validLat);
    lon = map.Calibration().PixelToLong(image.X, image.Y, validLong);
    // The position counts only when both coordinates are valid.
    return validLat && validLong;
}

void TLandmarkController::MouseCommand(TLandmarkMouse command) {
    QTabWidget& tabs = MapPage().SideTabs();
    // While a command is held the map does not pan and only this page shows.
    if (command != lmNone && tabsVisible_.empty()) {
        for (int i = 0; i < tabs.count(); ++i) {
            tabsVisible_.push_back(tabs.isTabVisible(i));
            if (tabs.widget(i) != page_) tabs.setTabVisible(i, false);
        }
        Map().SetMouseAction(maNone);
    } else if (command == lmNone && !tabsVisible_.empty()) {
        // Tabs are restored up to the smaller of the current tab count and the saved list.
        for (int i = 0; i < tabs.count() && static_cast<size_t>(i) < tabsVisible_.size(); ++i)
            tabs.setTabVisible(i, tabsVisible_[static_cast<size_t>(i)]);
        tabsVisible_.clear();
        tabs.setCurrentWidget(page_);
        MapPage().SetMouseMode(maPan);
    }
    // Any command change cancels a drag in progress.
    moving_ = 0;
}

void TLandmarkController::AddLandmarkAt(TPixel screen) {
    double lat = 0, lon = 0;
    if (!PositionAt(screen, lat, lon)) return;
    char name[32];
    // The name uses the next index padded to four digits; for example, with 3 landmarks the new
    // one is "Mouse_0004".
    std::snprintf(name, sizeof name, "Mouse_%04d", Map().LandmarkCount() + 1);
    Map().AddLandmark(MakeLandmark(lat, lon, 0, static_cast<uint8_t>(currentSymbol_), name, PosDataNow(), symbols_));
}

void TLandmarkController::RemoveLandmarkAt(TPixel screen) {
    double lat = 0, lon = 0;
    if (!PositionAt(screen, lat, lon)) return;
    Map().RemoveNearestLandmark(-1, lat, lon);
    // When the last landmark is gone, the page's mouse command is released.
    if (Map().LandmarkCount() == 0) page_->ReleaseMouseCommand();
    ShowHighlighted();
}

void TLandmarkController::BeginMove(TPixel screen) {
    double lat = 0, lon = 0;
    // moving_ becomes the nearest landmark's index, or 0 when the cursor position is not on the
    // map.
    moving_ = PositionAt(screen, lat, lon) ? Map().FindNearestLandmark(-1, lat, lon) : 0;
}

void TLandmarkController::MoveTo(TPixel screen) {
    double lat = 0, lon = 0;
    if (moving_ == 0 || !PositionAt(screen, lat, lon)) return;
    TLandMark m = Map().GetLandmark(moving_);
    m.Latitude = lat;
    m.Longitude = lon;
    Map().SetLandmark(moving_, m);
    // grid_ follows the drag only when it has this row; a negative column index means the set has
    // no such column.
    if (moving_ <= grid_.RowCount()) {
        const TPosDataColumns cols = FindPosDataColumns(grid_, bf_);
        if (cols.Lat >= 0) grid_.SetCell(cols.Lat, moving_, Fixed(lat, 6));
        if (cols.Long >= 0) grid_.SetCell(cols.Long, moving_, Fixed(lon, 6));
    }
    ShowHighlighted();
}

bool TLandmarkController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only mouse events on the map are of interest; everything else passes through untouched.
    if (watched != &Map() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const TPixel screen{mouse->position().toPoint().x(), mouse->position().toPoint().y()};
    const TLandmarkMouse command = page_->MouseCommand();
    if (type == QEvent::MouseMove) {
        // Hovering with no button highlights the nearest landmark; a left drag in move mode moves
        // the grabbed one.
        if (mouse->buttons() == Qt::NoButton) HighlightNearest(screen);
        else if (command == lmMove && (mouse->buttons() & Qt::LeftButton)) MoveTo(screen);
        return false;  // the map page's status line follows the cursor as always
    }
    // Presses and releases are consumed only with an active command and the left button.
    if (command == lmNone || mouse->button() != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonPress) {
        Guarded([&] {
            if (command == lmAdd) AddLandmarkAt(screen);
            else if (command == lmRemove) RemoveLandmarkAt(screen);
            else BeginMove(screen);
        });
    } else {
        // Releasing the button ends the drag.
        moving_ = 0;
    }
    // The click is consumed, so the map does not act on it as well.
    return true;
}

}  // namespace velmora
