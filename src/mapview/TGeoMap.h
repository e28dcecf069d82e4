#pragma once
// The map view: shows a calibrated map image at a magnification and pan,
// draws graticule and calibration point markers, hands its drawing surface
// to the application, and turns mouse input into panning, zooming and a
// rubber-band polyline. The arithmetic lives in MapViewMath.h and the
// calibration in Calibration.h; the drawing functions are the map
// pictures' (src/render), so a frame and a picture of the same view match.
// This class keeps the frame, the zoom cache and routes input.
//
// Every frame is composed in a back buffer and copied to the screen in one
// step; the zoom-window rectangle and the rubber band are drawn on the
// screen copy only, so removing them never needs a render.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "Calibration.h"
#include "DrawSymbol.h"
#include "FrameStyle.h"
#include "Landmarks.h"
#include "MapImageFile.h"
#include "MapViewMath.h"

namespace velmora {

enum TShowGrat { sgNone, sgPoints, sgLines, sgPointsAndLines };

// Shared with the suite's chart control; the map view acts on maPan,
// maPanHoriz, maPanVert, maRubberBand, maZoomWind and maZoomDrag.
enum TMouseActMode {
    maNone, maPan, maPanHoriz, maPanVert, maRubberBand, maZoom, maZoomWind, maZoomWindPos, maZoomDrag,
    maDragCrossH, maDragLabel, maRotate, maRotAndZoom, maRotXOnly, maRotZOnly
};

enum TLoadStage { lsStarting, lsRunning, lsEnding };

class TGeoMap : public QWidget {
    Q_OBJECT

public:
    explicit TGeoMap(QWidget* parent = nullptr, std::string name = "GeoMap1");
    ~TGeoMap() override;

    // ---- properties
    bool AllowPan() const { return mouseAction_ == maPan; }
    void SetAllowPan(bool on) { SetMouseAction(on ? maPan : maNone); }
    bool AntiAlias() const { return antiAlias_; }
    void SetAntiAlias(bool on);
    TCalibModel CalibModel() const { return calibration_.CalibModel(); }
    void SetCalibModel(TCalibModel model) { calibration_.SetCalibModel(model); }
    double CacheMagLimit() const { return cacheMagLimit_; }
    void SetCacheMagLimit(double limit);  // 0..2/3
    QColor ColorBackGnd() const { return colorBackGnd_; }
    void SetColorBackGnd(const QColor& c);
    QColor ColorGraticule() const { return colorGraticule_; }
    void SetColorGraticule(const QColor& c);
    QColor ColorCalibPoints() const { return colorCalibPoints_; }
    void SetColorCalibPoints(const QColor& c);
    QColor ColorFrame() const { return colorFrame_; }
    void SetColorFrame(const QColor& c);
    bool ConfinePanToMapImage() const { return confinePan_; }
    void SetConfinePanToMapImage(bool on) { confinePan_ = on; }
    const std::string& EmptyMsg() const { return emptyMsg_; }
    void SetEmptyMsg(std::string msg);
    TFrameStyle FrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle style);
    double GratLineDist() const { return gratLineDist_; }
    void SetGratLineDist(double degrees);  // 0..60, 0 = automatic
    TMouseActMode MouseAction() const { return mouseAction_; }
    void SetMouseAction(TMouseActMode mode);
    TShowGrat ShowGraticule() const { return showGraticule_; }
    void SetShowGraticule(TShowGrat mode);
    double Magnification() const { return view_.Magnification; }
    void SetMagnification(double magnification);  // 0.1..10
    int PanX() const { return view_.PanX; }
    int PanY() const { return view_.PanY; }
    const TViewState& ViewState() const { return view_; }
    const std::string& Name() const { return name_; }

    // ---- the map
    TCalibration& Calibration() { return calibration_; }
    const TCalibration& Calibration() const { return calibration_; }
    const std::string& MapImageName() const { return imageName_; }
    // After the image file was renamed: the name the calibration is saved
    // with follows it.
    void SetMapImageName(const std::string& name) { imageName_ = name; }
    int MapWidth() const { return imageWidth_; }
    int MapHeight() const { return imageHeight_; }
    const QImage& MapImage() const { return image_; }

