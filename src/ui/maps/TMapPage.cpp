/*
 * Builds the map page: a TGeoMap with its own scroll bars, a toolbar, a context menu, a side panel
 * and a status line. The map's callbacks drive the page: zooms and pans made inside the map
 * refresh the magnification field and the scroll bars, and the rubber band measures distances. The
 * page's zoom commands go through ZoomTo, which keeps the image pixel at the view's centre in
 * place. Afterwards AfterZoom updates the field and the bars. The display settings shared with
 * TMapDisplayBox reach the map through ApplyDisplay, which every display or icon change calls and
 * which ends in a re-render. The owner is told through OnLoadAnotherMap, OnDisplayChanged and
 * OnPositionCopied.
 */
#include "TMapPage.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <cstdio>

#include "DrawPhotoMarks.h"
#include "KVL_GeoDB.h"
#include "KVL_Math2.h"
#include "MapViewMath.h"
#include "PhotoStrips.h"
#include "PosCoordText.h"
#include "QtColours.h"
#include "TBabelfish2000.h"
#include "TMapDisplayBox.h"

namespace velmora {

namespace {

// One icon of the strip with the mask applied: where the mask is white the
// map shows through, as AND with the mask and OR with the icon gives.
QImage MaskedIcon(const QImage& strip, int index) {
    // The strip holds three tiles of kPhotoMarkSize side by side: normal, selected and mask. For a
    // tile width s, icon 1 is taken from x = s..2s-1, and the mask always from x = 2s..3s-1.
    QImage icon = strip.copy(index * kPhotoMarkSize, 0, kPhotoMarkSize, kPhotoMarkSize)
                      .convertToFormat(QImage::Format_ARGB32);
    const QImage mask = strip.copy(2 * kPhotoMarkSize, 0, kPhotoMarkSize, kPhotoMarkSize)
                            .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < kPhotoMarkSize; ++y)
        for (int x = 0; x < kPhotoMarkSize; ++x)
            if (qGray(mask.pixel(x, y)) > 127) icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    return icon;
}

}  // namespace

