/*
 * Builds the viewer's tool bar and two columns of caption, state mark and pane, wires each pane's
 * callbacks back to the viewer, and keeps all widgets consistent through ShowState. Scale commands
 * go to both panes; ShowScale then shows the active pane's scale on the slider and label, with
 * settingScale_ keeping the slider's own signal from feeding that value back into SetScale.
 * entries_ holds each pane's database entry (0 for none) and drives PaneOf and the enabling of the
 * rotate buttons. ShowState forces active_ to 0 whenever comparison is off and reports that
 * change.
 */
#include "TPhotoViewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TPhotoViewer::TPhotoViewer(QWidget* parent) : QWidget(parent) {
    setObjectName("PhotoViewer");
    auto* bar = new QHBoxLayout;
    compare_ = new QCheckBox("BF_Compare Photos", this);
    compare_->setObjectName("CBoxCompare");
    rotateCcw_ = new QToolButton(this);
    rotateCcw_->setObjectName("SBRotateCCW");
    rotateCcw_->setText(QString::fromUtf8("\u21BA"));
    rotateCcw_->setToolTip("BF_Rotate Photo Counterclockwise");
    rotateCw_ = new QToolButton(this);
    rotateCw_->setObjectName("SBRotateCW");
    rotateCw_->setText(QString::fromUtf8("\u21BB"));
    rotateCw_->setToolTip("BF_Rotate Photo Clockwise");
    auto* scaleName = new QLabel("BF_Scale", this);
    scaleBar_ = new QSlider(Qt::Horizontal, this);
    scaleBar_->setObjectName("TrackBarScale");
    scaleBar_->setRange(kMinViewScale, kMaxViewScale);
    // A click in the slider's trough moves the scale by 25 percent.
    scaleBar_->setPageStep(25);
    scaleBar_->setMinimumWidth(100);
    scaleName->setBuddy(scaleBar_);
    scaleLabel_ = new QLabel(this);
    scaleLabel_->setObjectName("LblScale");
    // Room for the widest text keeps the label's width from changing as the digits change.
    scaleLabel_->setMinimumWidth(scaleLabel_->fontMetrics().horizontalAdvance("8888 %"));
    auto* oneToOne = new QToolButton(this);
    oneToOne->setText("1:1");
    oneToOne->setObjectName("SBOneToOne");
    auto* fit = new QToolButton(this);
    fit->setText("BF_Fit");
    fit->setObjectName("SBFit");
    bar->addWidget(compare_);
    bar->addWidget(rotateCcw_);
    bar->addWidget(rotateCw_);
    bar->addStretch(1);
    bar->addWidget(scaleName);
    bar->addWidget(scaleBar_);
    bar->addWidget(scaleLabel_);
    bar->addWidget(oneToOne);
    bar->addWidget(fit);
    auto* help = new QToolButton(this);
    help->setObjectName("SBViewerHelp");
    help->setText("?");
    help->setToolTip("BF_Help");
    bar->addWidget(help);
    connect(help, &QToolButton::clicked, this, [this] {
        if (OnHelp) OnHelp();
    });

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // Object names count from 1: LblPhotoCaption1, PnlFoto1 and so on.
    for (int i = 0; i < kPanes; ++i) {
        auto* column = new QWidget(this);
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* head = new QHBoxLayout;
        auto* caption = new QLabel(column);
        caption->setObjectName(QString("LblPhotoCaption%1").arg(i + 1));
        QFont bold = caption->font();
        bold.setBold(true);
        bold.setPointSize(bold.pointSize() + 2);
        caption->setFont(bold);
        caption->setAlignment(Qt::AlignCenter);
        auto* state = new QLabel(column);
        state->setObjectName(QString("LblPaneState%1").arg(i + 1));
        head->addWidget(caption, 1);
        head->addWidget(state);
        auto* pane = new TPhotoPane(column);
        pane->setObjectName(QString("PnlFoto%1").arg(i + 1));
        layout->addLayout(head);
        layout->addWidget(pane, 1);
        row->addWidget(column, 1);
        panes_[size_t(i)] = pane;
        captions_[size_t(i)] = caption;
        states_[size_t(i)] = state;
        columns_[size_t(i)] = column;
        // Called after the arrays are filled, since ConnectPane reads panes_.
        ConnectPane(i);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addLayout(row, 1);

    connect(compare_, &QCheckBox::toggled, this, [this](bool) { ShowState(); });
    connect(rotateCw_, &QToolButton::clicked, this, [this] {
        if (OnRotate) OnRotate(true);
    });
    connect(rotateCcw_, &QToolButton::clicked, this, [this] {
        if (OnRotate) OnRotate(false);
    });
    // settingScale_ is set while ShowScale moves the slider, so only user moves reach SetScale.
    connect(scaleBar_, &QSlider::valueChanged, this, [this](int value) {
        if (!settingScale_) SetScale(value);
    });
    connect(oneToOne, &QToolButton::clicked, this, [this] { SetScale(100); });
    connect(fit, &QToolButton::clicked, this, [this] { SetFit(); });
    // Comparison starts off, so this hides the second column and the state marks.
    ShowState();
}

void TPhotoViewer::ConnectPane(int i) {
    TPhotoPane& pane = *panes_[size_t(i)];
    // Each callback captures its pane's index, so one set of viewer methods serves both panes.
    pane.OnActivate = [this, i] { SetActivePane(i); };
    pane.OnWheel = [this, i](double steps, QPointF at) { Wheel(i, steps, at); };
    pane.OnDoubleClick = [this, i] {
        if (OnPaneDoubleClick) OnPaneDoubleClick(i);
    };
    pane.OnMenu = [this, i](QPoint global) {
        if (OnPaneMenu) OnPaneMenu(i, global);
    };
    pane.OnKey = [this, i](int key, Qt::KeyboardModifiers modifiers) { return PaneKey(i, key, modifiers); };
    pane.OnPictureReady = [this] { ShowScale(); };
}

