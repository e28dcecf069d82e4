/*
 * A wizard that extends a stored calibrated map with an adjacent image. The left view shows the
 * stored map and the right view the added image. step_ runs from 1 to kExtendMapLastStep and sets
 * the explanation and which buttons are enabled; in step 3, clicks set one tie point per view.
 * Finish correlates brightness around the two tie points and asks for confirmation. Combine then
 * paints both images onto one canvas and stores it as a new calibrated entry, with calibration
 * points shifted to the canvas, and reports the entry through OnStored.
 */
#include "TFrmExtendMap.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "Prompt.h"
#include "StoredMapView.h"
#include "StoredMaps.h"
#include "TBabelfish2000.h"
#include "TGeoMap.h"

namespace velmora {

namespace {

// Temporary file in WorkDir that holds the combined image until it is renamed to the chosen entry
// name.
constexpr const char* kCombinedImage = "$auxmapimg.jpg";

// Brightness is the largest channel over 255, in the range 0 to 1. For example, rgb(51, 204, 102)
// gives 204/255 = 0.8.
double Brightness(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) / 255.0;
}

// The sampler captures the image by reference, so the QImage must outlive every use of the
// returned TBrightnessImage. In Finish, both images are locals that live through the correlation.
TBrightnessImage BrightnessOf(const QImage& image) {
    return {image.width(), image.height(), [&image](int x, int y) { return Brightness(image.pixel(x, y)); }};
}

// Strips only the last extension: "map.v2.jpg" becomes "map.v2". Names with no dot, or whose only
// dot is first, are returned unchanged.
std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

TFrmExtendMap::TFrmExtendMap(const TExtendMapContext& context, int calEntry, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName("FrmExtendMap");
    setWindowTitle("BF_Extend Map");
    resize(1000, 640);
    auto* layout = new QVBoxLayout(this);
    explanation_ = new QLabel(this);
    explanation_->setObjectName("LblExplanation");
    explanation_->setWordWrap(true);
    explanation_->setMinimumHeight(48);
    layout->addWidget(explanation_);

    auto* views = new QHBoxLayout;
    // Each view gets this dialog's event filter, so step-3 clicks can become tie points instead of
    // pans.
    const auto view = [&](const char* name, const char* caption) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        auto* map = new TGeoMap(this, name);
        map->setObjectName(name);
        map->setMinimumSize(300, 300);
        map->SetMouseAction(maPan);
        map->installEventFilter(this);
        column->addWidget(map, 1);
        views->addLayout(column, 1);
        return map;
    };
    left_ = view("GeoMapExtended", "BF_Map to be Extended");
    right_ = view("GeoMapAdded", "BF_Image to be Added");
    // Each view draws only its own tie point after rendering; DrawTie skips the unset value (-1,
    // -1).
    left_->OnDataRendered = [this](TGeoMap& m, QPainter& p) { DrawTie(m, p, mapTie_); };
    right_->OnDataRendered = [this](TGeoMap& m, QPainter& p) { DrawTie(m, p, addedTie_); };
    layout->addLayout(views, 1);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressCorrelation");
    progress_->setRange(0, 100);
    progress_->hide();
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Auto-default is off, so pressing Enter does not press whichever button has focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    loadFile_ = button("SBLoadAddedImage", "BF_Load Image from File");
    paste_ = button("SBPasteAddedImage", "BF_Paste Image from Clipboard");
    buttons->addStretch(1);
    back_ = button("BtnBack", "BF_Back");
    next_ = button("BtnNext", "BF_Next");
    abort_ = button("BtnAbort", "BF_Abort");
    layout->addLayout(buttons);
    connect(loadFile_, &QPushButton::clicked, this, &TFrmExtendMap::LoadImageClick);
    connect(paste_, &QPushButton::clicked, this, &TFrmExtendMap::PasteImageClick);
    connect(back_, &QPushButton::clicked, this, &TFrmExtendMap::BackClick);
    connect(next_, &QPushButton::clicked, this, &TFrmExtendMap::NextClick);
    connect(abort_, &QPushButton::clicked, this, &TFrmExtendMap::AbortClick);

    // The entry name is kept to build the proposed name in Combine.
    entryName_ = context_.Db.GetEntry(calEntry).Name;
    LoadStoredMap(*left_, context_.Db, calEntry, context_.WorkDir);
    left_->ZoomToFit();
    right_->ClearMap();
    // With an empty message, the right view shows nothing until an image is loaded or pasted.
    right_->SetEmptyMsg("");
    step_ = 1;
    ShowStep();
}

QString TFrmExtendMap::Explanation() const {
    return explanation_->text();
}