TMapPage::TMapPage(TBabelfish2000& bf, TGeoDB& db, TMapDisplaySettings& display, const TPositionFormat& format,
                   QWidget* parent)
    : QWidget(parent), bf_(bf), db_(db), display_(display), format_(format) {
    setObjectName("PageMap");

    map_ = new TGeoMap(this);
    map_->setObjectName("GeoMap1");
    // The empty map area takes the window's button colour, so it blends with the panel around it.
    map_->SetColorBackGnd(palette().color(QPalette::Button));
    map_->SetEmptyMsg(bf_.Translate(Tr("no map loaded")));
    map_->SetFrameStyle(fsNone);
    map_->SetCalibModel(cmBiquadraticPn);
    map_->SetGratLineDist(1);
    map_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    map_->setMinimumSize(200, 150);
    // The page sees the map's events first through its eventFilter.
    map_->installEventFilter(this);
    // Photos without a position are dragged here from the photo strip.
    map_->setAcceptDrops(true);
    map_->OnDataRendered = [this](TGeoMap& m, QPainter& p) { DataRendered(m, p); };
    // Zooms and pans made inside the map refresh the same two displays that the page's own zoom
    // commands refresh through AfterZoom.
    map_->OnZoomPan = [this](TGeoMap&) {
        UpdateMagnificationField();
        UpdateScrollBars();
    };
    map_->OnBeginRubberBand = [this](TGeoMap&, TPixel image) { BeginDistance(image); };
    map_->OnContinueRubberBand = [this](TGeoMap&, TPixel image) { ContinueDistance(image); };
    map_->OnEndRubberBand = [this](TGeoMap&, TPixel) { EndDistance(); };

    hScroll_ = new QScrollBar(Qt::Horizontal, this);
    hScroll_->setObjectName("ScrollBarHoriz");
    vScroll_ = new QScrollBar(Qt::Vertical, this);
    vScroll_->setObjectName("ScrollBarVert");
    // The scroll bars pan the map directly. UpdateScrollBars blocks their signals while it sets
    // them, so syncing the bars to the map never pans it back.
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) { map_->SetPan({v, map_->PanY()}); });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) { map_->SetPan({map_->PanX(), v}); });

    // Toolbar: mouse modes, zoom, magnification, copy commands, side panel.
    auto* bar = new QWidget(this);
    bar->setObjectName("MapToolBar");
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    auto* modes = new QActionGroup(this);
    // Each mode action joins the modes group, which is exclusive by default, so only one mode is
    // checked at a time. The action is also given a tool button and returned, so the context menu
    // can share it.
    const auto modeAction = [&](const char* name, const char* text, const char* hint, TMouseActMode mode) {
        QAction* action = modes->addAction(text);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, mode] { SetMouseMode(mode); });
        auto* button = new QToolButton(bar);
        button->setObjectName(QString(name) + "Button");
        button->setDefaultAction(action);
        barLayout->addWidget(button);
        return action;
    };
    modePan_ = modeAction("SBMapPan", "BF_Pan", "BF_move the map with the mouse", maPan);
    modeZoomWind_ = modeAction("SBMapZoomWindow", "BF_Zoom Window", "BF_zoom to a rectangle drawn with the mouse",
                               maZoomWind);
    modeDistance_ = modeAction("SBMapDistance", "BF_Distance", "BF_measure distances on the map", maRubberBand);
    // Pan is the starting mode, the same one MapLoaded selects.
    modePan_->setChecked(true);
    // Move Photo is kept out of the mode group: it is a toggle over whichever mode is set, and
    // that mode comes back when it is turned off.
    movePhoto_ = new QAction("BF_Move Photo", this);
    movePhoto_->setObjectName("SBMovePhoto");
    movePhoto_->setToolTip("BF_move the selected photo to another place on the map");
    movePhoto_->setCheckable(true);
    connect(movePhoto_, &QAction::toggled, this, &TMapPage::SetMovePhotoMode);
    auto* moveButton = new QToolButton(bar);
    moveButton->setObjectName("SBMovePhotoButton");
    moveButton->setDefaultAction(movePhoto_);
    barLayout->addWidget(moveButton);
    barLayout->addSpacing(8);
    connect(AddTool(bar, "SBZoomIn", "+", "BF_zoom in"), &QToolButton::clicked, this, &TMapPage::ZoomIn);
    connect(AddTool(bar, "SBZoomOut", "-", "BF_zoom out"), &QToolButton::clicked, this, &TMapPage::ZoomOut);
    connect(AddTool(bar, "SBZoomFit", "BF_Fit", "BF_show the whole map"), &QToolButton::clicked, this,
            &TMapPage::ZoomFit);
    // The magnification field is a button that shows the current percentage; clicking it zooms to
    // 1:1.
    magField_ = AddTool(bar, "EdMagnification", "100%", "BF_Zoom 1:1");
    magField_->setMinimumWidth(60);
    connect(magField_, &QToolButton::clicked, this, &TMapPage::ZoomOneToOne);
    barLayout->addSpacing(8);
    connect(AddTool(bar, "SBCopyMapImage", "BF_Copy Image to Clipboard", "BF_Copy Image to Clipboard"),
            &QToolButton::clicked, this, &TMapPage::CopyImageToClipboard);
    connect(AddTool(bar, "SBShowHideControls", "BF_show/hide map controls", "BF_show/hide map controls"),
            &QToolButton::clicked, this, &TMapPage::ToggleControls);
    // A picture, not a caption: the bar must fit the narrowest window.
    QToolButton* loadMap = AddTool(bar, "SBLoadAnotherMap", "", "BF_load another map");
    loadMap->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(loadMap, &QToolButton::clicked, this, [this] {
        if (OnLoadAnotherMap) OnLoadAnotherMap();
    });
    barLayout->addStretch(1);
    mapName_ = new QLabel(this);
    mapName_->setObjectName("LblMapName");
    QFont bold = mapName_->font();
    bold.setBold(true);
    mapName_->setFont(bold);
    // A long name is cut rather than widening the window beyond the bar.
    mapName_->setMinimumWidth(1);
    barLayout->addWidget(mapName_);

    // The map's context menu: the mouse modes and the copy commands.
    map_->setContextMenuPolicy(Qt::ActionsContextMenu);
    map_->addActions({modePan_, modeZoomWind_, modeDistance_});
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    map_->addAction(separator);
    auto* copyImage = new QAction("BF_Copy Image to Clipboard", this);
    copyImage->setObjectName("PopmenCopyMapImage");
    connect(copyImage, &QAction::triggered, this, &TMapPage::CopyImageToClipboard);
    auto* copyPosition = new QAction("BF_Copy Cursor Position to Clipboard", this);
    copyPosition->setObjectName("PopmenCopyCursorPosition");
    connect(copyPosition, &QAction::triggered, this, &TMapPage::CopyCursorPositionToClipboard);
    map_->addActions({copyImage, copyPosition});

    sideTabs_ = new QTabWidget(this);
    sideTabs_->setObjectName("MapSideTabs");
    panel_ = new QWidget(sideTabs_);
    panel_->setObjectName("PanelMapControls");
    CreateSidePanel(panel_);
    sideTabs_->addTab(panel_, "BF_Options");

    auto* status = new QWidget(this);
    status->setObjectName("MapStatusLine");
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 0, 4, 0);
    const auto field = [&](const char* name, int width) {
        auto* label = new QLabel(status);
        label->setObjectName(name);
        label->setMinimumWidth(width);
        label->setFrameShape(QFrame::StyledPanel);
        statusLayout->addWidget(label);
        return label;
    };
    statusX_ = field("LblMapX", 60);
    statusY_ = field("LblMapY", 60);
    statusLat_ = field("LblMapLat", 130);
    statusLong_ = field("LblMapLong", 130);
    statusMag_ = field("LblMapMag", 60);
    distance_ = field("LblMapDistance", 300);
    distance_->hide();
    statusLayout->addStretch(1);

    auto* mapArea = new QGridLayout;
    mapArea->setSpacing(0);
    mapArea->addWidget(map_, 0, 0);
    mapArea->addWidget(vScroll_, 0, 1);
    mapArea->addWidget(hScroll_, 1, 0);
    auto* middle = new QHBoxLayout;
    middle->addLayout(mapArea, 1);
    middle->addWidget(sideTabs_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(middle, 1);
    layout->addWidget(status);

    // The timer runs CyclePreview every kPreviewCycleMs; it is only created here, not started.
    cycle_ = new QTimer(this);
    cycle_->setInterval(kPreviewCycleMs);
    connect(cycle_, &QTimer::timeout, this, &TMapPage::CyclePreview);

    // An empty pixmap fails the size test in SetPhotoIcons, so the drawn photo marks are used
    // until a strip is supplied.
    SetPhotoIcons(QPixmap());
    ApplyDisplay();
    UpdateMagnificationField();
    UpdateScrollBars();
}

