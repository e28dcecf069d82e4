/*
 * Shows one map image in a Qt widget with its calibration graticule and landmarks, and handles
 * zooming, panning and rubber-band lines with the mouse. Setters that alter the picture call
 * Changed, which marks it dirty and schedules a repaint unless painting is suspended. paintEvent
 * re-renders into an off-screen back buffer only when dirty or resized, copies it to the screen
 * and draws drag feedback on that copy alone. Images arrive through LoadMapImage or
 * AssignMapImage, both ending in TakeImage.
 */
#include "TGeoMap.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

#include "CalibrationFile.h"
#include "DrawGraticule.h"
#include "DrawMapImage.h"
#include "KVL_Error.h"
#include "ShellFiles.h"

namespace velmora {

namespace {

QPoint Q(TPixel p) { return {p.X, p.Y}; }
TPixel P(QPoint p) { return {p.x(), p.y()}; }

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Calibration files store the image name lower-cased; on a file system that
// tells letter cases apart, find the file the name was made from, folder by
// folder. An ambiguous or missing part leaves the name as it is.
QString FindIgnoringCase(const QString& path) {
    // An existing or empty path is returned untouched, so the search runs only when the exact name
    // fails.
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    const QString clean = QDir::cleanPath(QDir(path).isAbsolute() ? path : QDir::current().absoluteFilePath(path));
    const QStringList parts = clean.split('/', Qt::SkipEmptyParts);
    // Walks from the root one part at a time: "/maps/alps.jpg" in a folder holding only "Alps.JPG"
    // gives "/maps/Alps.JPG", but "Alps.jpg" and "ALPS.jpg" together return the original path.
    QString found = "/";
    for (const QString& part : parts) {
        QDir dir(found);
        if (QFileInfo::exists(dir.filePath(part))) {
            found = dir.filePath(part);
            continue;
        }
        QString match;
        for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.compare(part, Qt::CaseInsensitive) != 0) continue;
            if (!match.isEmpty()) return path;
            match = entry;
        }
        if (match.isEmpty()) return path;
        found = dir.filePath(match);
    }
    return found;
}

}  // namespace

TGeoMap::TGeoMap(QWidget* parent, std::string name)
    : QWidget(parent), name_(std::move(name)), calibration_(name_) {
    resize(500, 400);
    setMouseTracking(true);  // moves without a button end drags and draw the rubber band
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Calibration changes repaint the map; landmark actions go to this widget's OnLandMarkAction
    // with the widget passed along, and are dropped when it is unset.
    calibration_.OnChanged = [this] { Changed(); };
    landmarks_.OnLandMarkAction = [this](bool& allowed, int action, const TLandMark& m) {
        if (OnLandMarkAction) OnLandMarkAction(*this, allowed, action, m);
    };
}

TGeoMap::~TGeoMap() = default;

// ------------------------------------------------------------- landmarks

void TGeoMap::AddLandmark(const TLandMark& landmark) {
    // Repaints only when the set reports the landmark was added.
    if (landmarks_.Add(landmark)) Changed();
}

void TGeoMap::AddLandmarks(const std::vector<TLandMark>& landmarks) {
    // Add results are ignored here; one Changed after the batch avoids a repaint request per
    // landmark.
    for (const TLandMark& m : landmarks) landmarks_.Add(m);
    Changed();
}

void TGeoMap::RemoveNearestLandmark(int cls, double lat, double lon) {
    landmarks_.RemoveNearest(cls, lat, lon);
    Changed();
}

void TGeoMap::RemoveLandmarksOfClass(int cls) {
    landmarks_.RemoveOfClass(cls);
    Changed();
}

void TGeoMap::ClearLandmarks() {
    landmarks_.Clear();
    Changed();
}

void TGeoMap::SetLandmark(int index, const TLandMark& landmark) {
    if (landmarks_.Set(index, landmark)) Changed();
}

void TGeoMap::SetHighlightedLandmark(int index) {
    if (landmarks_.SetHighlighted(index)) Changed();
}

void TGeoMap::SetHighlightColors(const QColor& line, const QColor& fill, bool transparent) {
    highlightLook_ = {line, fill, transparent};
    Changed();
}

void TGeoMap::SetClassVisible(int cls, bool visible) {
    landmarks_.SetClassVisible(cls, visible);
    Changed();
}

void TGeoMap::SetLandmarkLimit(int limit) {
    if (landmarks_.SetLimit(limit)) Changed();
}