    // Loads a JPEG (".jpg", ".jpeg") or BMP (".bmp") file; OnMapImageRequest
    // may name another file to open. A missing file, or one of another
    // type, empties the view. Raises EKVLGeoMapError above 38000000 pixels
    // (checked from the file's header, before decoding) and EInOutError for
    // a file that cannot be decoded; the view is then unchanged.
    void LoadMapImage(const std::string& fileName);
    // The image under the name "$unknown$"; same pixel limit.
    void AssignMapImage(const QImage& image);
    void ClearMap();

    // Calibration files (CalibrationFile.h). The file form returns false
    // when the file cannot be read; loading loads the image the file names.
    void SaveCalibration(const std::string& fileName, std::string_view identifier);
    void SaveCalibration(std::string& stream, std::string_view identifier);
    // The decimal separator calibration files are written with: the
    // locale's, when it is a single ASCII character.
    static char DecimalSeparator();
    bool LoadCalibration(const std::string& fileName, std::string_view identifier);
    bool LoadCalibrationText(std::string_view text, std::string_view identifier);

    // ---- view
    TPixel ScreenToImage(TPixel screen) const { return velmora::ScreenToImage(view_, screen); }
    TPixel ImageToScreen(TPixel image) const { return velmora::ImageToScreen(view_, image); }
    void SetPan(TPixel image);
    void CenterOnPixel(TPixel image);
    void CenterOnLatLong(double lat, double lon);
    void ZoomToFit();
    void ConfinePan();
    void SuspendPainting(bool on);
    bool PaintingSuspended() const { return suspended_; }
    bool InsideMapCorners(double lat, double lon) const;
    // The view as put on the clipboard: the back buffer without its outer 2
    // pixels, framed by a black rectangle.
    QImage ViewImage();
    void CopyViewToClipboard();
    const TZoomHistory& ZoomHistory() const { return history_; }

    TPixel MouseDownPixel() const { return mouseDown_; }
    double MouseDownLat() const;
    double MouseDownLong() const;

    // ---- rendering
    // Renders the frame into the back buffer now (painting does it when the
    // view changed).
    void Render();
    const QImage& BackBuffer() const { return backBuffer_; }
    // The magnification the zoom cache was built with (0: none) and how
    // often it was built.
    double CacheMagnification() const { return cacheMag_; }
    int CacheBuildCount() const { return cacheBuilds_; }
    bool ZoomWindowActive() const { return zoomWindActive_; }
    bool RubberBandActive() const { return rubberActive_; }

    // ---- landmarks (Landmarks.h; indexes 1..LandmarkCount, 0 = none).
    // Every change repaints.
    // Offered to OnLandMarkAction first; appended unless vetoed.
    void AddLandmark(const TLandMark& landmark);
    // A whole set, each offered to OnLandMarkAction, with one repaint.
    void AddLandmarks(const std::vector<TLandMark>& landmarks);
    // A class outside 0..255 means every class.
    int FindNearestLandmark(int cls, double lat, double lon) const {
        return landmarks_.FindNearest(cls, lat, lon);
    }
    void RemoveNearestLandmark(int cls, double lat, double lon);
    void RemoveLandmarksOfClass(int cls);
    void ClearLandmarks();
    TLandMark GetLandmark(int index) const { return landmarks_.Get(index); }
    void SetLandmark(int index, const TLandMark& landmark);
    int LandmarkCount() const { return landmarks_.Count(); }
    const TLandmarkTable& Landmarks() const { return landmarks_; }
    int HighlightedLandmark() const { return landmarks_.Highlighted(); }
    void SetHighlightedLandmark(int index);
    const THighlightLook& HighlightLook() const { return highlightLook_; }
    void SetHighlightColors(const QColor& line, const QColor& fill, bool transparent);
    bool ClassVisible(int cls) const { return landmarks_.ClassVisible(cls); }
    void SetClassVisible(int cls, bool visible);
    int LandmarkLimit() const { return landmarks_.Limit(); }
    // Taken only above 1000.
    void SetLandmarkLimit(int limit);
    // Symbols drawn by the last render (the highlight not counted).
    int LandmarksDrawn() const { return landmarksDrawn_; }
    // The thinning's random numbers, for reproducible pictures.
    void SeedThinning(unsigned seed) { rng_.seed(seed); }