// Relies on bar already having its layout, created before the first call; otherwise layout() would
// be null.
QToolButton* TMapPage::AddTool(QWidget* bar, const char* name, const QString& text, const char* hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    bar->layout()->addWidget(button);
    return button;
}

void TMapPage::CreateSidePanel(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 0, 0, 0);
    markPhotos_ = new QCheckBox("BF_Indicate Photo Positions", panel);
    markPhotos_->setObjectName("CBIndicatePhotos");
    markPhotos_->setChecked(true);
    connect(markPhotos_, &QCheckBox::toggled, this, [this] {
        map_->Render();
        map_->update();
    });
    layout->addWidget(markPhotos_);
    posFilter_ = new QComboBox(panel);
    posFilter_->setObjectName("CBoxPosFilter");
    // Item indexes equal the filter values, which is what the pfPublished and pfUnpublished
    // comparison below depends on.
    for (std::string_view caption : kPhotoPosFilterCaptions)
        posFilter_->addItem(QString::fromUtf8("BF_") + QString::fromUtf8(caption.data(), int(caption.size())));
    connect(posFilter_, &QComboBox::currentIndexChanged, this, [this] { PhotosChanged(); });
    // "Pub" flips between the published and the unpublished photos; the
    // filter's change redraws the map.
    auto* pub = new QToolButton(panel);
    pub->setObjectName("BtnPub");
    pub->setText("BF_Pub");
    connect(pub, &QToolButton::clicked, this, [this] {
        // From Published it switches to Unpublished; from any other index it switches to
        // Published.
        posFilter_->setCurrentIndex(posFilter_->currentIndex() == pfPublished ? pfUnpublished : pfPublished);
    });
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(posFilter_, 1);
    filterRow->addWidget(pub);
    layout->addLayout(filterRow);
    // The box edits display_ in place. Its callback re-applies the settings to the map and then
    // tells the owner, which can reload other windows that show the same settings.
    displayBox_ = new TMapDisplayBox(display_, [this] {
        ApplyDisplay();
        if (OnDisplayChanged) OnDisplayChanged();
    }, panel);
    displayBox_->setObjectName("BoxMapDisplay");
    layout->addWidget(displayBox_);
    preview_ = new QLabel(panel);
    preview_->setObjectName("ImgPhotoPreview");
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setMinimumSize(130, 130);
    layout->addWidget(preview_);
    previewName_ = new QLabel(panel);
    previewName_->setObjectName("LblPhotoPreview");
    previewName_->setAlignment(Qt::AlignCenter);
    previewName_->setWordWrap(true);
    layout->addWidget(previewName_);
    layout->addStretch(1);
    panel->setMinimumWidth(330);
    panel->setMaximumWidth(360);
}

