/*
 * Binds a referenced settings struct to its controls in both directions. Reload copies the
 * settings into the widgets with loading_ set, so the change signals they fire write nothing back.
 * TakeValues copies every widget into the settings and then calls onChanged. The graticule colour
 * is picked through a colour dialog and shown as the button's background by ShowColour, which both
 * Reload and ChooseColour call.
 */
#include "TMapDisplayBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "QtColours.h"

namespace velmora {

TMapDisplayBox::TMapDisplayBox(TMapDisplaySettings& display, std::function<void()> onChanged, QWidget* parent)
    : QGroupBox("BF_Map Display", parent), display_(display), onChanged_(std::move(onChanged)) {
    setObjectName("MapDisplay");
    degrees_ = new QSpinBox(this);
    degrees_->setObjectName("GratDistDeg");
    // Degrees run from 0 to 90, and minutes run up to 59.999 with three decimals. Together they
    // form the graticule spacing.
    degrees_->setRange(0, 90);
    degrees_->setSuffix(QStringLiteral("\u00B0"));
    minutes_ = new QDoubleSpinBox(this);
    minutes_->setObjectName("GratDistMin");
    minutes_->setRange(0.0, 59.999);
    minutes_->setDecimals(3);
    minutes_->setSuffix(QStringLiteral("'"));
    colour_ = new QPushButton(this);
    colour_->setObjectName("GratColor");
    colour_->setFixedWidth(60);
    mode_ = new QComboBox(this);
    mode_->setObjectName("GratDisplayMode");
    // The item order is the GratDisplayMode index, from 0 for no graticule to 3 for points and
    // lines. TMapPage clamps this index to 0..3 and casts it to TShowGrat.
    mode_->addItems({"BF_No Graticule", "BF_Calibration Points", "BF_Graticule Lines", "BF_Points and Lines"});
    scale_ = new QCheckBox("BF_Show scale", this);
    scale_->setObjectName("ShowScale");
    antiAlias_ = new QCheckBox("BF_Show map using anti-aliasing", this);
    antiAlias_->setObjectName("AntiAlias");
    albumOnCopy_ = new QCheckBox("BF_Switch to Photoalbum on Clipboard Copy", this);
    albumOnCopy_->setObjectName("SwitchToAlbumOnCopy");

    auto* spacing = new QHBoxLayout;
    spacing->addWidget(degrees_);
    spacing->addWidget(minutes_);
    spacing->addStretch(1);
    auto* layout = new QFormLayout(this);
    layout->addRow(new QLabel("BF_Graticule spacing", this), spacing);
    layout->addRow(new QLabel("BF_Graticule colour", this), colour_);
    layout->addRow(new QLabel("BF_Graticule display", this), mode_);
    layout->addRow(scale_);
    layout->addRow(antiAlias_);
    layout->addRow(albumOnCopy_);

    // Reload runs before any slot is connected, so the initial setValue calls write nothing back
    // and trigger no callback.
    Reload();
    connect(degrees_, &QSpinBox::valueChanged, this, &TMapDisplayBox::TakeValues);
    connect(minutes_, &QDoubleSpinBox::valueChanged, this, &TMapDisplayBox::TakeValues);
    connect(mode_, &QComboBox::currentIndexChanged, this, &TMapDisplayBox::TakeValues);
    // Every control leads to TakeValues, which rewrites all six fields, not just the one that
    // changed.
    for (QCheckBox* box : {scale_, antiAlias_, albumOnCopy_})
        connect(box, &QCheckBox::toggled, this, &TMapDisplayBox::TakeValues);
    connect(colour_, &QPushButton::clicked, this, &TMapDisplayBox::ChooseColour);
}

void TMapDisplayBox::Reload() {
    loading_ = true;
    degrees_->setValue(display_.GratDistDeg);
    minutes_->setValue(display_.GratDistMin);
    mode_->setCurrentIndex(display_.GratDisplayMode);
    scale_->setChecked(display_.ShowScale);
    antiAlias_->setChecked(display_.AntiAlias);
    albumOnCopy_->setChecked(display_.SwitchToAlbumOnCopy);
    ShowColour();
    loading_ = false;
}

void TMapDisplayBox::TakeValues() {
    // Without this guard, Reload would go wrong. Its first step sets degrees, which fires
    // TakeValues. TakeValues would then copy the minutes widget, still holding the old value, over
    // the newly stored GratDistMin. It would also call onChanged once for each control.
    if (loading_) return;
    display_.GratDistDeg = degrees_->value();
    display_.GratDistMin = minutes_->value();
    display_.GratDisplayMode = mode_->currentIndex();
    display_.ShowScale = scale_->isChecked();
    display_.AntiAlias = antiAlias_->isChecked();
    display_.SwitchToAlbumOnCopy = albumOnCopy_->isChecked();
    if (onChanged_) onChanged_();
}

void TMapDisplayBox::ChooseColour() {
    const QColor chosen = QColorDialog::getColor(ToQColor(display_.GratColor), this);
    // Cancelling the colour dialog gives an invalid colour: the settings stay unchanged, and
    // onChanged is not called.
    if (!chosen.isValid()) return;
    display_.GratColor = FromQColor(chosen);
    ShowColour();
    if (onChanged_) onChanged_();
}

void TMapDisplayBox::ShowColour() {
    // QColor::name() gives the "#rrggbb" form that the style sheet expects.
    colour_->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(display_.GratColor).name()));
}

}  // namespace velmora