    // ---- events
    // Action laAdd or laRemove; clearing `allowed` vetoes it.
    std::function<void(TGeoMap&, bool& allowed, int action, const TLandMark&)> OnLandMarkAction;
    // Each landmark about to be drawn at frame point `at`; setting
    // `handled` leaves its symbol out.
    std::function<void(TGeoMap&, bool& handled, QPainter&, TPixel at, const TLandMark&)> OnDrawLandmark;
    // After the landmarks, before the highlighted landmark and the frame.
    std::function<void(TGeoMap&, QPainter&)> OnDataRendered;
    std::function<void(TGeoMap&)> OnZoomPan;
    std::function<void(TGeoMap&, TPixel)> OnBeginRubberBand;
    std::function<void(TGeoMap&, TPixel)> OnContinueRubberBand;
    std::function<void(TGeoMap&, TPixel)> OnEndRubberBand;
    std::function<void(TGeoMap&, TLoadStage, int percentDone, const std::string& msg)> OnDataLoading;
    // May replace the name of the file that LoadMapImage opens.
    std::function<void(TGeoMap&, std::string& fileName)> OnMapImageRequest;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Changed();  // the frame must be rendered again
    void TakeImage(QImage image, const std::string& name);
    void EmptyView();
    void UpdateCache();
    void DrawMap(QPainter& p);
    void DrawGraticule(QPainter& p);
    void DrawFrame(QPainter& p);
    TDrawLandmarkHook LandmarkHook();
    void Loading(TLoadStage stage, int percent, const std::string& msg);
    TViewSize ViewSize() const { return {width(), height()}; }
    TViewSize ImageSize() const { return {imageWidth_, imageHeight_}; }

    std::string name_;
    TCalibration calibration_;
    QImage image_;
    std::string imageName_;
    int imageWidth_ = 0, imageHeight_ = 0;
    TViewState view_;

    bool antiAlias_ = true;
    double cacheMagLimit_ = kDefaultCacheMagLimit;
    QColor colorBackGnd_{192, 192, 192};
    QColor colorGraticule_{0, 0, 255};
    QColor colorCalibPoints_{255, 0, 0};
    QColor colorFrame_{0, 0, 0};
    bool confinePan_ = true;
    std::string emptyMsg_ = "GeoMap: empty";
    TFrameStyle frameStyle_ = fsSimple;
    double gratLineDist_ = 0;
    TMouseActMode mouseAction_ = maPan;
    TShowGrat showGraticule_ = sgNone;

    QImage backBuffer_;
    bool dirty_ = true;
    QSize renderedSize_;  // the control's size at the last render
    QImage cache_;
    double cacheMag_ = 0;
    bool cacheAntiAlias_ = false;
    int cacheBuilds_ = 0;
    bool suspended_ = false;

    TPixel mouseDown_;
    // Pan and zoom drag.
    bool dragging_ = false;
    TPixel dragStartMouse_, dragStartPan_;
    // Zoom window, in screen pixels.
    bool zoomWindActive_ = false;
    TPixel zoomStart_, zoomEnd_;
    // Rubber band: anchor in image pixels, end in screen pixels.
    bool rubberActive_ = false;
    bool rubberHasEnd_ = false;
    TPixel rubberAnchor_, rubberEnd_;
    TZoomHistory history_;

    TLandmarkTable landmarks_;
    THighlightLook highlightLook_;
    std::mt19937 rng_{std::random_device{}()};
    int landmarksDrawn_ = 0;
};

}  // namespace velmora