void TMapPage::MapLoaded(const std::string& name) {
    SetMouseMode(maPan);
    // A new map always starts in pan mode at magnification 1, then fitted to the view. The
    // graticule distance is taken again from the settings.
    map_->SetGratLineDist(display_.GratDistance());
    map_->SetMagnification(1);
    map_->ZoomToFit();
    // A hidden page has not laid out its view yet: its size is not the one
    // the map will be shown in.
    fitPending_ = !map_->isVisible();
    mapName_->setText(QString::fromStdString(name));
    PhotosChanged();
    AfterZoom();
}

const QString TMapPage::MapName() const {
    return mapName_->text();
}

void TMapPage::ApplyDisplay() {
    // Clamping keeps a stored value outside 0..3 from becoming an invalid TShowGrat: 7 becomes 3
    // (points and lines) and -1 becomes 0 (none).
    map_->SetShowGraticule(static_cast<TShowGrat>(std::clamp(display_.GratDisplayMode, 0, 3)));
    map_->SetColorGraticule(ToQColor(display_.GratColor));
    map_->SetGratLineDist(display_.GratDistance());
    map_->SetAntiAlias(display_.AntiAlias);
    // Drawn marks are rebuilt from the photo colours only while no strip supplies the icons; strip
    // icons ignore those colours.
    if (!iconsFromStrip_) {
        iconNormal_ = DrawnPhotoMark(false, ToQColor(display_.PhotoColFG), ToQColor(display_.PhotoColBG));
        iconSelected_ = DrawnPhotoMark(true, ToQColor(display_.PhotoColFG), ToQColor(display_.PhotoColBG));
    }
    map_->Render();
    map_->update();
}

void TMapPage::ReloadDisplay() {
    displayBox_->Reload();
    ApplyDisplay();
}

void TMapPage::SetPhotoIcons(const QPixmap& strip) {
    // The strip must be at least three tiles wide and one tall, for normal, selected and mask. A
    // smaller or empty pixmap falls back to the drawn marks.
    iconsFromStrip_ = strip.width() >= 3 * kPhotoMarkSize && strip.height() >= kPhotoMarkSize;
    if (iconsFromStrip_) {
        const QImage image = strip.toImage();
        iconNormal_ = MaskedIcon(image, 0);
        iconSelected_ = MaskedIcon(image, 1);
    }
    ApplyDisplay();
}

void TMapPage::PhotosChanged() {
    // Clears photosValid_ before re-rendering. The filter, the map load and this method all go
    // through here.
    photosValid_ = false;
    map_->Render();
    map_->update();
}

bool TMapPage::MarkPhotos() const {
    return markPhotos_->isChecked();
}

bool TMapPage::ShowScale() const {
    return display_.ShowScale;
}

int TMapPage::PosFilter() const {
    return posFilter_->currentIndex();
}

// ---- zoom and pan

void TMapPage::ZoomTo(double magnification) {
    fitPending_ = false;
    // The image pixel under the view's centre is taken before the magnification changes and is
    // centred again afterwards. For example, if (500,300) is at the centre at 2x, it is still
    // there at 4x. Painting is suspended so that the in-between state is never drawn.
    const TPixel centre = map_->ScreenToImage({map_->width() / 2, map_->height() / 2});
    map_->SuspendPainting(true);
    map_->SetMagnification(magnification);
    map_->CenterOnPixel(centre);
    map_->SuspendPainting(false);
    AfterZoom();
}

void TMapPage::ZoomIn() {
    // Zooming in multiplies by kZoomStep and zooming out divides by it, so one step in and one out
    // return to the same magnification, apart from rounding.
    ZoomTo(map_->Magnification() * kZoomStep);
}

void TMapPage::ZoomOut() {
    ZoomTo(map_->Magnification() / kZoomStep);
}

void TMapPage::ZoomOneToOne() {
    ZoomTo(1);
}

