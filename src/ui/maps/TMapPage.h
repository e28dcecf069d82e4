#pragma once
// The main window's map page: the map view with its scroll bars, the map
// toolbar (mouse modes, zoom, copy commands, side panel switch), the side
// panel (photo marks, scale bar, graticule display, position filter, photo
// preview) and the map status line. It draws the photo marks, the highlight
// and the scale bar over the map and finds the photo nearest to the cursor.
// Commands that need prompts or change the database stay in the window.
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "PhotoPositions.h"
#include "TGeoMap.h"
#include "ViewSettings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollBar;
class QTabWidget;
class QMouseEvent;
class QTimer;
class QToolButton;

namespace velmora {

class TBabelfish2000;
class TGeoDB;
class TMapDisplayBox;

inline constexpr int kPreviewCycleMs = 1200;
inline constexpr double kZoomStep = 1.4142135623730951;
inline constexpr double kWheelZoomStep = 1.1;

class TMapPage : public QWidget {
    Q_OBJECT
public:
    // `display` and `format` belong to the window and outlive the page.
    TMapPage(TBabelfish2000& bf, TGeoDB& db, TMapDisplaySettings& display, const TPositionFormat& format,
             QWidget* parent = nullptr);

    TGeoMap& Map() { return *map_; }

    // After a stored map was loaded into the view: pan mode, graticule
    // spacing from the settings, magnification 1 then fit, the name shown.
    void MapLoaded(const std::string& name);
    const QString MapName() const;
    // Takes the display settings into the view and the side panel.
    void ApplyDisplay();
    // The side panel shows the settings again, then ApplyDisplay.
    void ReloadDisplay();
    // After the window moved the view: magnification field and scroll bars.
    void ViewChanged() { AfterZoom(); }
    // A 48 x 16 strip (normal, selected, mask); anything else: marks drawn
    // in the photo mark colours.
    void SetPhotoIcons(const QPixmap& strip);
    // The database's photos changed: positions are read again.
    void PhotosChanged();

    // ---- commands
    void ZoomIn();
    void ZoomOut();
    void ZoomOneToOne();
    void ZoomFit();
    void ZoomWheel(double steps);
    void SetMouseMode(TMouseActMode mode);
    void ToggleControls();
    bool ControlsVisible() const;
    void CopyImageToClipboard();
    void CopyCursorPositionToClipboard();
    // The highlight circles around a position; (0, 0) removes them.
    void SetHighlight(double lat, double lon);
    double HighlightLat() const { return highlightLat_; }
    double HighlightLong() const { return highlightLong_; }

    // Moving the selected photo ("move photo" held down): the mouse modes
    // and the options page are disabled, and while the left button moves
    // over the map the photo follows the cursor. Off restores the mode.
    void SetMovePhotoMode(bool on);
    bool MovingPhoto() const { return movingPhoto_; }
    // The selected photo took this position (written at once by the window).
    std::function<void(int entry, double lat, double lon)> OnPhotoMoved;
    // The button was released after a move: the photo's views refresh.
    std::function<void(int entry)> OnPhotoMoveEnded;

    // ---- the cursor (also for tests)
    // A mouse move over the map at screen point `screen`.
    void MapMouseMove(TPixel screen, bool buttonHeld);
    void MapDoubleClick();
    int SelectedPhoto() const { return selectedPhoto_; }
    int PreviewPhoto() const { return previewPhoto_; }
    const std::vector<int>& NearestList() const { return nearest_; }
    bool PreviewCycling() const;
    // One step of the preview cycle (the timer's).
    void CyclePreview();
    // The status line as shown: x, y, latitude, longitude, magnification.
    QStringList StatusFields() const;
    QString DistanceText() const;
    bool MarkPhotos() const;
    bool ShowScale() const;
    int PosFilter() const;