void TFrmExtendMap::ShowStep() {
    static const char* const kExplanations[] = {"MSG_EXPLAIN_EXTMAP1", "MSG_EXPLAIN_EXTMAP2", "MSG_EXPLAIN_EXTMAP3",
                                                "MSG_EXPLAIN_EXTMAP4", "MSG_EXPLAIN_EXTMAP5"};
    const std::string number = std::to_string(step_);
    // Step n shows explanation n-1 with the step number as its parameter. Outside 1 to 5, such as
    // step 0 after Abort, the text is left as it was.
    if (step_ >= 1 && step_ <= kExtendMapLastStep)
        explanation_->setText(QString::fromStdString(context_.Bf.Translate(kExplanations[step_ - 1], {number})));
    const bool hasImage = !right_->MapImageName().empty();
    loadFile_->setEnabled(step_ == 1);
    paste_->setEnabled(step_ == 1);
    back_->setEnabled(step_ > 1);
    // In step 1, Next needs an image in the right view; in later steps it is always enabled.
    next_->setEnabled(step_ > 1 || hasImage);
    next_->setText(QString::fromStdString(context_.Bf.Translate(step_ >= 4 ? Tr("Finish") : Tr("Next"))));
    for (TGeoMap* view : {left_, right_}) {
        // The cross cursor appears only in the tie-point step.
        if (step_ == 3)
            view->setCursor(Qt::CrossCursor);
        else
            view->unsetCursor();
    }
}

void TFrmExtendMap::NextClick() {
    // Command methods are also called directly, so a disabled Next does nothing here too.
    if (!next_->isEnabled()) return;
    // From step 4 on, Next jumps to the last step, shows its explanation, then runs Finish, which
    // closes the dialog. Step 5 is therefore visible only while Finish runs.
    if (step_ >= 4) {
        step_ = kExtendMapLastStep;
        ShowStep();
        Finish();
        return;
    }
    ++step_;
    ShowStep();
}

void TFrmExtendMap::BackClick() {
    if (step_ <= 1) return;
    --step_;
    ShowStep();
}

void TFrmExtendMap::AbortClick() {
    // Step 0 tells callers of Step() that the wizard was aborted.
    step_ = 0;
    reject();
}

void TFrmExtendMap::LoadImageClick() {
    TFileRequest request;
    request.Title = context_.Bf.Translate("MSG_MAPCAL_LOADIMG", {"Velmora"});
    request.StartDir = context_.WorkDir;
    request.FileName = "*.jpg;*.bmp";
    request.Filter = "Map Images|*.bmp;*.jpg";
    const std::optional<std::string> file = context_.Prompt.AskOpenFile(request);
    if (file) LoadImageFile(*file);
}

void TFrmExtendMap::LoadImageFile(const std::string& file) {
    if (step_ != 1) return;
    right_->SetCacheMagLimit(context_.CacheMagLimit);
    right_->LoadMapImage(file);
    // Any calibration on the added view is cleared after loading, so the added image has none of
    // its own.
    right_->Calibration().ClearCalibration();
    right_->ZoomToFit();
    ShowStep();
}

void TFrmExtendMap::PasteImageClick() {
    const QImage image = QApplication::clipboard()->image();
    // Does nothing outside step 1 or when the clipboard holds no picture.
    if (step_ != 1 || image.isNull()) return;
    right_->AssignMapImage(image);
    right_->ZoomToFit();
    ShowStep();
}

void TFrmExtendMap::SetTiePoint(bool inMap, TPixel screen) {
    if (step_ != 3) return;
    TGeoMap& view = inMap ? *left_ : *right_;
    (inMap ? mapTie_ : addedTie_) = view.ScreenToImage(screen);
    view.Render();
    view.update();
}

bool TFrmExtendMap::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button presses on a view in step 3 are consumed. Anything else, including panning
    // in other steps, goes on to the view. The static_cast is made only after the type check.
    if ((watched == left_ || watched == right_) && step_ == 3 && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint at = mouse->position().toPoint();
            SetTiePoint(watched == left_, {at.x(), at.y()});
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Draws concentric circles of radius 16, 15 and 14 in white, red and white, plus a red cross
// reaching 17 pixels out from the tie point.
void TFrmExtendMap::DrawTie(TGeoMap& view, QPainter& p, TPixel tie) const {
    if (tie.X < 0 || tie.Y < 0) return;
    const TPixel s = view.ImageToScreen(tie);
    const QPoint c(s.X, s.Y);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::white);
    p.drawEllipse(c, 16, 16);
    p.setPen(Qt::red);
    p.drawEllipse(c, 15, 15);
    p.setPen(Qt::white);
    p.drawEllipse(c, 14, 14);
    p.setPen(Qt::red);
    p.drawLine(c.x() - 17, c.y(), c.x() + 17, c.y());
    p.drawLine(c.x(), c.y() - 17, c.x(), c.y() + 17);
    p.restore();
}

