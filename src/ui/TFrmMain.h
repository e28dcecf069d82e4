#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppSession.h"
#include "CalibrationProcedure.h"
#include "DatabaseAdmin.h"
#include "ImportProcessor.h"
#include "PhotoImportList.h"
#include "ThumbnailIndex.h"
#include "PhotoStrips.h"
#include "KVL_GeoDB.h"
#include "TBabelfish2000.h"
#include "TQSettingsStore.h"
#include "ViewSettings.h"

class QImage;
class QLabel;
class QPainter;
class QMenu;
class QMouseEvent;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace velmora {

class TDatabasePage;
class TFrmExtractTrackData;
class TFrmHelp;
class TFrmStateManager;
class TFrmFeedback;
class TMainMenu;
class TCalibrationPage;
class TFrmExtendMap;
class TMapPage;
class TNeighbourList;
class TQtPrompt;
class TPhotoAlbumPage;
class TThumbnails;
class TStripScrollBar;
class TFrmHint;

// The main window. It owns the open database and the translator for the
// whole run; its life cycle runs through a TAppSession.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    // `prompt` and `select` replace the dialogs (tests); null: the real ones.
    explicit TFrmMain(IPrompt* prompt = nullptr, ISelectPrompt* select = nullptr, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // False when no language could be loaded: the program must end.
    bool Created() const { return created_; }
    TBabelfish2000& Translator() { return *bf_; }
    const std::string& HomeDir() const { return homeDir_; }
    TAppSession& Session() { return *session_; }
    TGeoDB& GeoDB1() { return geoDB1_; }
    TDatabasePage& DatabasePage() { return *dbPage_; }
    const TMapDisplaySettings& MapDisplay() const { return mapDisplay_; }
    const TPositionFormat& PositionFormat() const { return posFormat_; }
    const QPixmap& PhotoIcon() const { return photoIcon_; }
    // The splash window to close at the end of the first showing.
    void SetSplash(QWidget* splash) { splash_ = splash; }

    TDatabaseAdmin& Admin() { return *admin_; }

    // Commands, also for tests.
    void MenNewDatabaseClick();
    void SBOpenDBClick();
    void MenReopenClick(const std::string& file);
    void MenCloseDBClick();
    void MenDBSaveAsClick();
    void MenDeleteDBClick();
    void MenCleanupDBClick();
    void MenExportDBClick();
    void PopmenRenameDatabaseEntry1Click();
    void DeleteSelectedEntries1Click();
    void BFFromOtherDatabase2Click();
    void MenDeleteDataClick();
    void ExportDataClick();
    void PopmenSetStateFlags1Click();
    void PhotoImpFilesClick();
    void FromEXIFData1Click();
    void AdjustFileDatesofPhotos1Click();
    void MenStateManagerClick();
    // Enables the context menu's commands for the selected entry.
    void PrepareGridMenu();
    void SBSwitchFormatClick();
    void MenChangeWorkingDirectoryClick();
    void MenuDatabaseWindowClick();

    // --- position-data import commands (TFrmMainPositions.cpp)
    // Imports end in a position-data entry that the view then shows under
    // the position-data filter; cancelling at any step stores nothing.
    void NMEAData1Click();
    void MenPlainTextPositionDataClick();
    void MenXMLPosDataClick();
    // The landmark editor over the selected position-data entry.
    void MenEditPosData1Click();
    // A file asked for in a dialog starting at LastImportDir (else the home
    // directory); its folder becomes LastImportDir.
    std::optional<std::string> AskImportFile(const std::string& title, const std::string& mask,
                                             const std::string& filter);
    // The review window over `file`, then the name dialog and the save.
    void ReviewPositionData(TImportMode mode, const std::string& file);
    // Switches the view to position data and selects `entry`.
    void ShowPosDataEntry(int entry);

    // Tools > Correlate Landmarks and Photos (expert mode).
    void MenAlignLandmarksandPhotoClick();

    // --- map page and stored maps (TFrmMainMap.cpp)
    TMapPage& MapPage() { return *mapPage_; }
    // Maps > Load...: a stored map chosen in the selector on the map page.
    void MenLoadMapClick();
    void MenImportMapClick();
    void MenExportMapClick();
    // Copies chosen maps of another database and shows the last one.
    void MenMapFromOtherDBClick();
    void MenMapWindowClick();
    // Shows where photo `entry` lies: the map shown when it holds the
    // position, else a stored map that does; highlighted and centred.
    void ShowPhotoPositionInMap(int entry);
    // Shows calibration entry `calEntry` on the map page; false when it
    // holds no calibration.
    bool LoadMapEntry(int calEntry);
    // The time-zone map on the map page when the database holds one.
    void ShowTimeZoneMap();

private:
    void CreateMapPage();
    // The map page takes the display settings again (changed elsewhere).
    void ShowMapDisplay();
    // Makes `entry` current (SelectEntry) and shows the database page.
    void SelectEntryInDatabasePage(int entry);
    void ShowMapMessage(const std::string& key, const std::vector<std::string>& params, TMsgDlgType type);
    // A file dialog for map files: starts in LastMapDir, else the home directory.
    TFileRequest MapFileRequest(const std::string& title, const std::string& fileName,
                                const std::string& filter);
    TMapPage* mapPage_ = nullptr;

public:

    // --- photo positions from track data (TFrmMainGeotag.cpp)
    // Tools > Assign Photo Positions from Track Data. The window lives until
    // another database opens, so its lists stay between openings.
    void AssignPosFromTrackDataClick();
    TFrmExtractTrackData* TrackDataWindow() const { return trackDataWindow_.get(); }
    void ForgetTrackDataWindow() { trackDataWindow_.reset(); }
    // The window's type is complete only in TFrmMainGeotag.cpp.
    struct TTrackDataWindowDeleter {
        void operator()(TFrmExtractTrackData* window) const;
    };

private:
    std::unique_ptr<TFrmExtractTrackData, TTrackDataWindowDeleter> trackDataWindow_;

public:
    // --- database view (TFrmMainDatabase.cpp, TDatabasePage)
    // Makes `entry` the current entry: stored as SelectedDoc; when it is not
    // current yet, previewed (and put first in the view history), its row
    // selected (SelectRow), the neighbouring photos listed around it, then
    // shown on the photo album page. A call while one runs is ignored.
    void SelectEntry(int entry, bool scroll);
    // The entry made current last; 0 when none.
    int CurrentEntry() const { return currentEntry_; }
    // The list of neighbouring photos; created without a parent, for the page
    // that shows it.
    TNeighbourList& NeighbourList() { return *neighbours_; }
    // The neighbouring photos of `entry` when it is a photo.
    void FillNeighbourList(int entry);
    // Selects the row of `entry`; when the filter hides it, switches to "All
    // Data" (stored) first. With `scroll` the row becomes the top row.
    void SelectRow(int entry, bool scroll);
    // "Unsort Database".
    void MenUnsortDatabaseClick();
    // "Edit Database Entry": the selected entry's payload in the external
    // image or text editor of the options; stored back when the editor
    // changed the file.
    void MenEditDatabaseEntry1Click();

private:
    void ConnectDatabaseView();
    // SelectEntry; without `neighbours` the neighbouring list stays as it is.
    void MakeEntryCurrent(int entry, bool scroll, bool neighbours);
    int currentEntry_ = 0;
    bool selecting_ = false;
    // Editor of the entry the grid's menu was last opened on (kind 10 keeps it).
    int editMode_ = 0;
    TNeighbourList* neighbours_ = nullptr;  // on the album page, which owns it

public:
    // --- photo album page and thumbnail strips (TFrmMainAlbum.cpp)
    TPhotoAlbumPage& AlbumPage() { return *albumPage_; }
    // The photo catalogue strip (album page) and the map photo strip (map
    // page, tab "BF_Photos"); slide n shows thumbnail index item n.
    TThumbnails& CatalogueStrip();
    TThumbnails& MapStrip() { return *mapStrip_; }
    TFrmHint& PhotoHint() { return *hint_; }
    // Shows photo `entry` in the active photo panel and scrolls the
    // catalogue strip to it (not while a click on that strip is handled).
    void AlbumShowPhoto(int entry);
    // After thumbs_ changed: Max of both strips, catalogue strip at slide 1.
    void ThumbnailsChanged();
    // The row of the first item that shows `entry` becomes the strip's top
    // row, its slide the only one selected; the catalogue strip also sets
    // the photo panel's caption.
    void ScrollToPhoto(TThumbnails& strip, int entry);
    // Marking mode of the catalogue strip (0..5), stored as MarkThumbnails.
    void SetMarkThumbnails(int mode);
    // The catalogue strip's context menu (built once, checked when opened).
    QMenu& CatalogueMenu() { return *catalogueMenu_; }
    // Starts dragging photo `entry` from the map strip; by default a QDrag
    // whose data names the entry (replaced in tests).
    std::function<void(int entry)> StartPhotoDrag;

private:
    void CreateAlbumPage();
    void CreateMapStrip();
    void SetUpStrip(TThumbnails& strip, TPhotoStrip kind);
    void StripImageRequest(TPhotoStrip kind, int slide, int& howToProcess, int& markIt, QImage& picture);
    void MapSlideRendered(QPainter& canvas, int x, int y, int slide);
    void CatalogueStripClick(int slide);
    void MapStripClick(int x, int y, int slide);
    void StripDblClick(TThumbnails& strip, int slide);
    void StripFocusChange(TThumbnails& strip);
    void MapStripMouseDown(const QMouseEvent& event);
    void MapStripMouseMove(const QMouseEvent& event);
    void PhotoDropped(int entry, double lat, double lon);
    void ShowPhotoInPanel(int entry);
    void PrepareCatalogueMenu();
    void SyncStripBars();
    TPhotoAlbumPage* albumPage_ = nullptr;
    TThumbnails* mapStrip_ = nullptr;
    TStripScrollBar* mapStripBar_ = nullptr;
    TFrmHint* hint_ = nullptr;
    QMenu* catalogueMenu_ = nullptr;
    // The map strip's last press and whether a drag (or its refusal)
    // happened since.
    QPoint mapStripPress_;
    bool mapStripDragged_ = false;
    bool stripClicking_ = false;

public:
    // --- map calibration procedure and map extension (TFrmMainCalibration.cpp)
    // A calibration or an adjustment is running on the map page.
    bool Calibrating() const { return calProc_.Active(); }
    const TCalibrationProcedure& CalibrationProcedure() const { return calProc_; }
    TCalibrationPage& CalibrationPage() { return *calPage_; }
    void MenNewCalibratedMapClick();
    void MenAdjustCalibrationClick();
    void LoadCalibrationImageClick();
    void StoreCalibratedMapClick();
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
    void ConnectCalibrationCommands();
    void CreateCalibrationPage();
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
    bool moveWarned_ = false;
    // Side tabs and menus as they were before the procedure.
    std::vector<bool> sideTabsVisible_;

public:
    // --- import filter commands (TFrmMainFilters.cpp)
    // The simple-filter dialog.
    void UseImportWizzardClick();
    // The editor of a new script filter.
    void MenNewIFilterClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreatePages();
    void CreateStatusBar();
    void ConnectCommands();
    void ConnectDatabaseCommands();
    void BFReopen1Click();
    void CreateGridMenu();
    // Rebuilds the view and selects `row` (clamped) again.
    void RefreshKeepingRow(int row);
    // After a command opened or created a database: the open state, the
    // view, entry 1 selected.
    void DatabaseOpened();
    void DatabaseClosed();
    // The thumbnail refresh after an administration command changed photos.
    void AfterPhotosChanged();
    // The thumbnail refresh with the index saved when it changed; progress
    // goes to `feedback` when given.
    void RefreshPhotoThumbnails(TFrmFeedback* feedback = nullptr);
    void ConnectPhotoCommands();
    void ConnectPositionCommands();
    void ConnectFilterCommands();
    void ConnectMapCommands();
    void ConnectGeotagCommands();
    // Photo files chosen in a file dialog starting at LastPhotoDir.
    std::vector<std::string> AskPhotoFiles();
    // Shows the files without EXIF date in the "Missing EXIF Data" window.
    void ShowMissingExif(const std::vector<std::string>& files);
    void LoadSymbolRepository();
    void LoadPhotoIcon();

    void FormShow();
    void RestoreViewSettings();
    void ApplyDatabaseState();
    void ApplyUserMode();
    void UpdateCaption();
    void ShowSelectedPosition();
    void GeoDB1PercentDone(int percent);

    void MenLanguageClick();
    void MenuSwitchModeClick();
    void MenOptionsClick();
    void MapDisplayChanged();
    void MenHelpClick();
    void MenAboutClick();
    void ShowHelpTopic(const std::string& topic);
    // Runs a command; what it raises is shown as an error message.
    template <class F>
    void Guarded(F&& command);

    std::string homeDir_;
    std::unique_ptr<TBabelfish2000> bf_;
    std::unique_ptr<TQtPrompt> qtPrompt_;
    IPrompt* prompt_ = nullptr;
    TQSettingsStore store_;
    TGeoDB geoDB1_{"GeoDB1"};
    std::unique_ptr<TAppSession> session_;
    std::unique_ptr<ISelectPrompt> qtSelect_;
    ISelectPrompt* select_ = nullptr;
    std::unique_ptr<TDatabaseAdmin> admin_;
    std::unique_ptr<TMainMenu> menu_;
    TMapDisplaySettings mapDisplay_;
    TPositionFormat posFormat_;
    QPixmap photoIcon_;
    bool created_ = false;
    bool shown_ = false;

    QStackedWidget* pages_ = nullptr;
    QWidget* cover_ = nullptr;
    QTabWidget* mainPages_ = nullptr;
    TDatabasePage* dbPage_ = nullptr;
    QLabel* dbLabel_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QToolButton* formatButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* splash_ = nullptr;
    QMenu* gridMenu_ = nullptr;
    TFrmStateManager* stateManager_ = nullptr;
    std::vector<TThumbRecord> thumbs_;
    TImportOptions importOptions_;
    TFrmHelp* help_ = nullptr;
};

template <class F>
void TFrmMain::Guarded(F&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ShowMessageBox(*prompt_, e.what(), mtError, {mbOK});
    }
}

}  // namespace velmora
