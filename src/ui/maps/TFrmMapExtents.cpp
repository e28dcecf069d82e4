/*
 * A dialog for a map's latitude and longitude extents, entered as degrees, minutes, seconds and
 * hemisphere, with an optional grid resolution, pixel size and map-option checkboxes. Fields()
 * reads every control into a TExtentFields and SetFields writes one back; each command reads,
 * changes the value through a helper, and writes it back. Values start from the stored blank-map
 * extents, and OK saves them back first and then runs a grid density check when the grid is shown.
 * When hooks_.LoadOverview succeeds, a TExtentsOverview is added: control changes redraw its
 * rectangle, and corner drags come back as field changes.
 */
#include "TFrmMapExtents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ProgramSettings.h"
#include "Prompt.h"
#include "TExtentsOverview.h"
#include "TBabelfish2000.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Index i gives the caption of options_[i] and, in turn, of MapOptions()[i].
constexpr const char* kMapOptionCaptions[kMapOptionCount] = {"BF_Bay",      "BF_Lake",     "BF_River",
                                                             "BF_Island",   "BF_Mountain", "BF_Town",
                                                             "BF_City",     "BF_Border"};

// The range is 0 to max inclusive.
QSpinBox* Spin(QWidget* parent, const QString& name, int max) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, max);
    return spin;
}

}  // namespace

TFrmMapExtents::TFrmMapExtents(TBabelfish2000& bf, IPrompt& prompt, ISettingsStore& store,
                               const std::string& homeDir, const std::string& titleKey, bool withGrid,
                               bool mapOptions, TMapExtentsHooks hooks, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), store_(store), homeDir_(homeDir), hooks_(std::move(hooks)), withGrid_(withGrid) {
    setObjectName("FrmMapExtents");
    setWindowTitle(QString::fromStdString("BF_" + titleKey));
    auto* bounds = new QGroupBox("BF_Extents", this);
    auto* grid = new QGridLayout(bounds);
    const char* heads[] = {"BF_Degrees", "BF_Minutes", "BF_Seconds"};
    // Header labels sit in columns 1 to 3, above the degree, minute and second boxes.
    for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(heads[c], bounds), 0, c + 1);
    int row = 1;
    // Adds one angle row at the current row and advances it. The hemisphere combo holds the
    // positive label at index 0 and the negative one at index 1.
    const auto addRow = [&](const char* caption, TAngleEdit& edit, const char* name, int maxDeg, const char* pos,
                            const char* neg) {
        edit = AngleRow(name, maxDeg, pos, neg);
        grid->addWidget(new QLabel(caption, bounds), row, 0);
        grid->addWidget(edit.Deg, row, 1);
        grid->addWidget(edit.Min, row, 2);
        grid->addWidget(edit.Sec, row, 3);
        grid->addWidget(edit.Hemisphere, row, 4);
        ++row;
    };
    addRow("BF_Minimum Latitude", minLat_, "MinLat", 90, "N", "S");
    addRow("BF_Maximum Latitude", maxLat_, "MaxLat", 90, "N", "S");
    addRow("BF_Minimum Longitude", minLong_, "MinLong", 180, "E", "W");
    addRow("BF_Maximum Longitude", maxLong_, "MaxLong", 180, "E", "W");
    gridDeg_ = Spin(bounds, "GridDeg", 360);
    gridMin_ = Spin(bounds, "GridMin", 59);
    gridSec_ = Spin(bounds, "GridSec", 59);
    auto* gridLabel = new QLabel("BF_Grid Resolution", bounds);
    grid->addWidget(gridLabel, row, 0);
    grid->addWidget(gridDeg_, row, 1);
    grid->addWidget(gridMin_, row, 2);
    grid->addWidget(gridSec_, row, 3);
    // The grid controls are hidden rather than left out, so Fields() still reads them when there
    // is no grid.
    for (QWidget* w : {static_cast<QWidget*>(gridLabel), static_cast<QWidget*>(gridDeg_),
                       static_cast<QWidget*>(gridMin_), static_cast<QWidget*>(gridSec_)})
        w->setVisible(withGrid);
    ++row;
    width_ = Spin(bounds, "MapWidth", 20000);
    height_ = Spin(bounds, "MapHeight", 20000);
    grid->addWidget(new QLabel("BF_Width, Height (Pixels)", bounds), row, 0);
    grid->addWidget(width_, row, 1);
    grid->addWidget(height_, row, 2);

    auto* optionsBox = new QGroupBox("BF_Map Options", this);
    auto* optionsGrid = new QGridLayout(optionsBox);
    for (int i = 0; i < kMapOptionCount; ++i) {
        options_[size_t(i)] = new QCheckBox(kMapOptionCaptions[i], optionsBox);
        options_[size_t(i)]->setObjectName(QString("MapOption%1").arg(i));
        // Four options per column (row i % 4, column i / 4), so the eight options fill two
        // columns.
        optionsGrid->addWidget(options_[size_t(i)], i % 4, i / 4);
    }
    // A disabled box makes MapOptions() report every option as unchecked.
    optionsBox->setEnabled(mapOptions);

    auto* commands = new QVBoxLayout;
    const auto command = [&](const char* name, const char* caption, void (TFrmMapExtents::*click)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        commands->addWidget(b);
        return b;
    };
    command("BtnAspect", "BF_set aspect ratio of map to 1:1", &TFrmMapExtents::SquareAspectClick);
    command("BtnOptimizeGrid", "BF_optimize grid resolution", &TFrmMapExtents::OptimizeGridClick)
        ->setVisible(withGrid);
    command("BtnSetDefault", "BF_set current values as default", &TFrmMapExtents::SetDefaultClick);
    command("BtnLoadDefault", "BF_load default values", &TFrmMapExtents::LoadDefaultClick);
    commands->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    ok->setDefault(true);
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    auto* help = buttons->addButton("BF_Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    // The box's accepted signal is not connected, so OK goes only through OkClick, which saves
    // before accepting.
    connect(ok, &QPushButton::clicked, this, &TFrmMapExtents::OkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.OnHelp) hooks_.OnHelp(kMapExtentsHelpTopic);
    });

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(bounds);
    left->addWidget(optionsBox);
    left->addStretch();  // the overview, when there is one, takes the height
    top->addLayout(left);
    top->addLayout(commands);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The stored values are set before AddOverview connects the change signals, so loading them
    // does not redraw the overview field by field; AddOverview draws it once itself.
    SetFields(ParseExtentFields(TShellSettings(store_, homeDir_).BlankMapExtents()));
    AddOverview(*layout);
    layout->addWidget(buttons);
    // Translation runs last, so it covers every widget, the overview included.
    TranslateComponent(bf_, this);
}