    // Double click: the nearest photo is to be shown.
    std::function<void(int entry)> OnShowPhoto;
    // After the cursor position went to the clipboard.
    std::function<void()> OnPositionCopied;
    // The graticule settings changed on the page; the window stores them.
    std::function<void()> OnDisplayChanged;
    // Mouse presses, moves and releases over the map reach this first (the
    // calibration procedure); true consumes the event.
    std::function<bool(QMouseEvent& event, TPixel image)> OnMapMouse;
    // "load another map" on the toolbar.
    std::function<void()> OnLoadAnotherMap;
    // The highlighted landmark's line in the status field that distance
    // measuring shares; empty hides it.
    void ShowLandmarkStatus(const QString& text);
    // A photo was dropped on the map inside its corners, at that position.
    std::function<void(int entry, double lat, double lon)> OnPhotoDropped;

    // The side panel's pages: "BF_Options" at first; the window adds the
    // photo strip, the calibration page and others.
    QTabWidget& SideTabs() { return *sideTabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* AddTool(QWidget* bar, const char* name, const QString& text, const char* hint);
    void CreateSidePanel(QWidget* panel);
    void UpdateMagnificationField();
    void UpdateScrollBars();
    void AfterZoom();
    void ZoomTo(double magnification);
    void ShowStatus(TPixel image);
    void ClearStatus();
    void DataRendered(TGeoMap& map, QPainter& p);
    void DrawPhotoMarks(QPainter& p);
    void DrawHighlight(QPainter& p);
    void DrawScaleBar(QPainter& p);
    const std::vector<TPhotoPosition>& Photos();
    void SelectNearest(double lat, double lon);
    void ShowPreview(int entry);
    std::string CoordText(double value, bool latitude, int decimals) const;
    void BeginDistance(TPixel image);
    void ContinueDistance(TPixel image);
    void EndDistance();
    // A mouse event while moving a photo; true when it was used.
    bool MovePhotoMouse(QMouseEvent& event);

    TBabelfish2000& bf_;
    TGeoDB& db_;
    TMapDisplaySettings& display_;
    const TPositionFormat& format_;

    TGeoMap* map_ = nullptr;
    QScrollBar* hScroll_ = nullptr;
    QScrollBar* vScroll_ = nullptr;
    QTabWidget* sideTabs_ = nullptr;
    QAction* movePhoto_ = nullptr;
    bool movingPhoto_ = false;
    bool photoMoved_ = false;
    TMouseActMode modeBeforeMove_ = maPan;
    QWidget* panel_ = nullptr;
    TMapDisplayBox* displayBox_ = nullptr;
    QLabel* mapName_ = nullptr;
    QToolButton* magField_ = nullptr;
    QAction* modePan_ = nullptr;
    QAction* modeZoomWind_ = nullptr;
    QAction* modeDistance_ = nullptr;
    QCheckBox* markPhotos_ = nullptr;
    QComboBox* posFilter_ = nullptr;
    QLabel* preview_ = nullptr;
    QLabel* previewName_ = nullptr;
    QLabel* statusX_ = nullptr;
    QLabel* statusY_ = nullptr;
    QLabel* statusLat_ = nullptr;
    QLabel* statusLong_ = nullptr;
    QLabel* statusMag_ = nullptr;
    QLabel* distance_ = nullptr;
    QTimer* cycle_ = nullptr;

    QImage iconNormal_, iconSelected_;
    bool iconsFromStrip_ = false;
    std::vector<TPhotoPosition> photos_;
    bool photosValid_ = false;
    int selectedPhoto_ = 0;
    int previewPhoto_ = 0;
    std::vector<int> nearest_;
    size_t cycleIndex_ = 0;
    double highlightLat_ = 0, highlightLong_ = 0;
    // Distance measurement.
    bool measuring_ = false;
    QString landmarkStatus_;
    TDistanceWalk walk_;
    TPixel lastCursor_;
    bool cursorValid_ = false;
    // A map loaded while the page was hidden is fitted when the view shows.
    bool fitPending_ = false;
};

}  // namespace velmora
