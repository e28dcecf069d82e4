#pragma once
#include <QMainWindow>
#include <QPixmap>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "AppSession.h"
#include "DatabaseAdmin.h"
#include "ImportProcessor.h"
#include "PhotoImportList.h"
#include "ThumbnailIndex.h"
#include "KVL_GeoDB.h"
#include "TBabelfish2000.h"
#include "TQSettingsStore.h"
#include "ViewSettings.h"

class QLabel;
class QMenu;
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
class TMapPage;
class TQtPrompt;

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
    // The database page lists and selects `entry` (photos filter when the
    // current filter hides it).
    void SelectEntryInDatabasePage(int entry);
    void ShowMapMessage(const std::string& key, const std::vector<std::string>& params, TMsgDlgType type);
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
    // (section of the database-view work)

public:
    // --- photo album page and thumbnail strips (TFrmMainAlbum.cpp)
    // (section of the thumbnail-strip work)

private:
    void CreateAlbumPage();

public:
    // --- map calibration procedure and map extension (TFrmMainCalibration.cpp)
    // (section of the calibration work)

private:
    void ConnectCalibrationCommands();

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