TDrawLandmarkHook TGeoMap::LandmarkHook() {
    // With no handler the hook is empty, leaving the drawing code nothing to call; otherwise the
    // lambda passes this widget on and reports whether the handler set `handled`.
    if (!OnDrawLandmark) return {};
    return [this](QPainter& p, TPixel at, const TLandMark& m) {
        bool handled = false;
        OnDrawLandmark(*this, handled, p, at, m);
        return handled;
    };
}

void TGeoMap::Changed() {
    dirty_ = true;
    if (!suspended_) update();
}

void TGeoMap::SetAntiAlias(bool on) {
    antiAlias_ = on;
    Changed();
}

void TGeoMap::SetCacheMagLimit(double limit) {
    cacheMagLimit_ = ClampCacheMagLimit(limit);
    Changed();
}

void TGeoMap::SetColorBackGnd(const QColor& c) { colorBackGnd_ = c; Changed(); }
void TGeoMap::SetColorGraticule(const QColor& c) { colorGraticule_ = c; Changed(); }
void TGeoMap::SetColorCalibPoints(const QColor& c) { colorCalibPoints_ = c; Changed(); }
void TGeoMap::SetColorFrame(const QColor& c) { colorFrame_ = c; Changed(); }
void TGeoMap::SetEmptyMsg(std::string msg) { emptyMsg_ = std::move(msg); Changed(); }
void TGeoMap::SetFrameStyle(TFrameStyle style) { frameStyle_ = style; Changed(); }
void TGeoMap::SetGratLineDist(double degrees) { gratLineDist_ = ClampGratLineDist(degrees); Changed(); }
void TGeoMap::SetShowGraticule(TShowGrat mode) { showGraticule_ = mode; Changed(); }

void TGeoMap::SetMouseAction(TMouseActMode mode) {
    mouseAction_ = mode;
    // Switching modes drops any drag, zoom window or rubber band in progress; update suffices
    // because those show only on the screen copy, not in the back buffer.
    dragging_ = zoomWindActive_ = rubberActive_ = false;
    update();
}

void TGeoMap::SetMagnification(double magnification) {
    view_.Magnification = ClampMagnification(magnification);
    Changed();
}

// ------------------------------------------------------------------ image

void TGeoMap::Loading(TLoadStage stage, int percent, const std::string& msg) {
    if (OnDataLoading) OnDataLoading(*this, stage, percent, msg);
}