bool TPhotoViewer::PaneKey(int pane, int key, Qt::KeyboardModifiers modifiers) {
    // Shift is not excluded, so a "+" typed with Shift still zooms.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (key) {
        case Qt::Key_Plus:
        // Equal as well, as "+" often needs Shift on that key; zooming by keyboard centres on the
        // pane.
        case Qt::Key_Equal: Wheel(pane, 1, QPointF(Pane(pane).width() / 2.0, Pane(pane).height() / 2.0)); return true;
        case Qt::Key_Minus: Wheel(pane, -1, QPointF(Pane(pane).width() / 2.0, Pane(pane).height() / 2.0)); return true;
        case Qt::Key_1: SetScale(100); return true;
        case Qt::Key_0: SetFit(); return true;
        case Qt::Key_C: SetCompare(!Compare()); return true;
        case Qt::Key_R:
        case Qt::Key_L:
            // R and L act only while the rotate buttons are visible and enabled (single pane with
            // a photo), but the key is taken either way.
            if (rotateCw_->isVisible() && rotateCw_->isEnabled() && OnRotate) OnRotate(key == Qt::Key_R);
            return true;
        default: return false;
    }
}

void TPhotoViewer::Wheel(int pane, double steps, QPointF at) {
    // The new percent comes from the pane under the cursor; both panes get the same percent, so a
    // fitted pane leaves fit.
    const int percent = WheelScale(Pane(pane).ShownScale(), steps);
    // The pane under the cursor zooms around it, the other around its centre.
    for (int i = 0; i < kPanes; ++i) {
        TPhotoPane& p = Pane(i);
        p.SetScaleAt(percent, i == pane ? at : QPointF(p.width() / 2.0, p.height() / 2.0));
    }
    ShowScale();
}

void TPhotoViewer::SetActivePane(int pane) {
    // Outside comparison every activation maps to pane 0, so only a real change of pane in
    // comparison mode calls OnActivePaneChanged.
    const int chosen = Compare() ? static_cast<int>(Index(pane)) : 0;
    if (chosen == active_) return;
    active_ = chosen;
    ShowState();
    if (OnActivePaneChanged) OnActivePaneChanged(active_);
}

void TPhotoViewer::SetCompare(bool on) {
    // QCheckBox emits toggled only when the state changes, so setting the same value does nothing.
    compare_->setChecked(on);  // ShowState follows
}

bool TPhotoViewer::Compare() const {
    return compare_->isChecked();
}

void TPhotoViewer::ShowState() {
    const bool compare = Compare();
    // Leaving comparison makes the first pane active and reports it once.
    if (!compare && active_ != 0) {
        active_ = 0;
        if (OnActivePaneChanged) OnActivePaneChanged(0);
    }
    columns_[1]->setVisible(compare);
    for (int i = 0; i < kPanes; ++i) {
        states_[size_t(i)]->setVisible(compare);
        states_[size_t(i)]->setText(i == active_ ? activeText_ : inactiveText_);
        panes_[size_t(i)]->SetMarked(compare && i == active_);
    }
    rotateCw_->setVisible(!compare);
    rotateCcw_->setVisible(!compare);
    // Rotation needs a decoded photo and a database entry in the first pane.
    const bool photo = panes_[0]->HasPhoto() && entries_[0] > 0;
    rotateCw_->setEnabled(photo);
    rotateCcw_->setEnabled(photo);
    ShowScale();
}

void TPhotoViewer::ShowPhoto(int pane, TPhotoPane::TBytes bytes, const std::string& name, const QString& caption,
                             int entry, const QImage& standIn) {
    const size_t i = Index(pane);
    panes_[i]->SetPhoto(std::move(bytes), name, standIn);
    captions_[i]->setText(caption);
    entries_[i] = entry;
    // ShowState after the entry is stored, so the rotate buttons follow the new photo.
    ShowState();
}

void TPhotoViewer::ClearPane(int pane) {
    const size_t i = Index(pane);
    panes_[i]->Clear();
    captions_[i]->clear();
    entries_[i] = 0;
    ShowState();
}

void TPhotoViewer::ClearAll() {
    for (int i = 0; i < kPanes; ++i) ClearPane(i);
}

int TPhotoViewer::PaneOf(int entry) const {
    for (int i = 0; i < kPanes; ++i)
        if (entry > 0 && entries_[size_t(i)] == entry) return i;
    return -1;
}

QString TPhotoViewer::Caption(int pane) const {
    return captions_[Index(pane)]->text();
}

void TPhotoViewer::SetCaption(int pane, const QString& caption) {
    captions_[Index(pane)]->setText(caption);
}

void TPhotoViewer::SetScale(int percent) {
    for (TPhotoPane* pane : panes_) pane->SetScale(percent);
    ShowScale();
}

void TPhotoViewer::SetFit() {
    for (TPhotoPane* pane : panes_) pane->SetFit();
    ShowScale();
}

int TPhotoViewer::ShownScale() const {
    return panes_[size_t(active_)]->ShownScale();
}

void TPhotoViewer::SetStateTexts(const QString& active, const QString& inactive) {
    activeText_ = active;
    inactiveText_ = inactive;
    ShowState();
}

void TPhotoViewer::ShowScale() {
    const int percent = ShownScale();
    settingScale_ = true;
    // QSlider clamps to its range, so a fitted scale below kMinViewScale sits at the slider's end
    // while the label shows the actual percent.
    scaleBar_->setValue(percent);
    settingScale_ = false;
    scaleLabel_->setText(QString("%1 %").arg(percent));
}

}  // namespace velmora