void TFrmMapExtents::AddOverview(QBoxLayout& layout) {
    if (!hooks_.LoadOverview) return;
    auto* overview = new TExtentsOverview(bf_, this);
    // If the hook cannot load a map, the overview is deleted and overview_ stays null, so
    // ShowExtentInOverview does nothing.
    if (!hooks_.LoadOverview(overview->Map())) {
        delete overview;
        return;
    }
    overview_ = overview;
    layout.addWidget(overview_, 1);
    // A corner move rewrites the fields. Each changed spin or combo then fires its signal and
    // calls ShowExtentInOverview, so one move can repaint the overview several times.
    overview_->OnCornerMoved = [this](int corner, double lat, double lon) {
        TExtentFields f = Fields();
        MoveExtentCorner(f, corner, lat, lon);
        SetFields(f);
    };
    // Every spin and combo found at this point is connected, the grid and size spins included,
    // even though they do not change the rectangle.
    for (QSpinBox* spin : findChildren<QSpinBox*>())
        connect(spin, &QSpinBox::valueChanged, this, [this] { ShowExtentInOverview(); });
    for (QComboBox* combo : findChildren<QComboBox*>())
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowExtentInOverview(); });
    ShowExtentInOverview();
}

void TFrmMapExtents::ShowExtentInOverview() {
    if (overview_ == nullptr) return;
    const TExtentFields f = Fields();
    overview_->SetExtent(f.MinLat.Value(), f.MinLong.Value(), f.MaxLat.Value(), f.MaxLong.Value());
}