void TGeoMap::TakeImage(QImage image, const std::string& name) {
    // One opaque 32-bit format for the map, the cache and the back buffer:
    // the raster engine's fastest path for blits and smooth scaling.
    if (!image.isNull() && image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
    image_ = std::move(image);
    imageName_ = name;
    imageWidth_ = image_.width();
    imageHeight_ = image_.height();
    calibration_.SetImageSize(imageWidth_, imageHeight_);
    // A new image starts at pan 0, 0, and its cache is dropped together with cacheMag_, since
    // DrawMap uses cache_ whenever cacheMag_ equals the magnification.
    view_.PanX = view_.PanY = 0;
    cache_ = QImage();
    cacheMag_ = 0;
    Changed();
}

void TGeoMap::EmptyView() {
    image_ = QImage();
    imageName_.clear();
    imageWidth_ = imageHeight_ = 0;
    calibration_.SetImageSize(0, 0);
    cache_ = QImage();
    cacheMag_ = 0;
    Changed();
}

void TGeoMap::LoadMapImage(const std::string& fileName) {
    std::string open = fileName;
    // The handler may replace the name to open, but the name kept for the view and for saved
    // calibrations is still `fileName`.
    if (OnMapImageRequest) OnMapImageRequest(*this, open);
    cache_ = QImage();
    cacheMag_ = 0;
    QString path = FindIgnoringCase(QString::fromStdString(open));
    QFileInfo info(path);
    std::string ext = Lower(info.suffix().toStdString());
    // The format comes from the suffix alone, in any letter case: "JPG" and "jpeg" read as JPEG,
    // "bmp" as BMP, and anything else gives no format.
    const char* format = (ext == "jpg" || ext == "jpeg") ? "jpeg" : (ext == "bmp" ? "bmp" : nullptr);
    // A file of another type is treated like a missing one: the view
    // empties rather than keep a picture that no longer matches its name.
    if (!info.isFile() || !format) {
        EmptyView();
        return;
    }
    Loading(lsStarting, 0, open);
    QImageReader reader(path, format);
    QImage image;
    try {
        image = ReadMapImage(reader, open, name_, [&] { Loading(lsRunning, 10, open); });
    } catch (...) {
        // The cache was already dropped, so the view is marked changed before the exception
        // propagates; image_ and imageName_ keep their old values.
        Changed();
        throw;
    }
    TakeImage(std::move(image), fileName);
    Loading(lsEnding, 100, open);
}

void TGeoMap::AssignMapImage(const QImage& image) {
    // The size limit is checked before the image is taken, and "$unknown$" gives imageName_ the
    // non-empty value that Render needs to draw a map.
    CheckMapPixelLimit(name_, image.width(), image.height());
    TakeImage(image, "$unknown$");
}

void TGeoMap::ClearMap() {
    calibration_.ClearCalibration();
    EmptyView();
}

// ------------------------------------------------------------ calibration

char TGeoMap::DecimalSeparator() {
    // The locale's decimal point is used only when it is one ASCII character, such as ','; any
    // other form falls back to '.'.
    QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

void TGeoMap::SaveCalibration(std::string& stream, std::string_view identifier) {
    // Corners are recalculated, and the current image name is stored with the unchanged caption
    // before the text is written.
    calibration_.CalcMapCorners();
    calibration_.SetNames(imageName_, calibration_.Data().Caption);
    WriteCalibData(stream, true, identifier, calibration_.CalibModel(), calibration_.Data(), DecimalSeparator());
}

void TGeoMap::SaveCalibration(const std::string& fileName, std::string_view identifier) {
    std::string text;
    SaveCalibration(text, identifier);
    WriteFileReplacing(fileName, text);
}

bool TGeoMap::LoadCalibration(const std::string& fileName, std::string_view identifier) {
    std::string text;
    try {
        // A file that cannot be read gives false instead of an exception; readable text goes to
        // LoadCalibrationText, whose callback loads the image the calibration names.
        text = ReadWholeFile(fileName);
    } catch (const EInOutError&) {
        return false;
    }
    return LoadCalibrationText(text, identifier);
}

bool TGeoMap::LoadCalibrationText(std::string_view text, std::string_view identifier) {
    return velmora::LoadCalibration(calibration_, text, identifier,
                                    [this](const std::string& name) { LoadMapImage(name); });
}

// ------------------------------------------------------------------- view

void TGeoMap::SetPan(TPixel image) {
    view_.PanX = image.X;
    view_.PanY = image.Y;
    Changed();
}

void TGeoMap::CenterOnPixel(TPixel image) {
    velmora::CenterOnPixel(view_, ViewSize(), ImageSize(), image);
    Changed();
}

void TGeoMap::CenterOnLatLong(double lat, double lon) {
    if (velmora::CenterOnLatLong(view_, ViewSize(), ImageSize(), calibration_, lat, lon)) Changed();
}

void TGeoMap::ZoomToFit() {
    velmora::ZoomToFit(view_, ViewSize(), ImageSize());
    Changed();
}

void TGeoMap::ConfinePan() {
    velmora::ConfinePan(view_, ViewSize(), ImageSize());
    Changed();
}

void TGeoMap::SuspendPainting(bool on) {
    suspended_ = on;
    if (!on) Changed();
}

bool TGeoMap::InsideMapCorners(double lat, double lon) const {
    return velmora::InsideMapCorners(calibration_.Data().Corners, lat, lon);
}

double TGeoMap::MouseDownLat() const {
    bool valid = false;
    // Both give 0 when the calibration cannot convert the last press, so 0 also stands for no
    // value.
    double v = calibration_.PixelToLat(mouseDown_.X, mouseDown_.Y, valid);
    return valid ? v : 0;
}

double TGeoMap::MouseDownLong() const {
    bool valid = false;
    double v = calibration_.PixelToLong(mouseDown_.X, mouseDown_.Y, valid);
    return valid ? v : 0;
}

QImage TGeoMap::ViewImage() {
    // Keeps the back buffer's inner area inside a fixed border: in a 500-pixel-wide widget,
    // columns 2 to 497 come from the buffer, 1 and 498 are black, 0 and 499 white.
    if (dirty_ || renderedSize_ != size()) Render();
    QImage out(width(), height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    QRect inner(2, 2, width() - 4, height() - 4);
    if (inner.isValid()) p.drawImage(inner.topLeft(), backBuffer_, inner);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(1, 1, width() - 3, height() - 3);  // through (1, 1) and (width - 2, height - 2)
    return out;
}

void TGeoMap::CopyViewToClipboard() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(ViewImage());
}

// -------------------------------------------------------------- rendering

void TGeoMap::UpdateCache() {
    const double mag = view_.Magnification;
    // The cache is kept when it matches both magnification and anti-aliasing; at or above
    // cacheMagLimit_ none is built, and the negated test also skips a NaN magnification.
    if ((cacheMag_ == mag && cacheAntiAlias_ == antiAlias_) || !(mag < cacheMagLimit_)) return;
    if (image_.isNull()) return;
    cache_ = ScaleMapImage(image_, mag, antiAlias_);
    cacheMag_ = mag;
    cacheAntiAlias_ = antiAlias_;
    ++cacheBuilds_;
}

void TGeoMap::DrawMap(QPainter& p) {
    // Render calls UpdateCache first, so below the limit the cache matches; otherwise the full
    // image is scaled while drawing.
    if (cacheMag_ != view_.Magnification)
        DrawMapImage(p, image_, view_, size(), antiAlias_);
    else
        DrawScaledMapImage(p, cache_, view_, size());
}

void TGeoMap::DrawGraticule(QPainter& p) {
    if (showGraticule_ == sgLines || showGraticule_ == sgPointsAndLines)
        DrawGraticuleLines(p, calibration_, view_, size(), gratLineDist_, colorGraticule_, false);
    if (showGraticule_ == sgPoints || showGraticule_ == sgPointsAndLines)
        DrawCalibrationMarkers(p, calibration_, view_, colorCalibPoints_);
}

void TGeoMap::DrawFrame(QPainter& p) {
    DrawFrameStyle(p, QRect(0, 0, width(), height()), frameStyle_);
}

void TGeoMap::Render() {
    const int w = std::max(1, width()), h = std::max(1, height());
    // The back buffer only grows, so after a shrink it is larger than the widget; the clip and
    // fill keep drawing to the current w by h area.
    if (backBuffer_.width() < w || backBuffer_.height() < h)
        backBuffer_ = QImage(std::max(w, backBuffer_.width()), std::max(h, backBuffer_.height()),
                             QImage::Format_RGB32);
    QPainter p(&backBuffer_);
    p.setClipRect(0, 0, w, h);
    p.fillRect(0, 0, w, h, colorBackGnd_);
    // An empty image name shows emptyMsg_ in the frame colour, 10 pixels in from the top-left
    // corner.
    if (imageName_.empty()) {
        p.setPen(colorFrame_);
        p.drawText(QRect(10, 10, std::max(1, w - 10), std::max(1, h - 10)), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(emptyMsg_));
    } else {
        // Layer order: map, graticule, landmarks, the OnDataRendered handler, then the highlighted
        // landmark, which stays above the handler's drawing.
        UpdateCache();
        DrawMap(p);
        if (showGraticule_ != sgNone) DrawGraticule(p);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        const TLandmarkFrame frame{calibration_, view_, QSize(w, h)};
        const TDrawLandmarkHook hook = LandmarkHook();
        landmarksDrawn_ = landmarks_.Count() > 0 ? DrawLandmarks(p, landmarks_, frame, rng_, hook) : 0;
        if (OnDataRendered) OnDataRendered(*this, p);
        DrawHighlightedLandmark(p, landmarks_, frame, highlightLook_, hook);
    }
    // The handler may have changed the painter's hints or composition mode, so both are reset
    // before the frame is drawn.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawFrame(p);
    dirty_ = false;
    renderedSize_ = size();
}

void TGeoMap::paintEvent(QPaintEvent*) {
    if (suspended_) return;
    if (dirty_ || renderedSize_ != size()) Render();
    QPainter p(this);
    p.drawImage(QPoint(0, 0), backBuffer_, QRect(0, 0, width(), height()));
    // Feedback goes on the screen copy only, inverted so it shows on any map.
    if (zoomWindActive_ || (rubberActive_ && rubberHasEnd_)) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        if (zoomWindActive_) p.drawRect(QRect(Q(zoomStart_), Q(zoomEnd_)).normalized());
        // The anchor is kept in image coordinates and converted on each paint, so it follows
        // zooming and panning; the end is a screen position.
        if (rubberActive_ && rubberHasEnd_) p.drawLine(Q(ImageToScreen(rubberAnchor_)), Q(rubberEnd_));
    }
}

// ------------------------------------------------------------------ mouse

void TGeoMap::mousePressEvent(QMouseEvent* event) {
    const TPixel screen = P(event->position().toPoint());
    mouseDown_ = ScreenToImage(screen);
    switch (mouseAction_) {
    case maZoomWind:
        if (event->button() == Qt::LeftButton && rect().contains(Q(screen))) {
            zoomWindActive_ = true;
            zoomStart_ = zoomEnd_ = screen;
            update();
        }
        break;
    case maRubberBand:
        if (event->button() != Qt::LeftButton) break;
        // A first left click starts a band at the press point, Ctrl+click starts a new segment
        // there without ending it, and any other left click ends it.
        if (!rubberActive_) {
            rubberActive_ = true;
            rubberHasEnd_ = false;
            rubberAnchor_ = mouseDown_;
            if (OnBeginRubberBand) OnBeginRubberBand(*this, mouseDown_);
        } else if (event->modifiers() & Qt::ControlModifier) {
            rubberAnchor_ = mouseDown_;
            rubberHasEnd_ = false;
            update();
            if (OnContinueRubberBand) OnContinueRubberBand(*this, mouseDown_);
        } else {
            rubberActive_ = false;
            update();
            if (OnEndRubberBand) OnEndRubberBand(*this, mouseDown_);
        }
        break;
    case maPan:
    case maPanHoriz:
    case maPanVert:
    // A press only clears dragging_; the drag's starting point comes from the first move with the
    // left button held.
    case maZoomDrag: dragging_ = false; break;
    default: break;
    }
    QWidget::mousePressEvent(event);
}

void TGeoMap::mouseMoveEvent(QMouseEvent* event) {
    const TPixel screen = P(event->position().toPoint());
    const bool left = event->buttons() & Qt::LeftButton;
    switch (mouseAction_) {
    case maPan:
    case maPanHoriz:
    case maPanVert:
    case maZoomDrag:
        if (!left) {
            dragging_ = false;
        } else if (!dragging_) {
            dragging_ = true;
            dragStartMouse_ = screen;
            dragStartPan_ = {view_.PanX, view_.PanY};
        } else if (rect().contains(Q(screen))) {
            if (mouseAction_ == maZoomDrag)
                ZoomDrag(view_, ViewSize(), dragStartMouse_, screen);
            else
                PanDrag(view_, dragStartMouse_, dragStartPan_, screen, mouseAction_ != maPanVert,
                        mouseAction_ != maPanHoriz);
            if (confinePan_) velmora::ConfinePan(view_, ViewSize(), ImageSize());
            Changed();
            if (OnZoomPan) OnZoomPan(*this);
        }
        break;
    case maZoomWind:
        if (zoomWindActive_) {
            // The corner is clamped into the widget: in a 500-pixel-wide view, x = 620 becomes 499
            // and x = -5 becomes 0.
            zoomEnd_ = {std::clamp(screen.X, 0, std::max(0, width() - 1)),
                        std::clamp(screen.Y, 0, std::max(0, height() - 1))};
            update();
        }
        break;
    case maRubberBand:
        if (rubberActive_) {
            rubberEnd_ = screen;
            rubberHasEnd_ = true;
            update();
        }
        break;
    default: break;
    }
    QWidget::mouseMoveEvent(event);
}

void TGeoMap::mouseReleaseEvent(QMouseEvent* event) {
    switch (mouseAction_) {
    case maZoomWind:
        if (!zoomWindActive_) break;
        // The right button cancels the window; the left applies it, and the view counts as changed
        // only when ZoomWindow returns true.
        if (event->button() == Qt::RightButton) {
            zoomWindActive_ = false;
            update();
        } else if (event->button() == Qt::LeftButton) {
            zoomWindActive_ = false;
            update();
            if (ZoomWindow(view_, ViewSize(), zoomStart_, zoomEnd_)) {
                Changed();
                if (OnZoomPan) OnZoomPan(*this);
            }
        }
        break;
    case maPan:
    case maPanHoriz:
    case maPanVert:
    case maZoomDrag:
        dragging_ = false;
        // Every release in these modes stores the view in history_, even after a click with no
        // drag.
        history_.Push(view_);
        break;
    default: break;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace velmora
