#pragma once
// The main window is a frame: it owns the open database, the translator and
// the program's services for the whole run, and hosts the pages, the menu
// bar and toolbar built from the command table, and the status line. Each
// feature's commands and state live in its controller; a new feature adds a
// controller and its rows in the command table.
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <string>

#include "AppSession.h"
#include "DatabaseAdmin.h"
#include "KVL_GeoDB.h"
#include "TBabelfish2000.h"
#include "TQSettingsStore.h"
#include "ViewSettings.h"

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace velmora {

class TAlbumController;
class TCalibrationController;
class TGeneratedMapController;
class TDatabaseController;
class TFrmHelp;
class TGeotagController;
class TIndexController;
class TLandmarkController;
class TMainMenu;
class TMapController;
class TMetadataController;
class TPhotoController;
class TPositionController;
class TPrintoutController;
class TSlideShowController;
class TQtPrompt;
class TUpdateController;

class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    // `prompt` and `select` replace the dialogs (tests); null: the real ones.
    explicit TFrmMain(IPrompt* prompt = nullptr, ISelectPrompt* select = nullptr, QWidget* parent = nullptr);
    ~TFrmMain() override;

    // False when no language could be loaded: the program must end.
    bool Created() const { return created_; }
    // The splash window to close at the end of the first showing.
    void SetSplash(QWidget* splash) { splash_ = splash; }

    // ---- the services every feature shares
    TBabelfish2000& Translator() { return *bf_; }
    IPrompt& Prompt() { return *prompt_; }
    ISelectPrompt& Select() { return *select_; }
    TQSettingsStore& Store() { return store_; }
    const std::string& HomeDir() const { return homeDir_; }
    TAppSession& Session() { return *session_; }
    TGeoDB& GeoDB1() { return geoDB1_; }
    TDatabaseAdmin& Admin() { return *admin_; }
    TMainMenu& Menu() { return *menu_; }
    const TPositionFormat& PositionFormat() const { return posFormat_; }

    // ---- the features
    TDatabaseController& Database() { return *database_; }
    TPhotoController& Photos() { return *photos_; }
    TAlbumController& Album() { return *album_; }
    TPositionController& Positions() { return *positions_; }
    TGeotagController& Geotag() { return *geotag_; }
    TMapController& Maps() { return *maps_; }
    TCalibrationController& Calibration() { return *calibration_; }
    TGeneratedMapController& GeneratedMaps() { return *generatedMaps_; }
    TIndexController& Index() { return *index_; }
    TMetadataController& Metadata() { return *metadata_; }
    TUpdateController& Update() { return *update_; }
    TLandmarkController& Landmarks() { return *landmarks_; }
    TPrintoutController& Printout() { return *printout_; }
    TSlideShowController& SlideShows() { return *slideShows_; }

    // ---- what the features ask of the frame
    // The tabs of the main pages (database, map, photo album).
    QTabWidget& Pages() { return *mainPages_; }
    // The database progress of the status line: shown between 0 and 100.
    void ShowProgress(int percent);
    QProgressBar& ProgressBar() { return *progress_; }
    // The selected entry's position in the status line.
    void ShowSelectedPosition();
    // A short report of what a command did, shown in the status line for a
    // while.
    void ShowStatusReport(const std::string& text);
    void SBSwitchFormatClick();
    void ApplyUserMode();
    void ShowHelpTopic(const std::string& topic);
    // Ends the program without the exit question (the update's copier waits
    // for it); the rest of closing runs as always.
    void CloseWithoutQuestion();
    // After a command opened, created or closed a database: the open state,
    // the views, the strips and the map page follow.
    void DatabaseOpened();
    void DatabaseClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreatePages();
    void CreateStatusBar();
    void ConnectCommands();
    void FormShow();
    void RestoreViewSettings();
    // The catalogue columns and the window's size and place, kept for the
    // next start.
    void SaveViewSettings();
    void ApplyDatabaseState();
    void UpdateCaption();
    void MenLanguageClick();
    void MenuSwitchModeClick();
    void MenOptionsClick();
    void MenAboutClick();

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
    TPositionFormat posFormat_;
    bool created_ = false;
    bool shown_ = false;
    bool viewRestored_ = false;
    bool skipExitQuestion_ = false;

    std::unique_ptr<TDatabaseController> database_;
    std::unique_ptr<TMapController> maps_;
    std::unique_ptr<TAlbumController> album_;
    std::unique_ptr<TPhotoController> photos_;
    std::unique_ptr<TPositionController> positions_;
    std::unique_ptr<TGeotagController> geotag_;
    std::unique_ptr<TCalibrationController> calibration_;
    std::unique_ptr<TGeneratedMapController> generatedMaps_;
    std::unique_ptr<TIndexController> index_;
    std::unique_ptr<TMetadataController> metadata_;
    std::unique_ptr<TUpdateController> update_;
    std::unique_ptr<TLandmarkController> landmarks_;
    std::unique_ptr<TPrintoutController> printout_;
    std::unique_ptr<TSlideShowController> slideShows_;

    QStackedWidget* pages_ = nullptr;
    QWidget* cover_ = nullptr;
    QTabWidget* mainPages_ = nullptr;
    QLabel* dbLabel_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QToolButton* formatButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* splash_ = nullptr;
    // Owned by the main window or, while one runs, by a modal dialog.
    QPointer<TFrmHelp> help_;
};

}  // namespace velmora