TFrmMapExtents::TAngleEdit TFrmMapExtents::AngleRow(const char* name, int maxDeg, const char* positive,
                                                    const char* negative) {
    TAngleEdit e;
    // Child names are the row name plus a suffix, such as "MinLatDeg"; degrees are capped at 90
    // for latitude and 180 for longitude.
    e.Deg = Spin(this, QString(name) + "Deg", maxDeg);
    e.Min = Spin(this, QString(name) + "Min", 59);
    e.Sec = Spin(this, QString(name) + "Sec", 59);
    e.Hemisphere = new QComboBox(this);
    e.Hemisphere->setObjectName(QString(name) + "Hemisphere");
    e.Hemisphere->addItems({positive, negative});
    return e;
}

TDmsField TFrmMapExtents::Read(const TAngleEdit& e) {
    return {double(e.Deg->value()), double(e.Min->value()), double(e.Sec->value()), e.Hemisphere->currentIndex()};
}

void TFrmMapExtents::Write(const TAngleEdit& e, const TDmsField& f) {
    // int() truncates fractional parts, so a Sec of 30.7 is shown as 30.
    e.Deg->setValue(int(f.Deg));
    e.Min->setValue(int(f.Min));
    e.Sec->setValue(int(f.Sec));
    // Any hemisphere value other than 1 selects the positive label.
    e.Hemisphere->setCurrentIndex(f.Hemisphere == 1 ? 1 : 0);
}

TExtentFields TFrmMapExtents::Fields() const {
    TExtentFields f;
    f.MinLat = Read(minLat_);
    f.MaxLat = Read(maxLat_);
    f.MinLong = Read(minLong_);
    f.MaxLong = Read(maxLong_);
    f.GridDeg = gridDeg_->value();
    f.GridMin = gridMin_->value();
    f.GridSec = gridSec_->value();
    f.Width = width_->value();
    f.Height = height_->value();
    return f;
}

void TFrmMapExtents::SetFields(const TExtentFields& f) {
    Write(minLat_, f.MinLat);
    Write(maxLat_, f.MaxLat);
    Write(minLong_, f.MinLong);
    Write(maxLong_, f.MaxLong);
    gridDeg_->setValue(int(f.GridDeg));
    gridMin_->setValue(int(f.GridMin));
    gridSec_->setValue(int(f.GridSec));
    width_->setValue(f.Width);
    height_->setValue(f.Height);
}

std::array<bool, kMapOptionCount> TFrmMapExtents::MapOptions() const {
    std::array<bool, kMapOptionCount> checked{};
    for (size_t i = 0; i < checked.size(); ++i) checked[i] = options_[i]->isEnabled() && options_[i]->isChecked();
    return checked;
}

void TFrmMapExtents::SquareAspectClick() {
    TExtentFields f = Fields();
    SetSquareAspect(f);
    SetFields(f);
}

void TFrmMapExtents::CheckDensity() {
    TExtentFields f = Fields();
    // The fields are written back and the user is told the grid was too dense only when
    // CheckGridDensity returns true.
    if (!CheckGridDensity(f)) return;
    SetFields(f);
    ShowMessageBox(prompt_, bf_.Translate("MSG_GRIDTOODENSE"), mtInformation, {mbOK});
}

void TFrmMapExtents::OptimizeGridClick() {
    // The grid is zeroed, then the density check runs; only its adjusted fields, if any, are
    // written back.
    gridDeg_->setValue(0);
    gridMin_->setValue(0);
    gridSec_->setValue(0);
    CheckDensity();
}

void TFrmMapExtents::SetDefaultClick() {
    // Stored as the default set, which is separate from the current blank-map extents that OK
    // saves.
    TShellSettings(store_, homeDir_).SetBlankMapExtentsDefault(FormatExtentFields(Fields()));
    ShowMessageBox(prompt_, bf_.Translate("MSG_DEFBLANKMAP_STORED"), mtInformation, {mbOK});
}

void TFrmMapExtents::LoadDefaultClick() {
    SetFields(ParseExtentFields(TShellSettings(store_, homeDir_).BlankMapExtentsDefault()));
}

void TFrmMapExtents::OkClick() {
    // The values are saved before the density check, so any adjustment it makes appears in the
    // fields but not in what was stored. The dialog is accepted either way.
    TShellSettings(store_, homeDir_).SetBlankMapExtents(FormatExtentFields(Fields()));
    if (withGrid_) CheckDensity();
    accept();
}

}  // namespace velmora