void TFrmExtendMap::Finish() {
    // Correlation runs only when both tie points are set and both images exist. Either way the
    // dialog ends accepted.
    if (mapTie_.X >= 0 && addedTie_.X >= 0 && !left_->MapImage().isNull() && !right_->MapImage().isNull()) {
        const QImage map = left_->MapImage(), added = right_->MapImage();
        progress_->show();
        // The progress callback processes pending events, but not user input, so the bar repaints
        // while clicks are held back.
        correlation_ = CorrelateTiePoints(BrightnessOf(map), mapTie_, BrightnessOf(added), addedTie_, [this](int percent) {
            progress_->setValue(percent);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        progress_->hide();
        char quality[32];
        // Quality is the coefficient squared, as a percentage: 0.9 shows as 81.0.
        std::snprintf(quality, sizeof quality, "%.1f", correlation_.Coefficient * correlation_.Coefficient * 100);
        const std::string text = context_.Bf.Translate(
            "MSG_CORRELATION_PROCEED",
            {quality, std::to_string(correlation_.ShiftX), std::to_string(correlation_.ShiftY)});
        // Combine runs only on Yes; No still accepts the dialog without storing anything.
        if (ShowMessageBox(context_.Prompt, text, mtConfirmation, {mbYes, mbNo}) == mrYes) Combine();
    }
    accept();
}

void TFrmExtendMap::Combine() {
    namespace fs = std::filesystem;
    const QImage& map = left_->MapImage();
    const QImage& added = right_->MapImage();
    // CombineImages gives the canvas size and the offsets at which each image is drawn.
    const TCombinedImage c =
        CombineImages(map.width(), map.height(), added.width(), added.height(), mapTie_, addedTie_, correlation_);
    QImage combined(c.Width, c.Height, QImage::Format_RGB32);
    // Canvas areas not covered by either image stay white.
    combined.fill(Qt::white);
    {
        QPainter p(&combined);
        p.drawImage(c.MapOrigin.X, c.MapOrigin.Y, map);
        p.drawImage(c.AddedOrigin.X, c.AddedOrigin.Y, added);
    }
    const std::string aux = context_.WorkDir + kCombinedImage;
    // Saved as JPEG at quality 90; a failed write throws EInOutError.
    if (!combined.save(QString::fromStdString(aux), "JPEG", 90))
        throw EInOutError(aux, "Cannot write the combined map image");

    TEntryNameRequest request;
    request.Db = &context_.Db;
    request.Caption = context_.Bf.Translate("MSG_ENTER_CALMAP_NAME");
    // The proposed name is the old entry name without its extension, two spaces, and the current
    // time in parentheses.
    request.ProposedName = WithoutExtension(entryName_) + "  (" +
                           QDateTime::currentDateTime().toString("yyyy-MM-dd HHmmss").toStdString() + ")";
    request.Kind = btMapCal;
    const std::optional<std::string> name = context_.Select.AskEntryName(request);
    // On cancel or an empty name, nothing is stored and the temporary image stays in WorkDir.
    if (!name || name->empty()) return;
    // The image file keeps to the working directory whatever the name holds.
    const std::string image = context_.WorkDir + SafeMapFileName(*name) + ".jpg";
    // This overload of std::filesystem::rename throws if the rename fails.
    fs::rename(aux, image);
    // Calibration data and model are read before the combined image is loaded into the left view,
    // and set back after it. They are shifted by MapOrigin because the old map's pixel (x, y) now
    // sits at (x + MapOrigin.X, y + MapOrigin.Y) in the canvas.
    TCalibData data = left_->Calibration().Data();
    const TCalibModel model = left_->CalibModel();
    left_->LoadMapImage(image);
    ShiftCalibrationPoints(data, c.MapOrigin);
    left_->Calibration().SetData(data, model);
    left_->Calibration().RecalcCalibration();
    std::string text;
    // The recalculated calibration is serialised with kCalibIdStored and stored with the image
    // path and its corners.
    left_->SaveCalibration(text, kCalibIdStored);
    const TStoredMapResult stored =
        StoreMapReplacingImage(context_.Db, *name, text, image, left_->Calibration().Data().Corners, MapNow());
    if (OnStored) OnStored(stored.CalEntry);
}

}  // namespace velmora