void TMapPage::ZoomWheel(double steps) {
    // steps may be fractional or negative: -1 divides by kWheelZoomStep, and 2 multiplies by its
    // square.
    ZoomTo(map_->Magnification() * std::pow(kWheelZoomStep, steps));
}

void TMapPage::ZoomFit() {
    map_->ZoomToFit();
    AfterZoom();
}

void TMapPage::AfterZoom() {
    UpdateMagnificationField();
    UpdateScrollBars();
}

void TMapPage::UpdateMagnificationField() {
    // The percentage is rounded to a whole number: 1.5 shows "150%" and 0.333 shows "33%".
    const QString text = QString::number(map_->Magnification() * 100, 'f', 0) + "%";
    magField_->setText(text);
    statusMag_->setText(text);
}

void TMapPage::UpdateScrollBars() {
    const double mag = map_->Magnification();
    const auto update = [mag](QScrollBar* bar, int viewSize, int imageSize, int pan) {
        // The page step is the view's size in image pixels: 800 screen pixels at magnification 2
        // give 400. It never drops below 1, and the single step is a tenth of the page with the
        // same floor.
        const int page = std::max(1, RoundEven(viewSize / mag));
        const QSignalBlocker block(bar);
        bar->setPageStep(page);
        bar->setSingleStep(std::max(1, page / 10));
        // Positions run to the image size less what one page shows.
        bar->setRange(0, imageSize * mag > viewSize ? std::max(0, imageSize - page) : 0);
        bar->setValue(pan);
    };
    update(hScroll_, map_->width(), map_->MapWidth(), map_->PanX());
    update(vScroll_, map_->height(), map_->MapHeight(), map_->PanY());
}

void TMapPage::SetMouseMode(TMouseActMode mode) {
    map_->SetMouseAction(mode);
    modePan_->setChecked(mode == maPan);
    modeZoomWind_->setChecked(mode == maZoomWind);
    modeDistance_->setChecked(mode == maRubberBand);
    // Leaving the rubber-band mode ends any measurement still open.
    if (mode != maRubberBand && measuring_) EndDistance();
}

void TMapPage::SetMovePhotoMode(bool on) {
    // setChecked below fires toggled, which calls this method again with the same value; the guard
    // ends that second call.
    if (on == movingPhoto_) return;
    movingPhoto_ = on;
    photoMoved_ = false;
    if (movePhoto_->isChecked() != on) movePhoto_->setChecked(on);
    // While a photo is being moved, the mode actions and the side panel are disabled and the map
    // takes no mouse action. The previous mode is saved and restored when moving ends.
    for (QAction* mode : {modePan_, modeZoomWind_, modeDistance_}) mode->setEnabled(!on);
    panel_->setEnabled(!on);
    if (on) {
        modeBeforeMove_ = map_->MouseAction();
        map_->SetMouseAction(maNone);
    } else {
        SetMouseMode(modeBeforeMove_);
    }
}

void TMapPage::ToggleControls() {
    sideTabs_->setHidden(!sideTabs_->isHidden());
    // Showing or hiding the panel changes the space left for the map, so the pan is confined again
    // and the bars are refreshed.
    map_->ConfinePan();
    UpdateScrollBars();
}

bool TMapPage::ControlsVisible() const {
    return !sideTabs_->isHidden();
}

void TMapPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize changes the view size, and with it the page steps and ranges of the bars.
    UpdateScrollBars();
}

// ---- copy commands and highlight

void TMapPage::CopyImageToClipboard() {
    map_->CopyViewToClipboard();
}

void TMapPage::CopyCursorPositionToClipboard() {
    const TPixel p = map_->MouseDownPixel();
    bool validLat = false, validLong = false;
    const double lat = map_->Calibration().PixelToLat(p.X, p.Y, validLat);
    const double lon = map_->Calibration().PixelToLong(p.X, p.Y, validLong);
    // Nothing is copied when either conversion fails or no map image is loaded; OnPositionCopied
    // then does not fire.
    if (!validLat || !validLong || map_->MapImageName().empty()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(PositionClipboardText(lat, lon, 0)));
    if (OnPositionCopied) OnPositionCopied();
}

void TMapPage::SetHighlight(double lat, double lon) {
    // The highlight position is stored and the map re-rendered, so the next rendering can draw it.
    highlightLat_ = lat;
    highlightLong_ = lon;
    map_->Render();
    map_->update();
}

}  // namespace velmora
