/*
 * Builds the calibration side page from Qt widgets and passes each user action on through its
 * callback members. The owner calls ShowState and ShowPoints to mirror a TCalibrationProcedure and
 * a TCalibration. The add, remove and move buttons act as one exclusive group, reported as a
 * TCalibPointMode. A timer flips the instruction's colours while it is a warning.
 */
#include "TCalibrationPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "CalibrationResiduals.h"
#include "KVL_GeoDB.h"
#include "PosCoordText.h"
#include "TBabelfish2000.h"

namespace velmora {

namespace {

// The models the page offers, in the order of its choice: CalibModel - 1.
constexpr TCalibModel kModels[] = {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical};
const QColor kDarkRed(206, 0, 0);
const QColor kWorstPoint(255, 214, 214);
// Position, pixel, the errors in pixels and metres, the leave-one-out error.
constexpr int kPointColumns = 7;

// An invalid figure shows a dash; Figure(true, 3.14159, 2) gives "3.14".
QString Figure(bool valid, double value, int decimals) {
    return valid ? QString::number(value, 'f', decimals) : QStringLiteral("–");
}

void ShowCommand(QPushButton* button, const TCalibCommand& command) {
    button->setEnabled(command.Enabled);
    QFont font = button->font();
    font.setBold(command.Emphasised);
    button->setFont(font);
    QPalette palette = button->palette();
    // Emphasis means bold dark-red text; without it the default button text colour comes back, so
    // clearing emphasis undoes both.
    palette.setColor(QPalette::ButtonText, command.Emphasised ? kDarkRed : QPalette().color(QPalette::ButtonText));
    button->setPalette(palette);
}

}  // namespace

TCalibrationPage::TCalibrationPage(TBabelfish2000& bf, const TPositionFormat& format, QWidget* parent)
    : QWidget(parent), bf_(bf), format_(format) {
    setObjectName("PageCalibration");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    loadImage_ = NewButton("SBLoadMapImage", "BF_Load Map Image", false);
    layout->addWidget(loadImage_);
    auto* edit = new QHBoxLayout;
    add_ = NewButton("SBAddCalPoint", "BF_Add", true);
    remove_ = NewButton("SBRemoveCalPoint", "BF_Remove", true);
    move_ = NewButton("SBMoveCalPoint", "BF_Move", true);
    oops_ = NewButton("SBOops", "BF_Oops", false);
    for (QPushButton* b : {add_, remove_, move_, oops_}) edit->addWidget(b);
    layout->addLayout(edit);

    auto* modelRow = new QHBoxLayout;
    modelRow->addWidget(new QLabel("BF_Calibration Model", this));
    model_ = new QComboBox(this);
    model_->setObjectName("CBoxCalibModel");
    model_->addItems({"BF_biquadratic", "BF_conic conformal", "BF_Miller cylindrical"});
    connect(model_, &QComboBox::activated, this, [this](int index) {
        // QComboBox::activated fires only on the user's choice, so ShowModel's setCurrentIndex is
        // never reported; the index is checked against the three entries of kModels.
        if (OnModel && index >= 0 && index < 3) OnModel(kModels[index]);
    });
    modelRow->addWidget(model_, 1);
    layout->addLayout(modelRow);

    instruction_ = new QLabel(this);
    instruction_->setObjectName("LblInstruction");
    instruction_->setWordWrap(true);
    instruction_->setAutoFillBackground(true);
    instruction_->setMargin(4);
    instruction_->setMinimumHeight(60);
    instruction_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = instruction_->font();
    bold.setBold(true);
    instruction_->setFont(bold);
    layout->addWidget(instruction_);
    Colours(false);

    points_ = new QTableWidget(0, kPointColumns, this);
    points_->setObjectName("GridCalPoints");
    // Header keys are translated through bf_; PosX and PosY stay as written.
    const auto text = [this](const char* key) { return QString::fromStdString(bf_.Translate(key)); };
    points_->setHorizontalHeaderLabels({text("Latitude"), text("Longitude"), "PosX", "PosY", text(Tr("Error (px)")),
                                        text(Tr("Error (m)")), text(Tr("Left out (px)"))});
    // Column 6 is the leave-one-out column.
    points_->horizontalHeaderItem(6)->setToolTip(text(Tr("MSG_CALPOINT_LEFTOUT_HINT")));
    points_->verticalHeader()->setDefaultSectionSize(20);
    points_->setSelectionBehavior(QAbstractItemView::SelectRows);
    points_->setSelectionMode(QAbstractItemView::SingleSelection);
    points_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    points_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    points_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(points_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (OnCentrePoint) OnCentrePoint(row);
    });
    pointMenu_ = new QMenu(this);
    // The handler is captured by the address of its member, so it is read when the action fires
    // and a later assignment of OnEditPoint still takes effect; nothing is called with no row
    // selected or an empty handler.
    const auto menuCommand = [this](const char* name, const char* caption, std::function<void(int)>* handler) {
        QAction* action = pointMenu_->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, handler] {
            const int row = SelectedPoint();
            if (row >= 0 && *handler) (*handler)(row);
        });
    };
    menuCommand("PopmenEditCalPoint", "BF_Edit", &OnEditPoint);
    menuCommand("PopmenDeleteCalPoint", "BF_Delete", &OnDeletePoint);
    menuCommand("PopmenShowCalPointWeb", "BF_Show Calibration Point on Google Maps", &OnWebMap);
    connect(points_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row does nothing; otherwise that row is selected first, so
        // SelectedPoint returns it.
        if (points_->rowAt(at.y()) < 0) return;
        points_->selectRow(points_->rowAt(at.y()));
        pointMenu_->popup(points_->viewport()->mapToGlobal(at));
    });
    layout->addWidget(points_, 1);
    quality_ = new QLabel(this);
    quality_->setObjectName("LblCalQuality");
    layout->addWidget(quality_);

    auto* finish = new QHBoxLayout;
    store_ = NewButton("SBStoreMap", "BF_Store Map", false);
    abort_ = NewButton("SBAbortCalibration", "BF_Abort Calibration Process", false);
    finish->addWidget(store_);
    finish->addWidget(abort_);
    layout->addLayout(finish);
    connect(loadImage_, &QPushButton::clicked, this, [this] { if (OnLoadImage) OnLoadImage(); });
    connect(oops_, &QPushButton::clicked, this, [this] { if (OnOops) OnOops(); });
    connect(store_, &QPushButton::clicked, this, [this] { if (OnStore) OnStore(); });
    connect(abort_, &QPushButton::clicked, this, [this] { if (OnAbort) OnAbort(); });

    blink_ = new QTimer(this);
    // Each tick swaps the colours, so a full blink takes two intervals, 1000 ms.
    blink_->setInterval(kInstructionBlinkMs);
    connect(blink_, &QTimer::timeout, this, &TCalibrationPage::Blink);
    setMinimumWidth(330);
}

QPushButton* TCalibrationPage::NewButton(const char* name, const char* caption, bool checkable) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setCheckable(checkable);
    // Only the three mode buttons are checkable, so only they report toggles.
    if (checkable) connect(button, &QPushButton::toggled, this, [this, button](bool down) { ModeToggled(button, down); });
    return button;
}

void TCalibrationPage::ModeToggled(QPushButton* button, bool down) {
    // ReleasePointMode sets releasing_ so its own unchecking fires nothing, and it reports once
    // itself.
    if (releasing_) return;
    if (down) {
        // The three buttons' signals are blocked while the others are unchecked: pressing Move
        // with Add down reports cptMove once, not also cptNone.
        const QSignalBlocker a(add_), r(remove_), m(move_);
        for (QPushButton* other : {add_, remove_, move_})
            if (other != button) other->setChecked(false);
    }
    // A button going up reports too; PointMode then gives cptNone.
    if (OnPointMode) OnPointMode(PointMode());
}

TCalibPointMode TCalibrationPage::PointMode() const {
    // The order matters only if several were down; ModeToggled keeps at most one checked.
    if (add_->isChecked()) return cptAdd;
    if (remove_->isChecked()) return cptRemove;
    if (move_->isChecked()) return cptMove;
    return cptNone;
}

void TCalibrationPage::ReleasePointMode() {
    // wasDown is read before unchecking, so a release with nothing down reports nothing.
    const bool wasDown = PointMode() != cptNone;
    releasing_ = true;
    for (QPushButton* b : {add_, remove_, move_}) b->setChecked(false);
    releasing_ = false;
    if (wasDown && OnPointMode) OnPointMode(cptNone);
}

void TCalibrationPage::ShowState(const TCalibrationProcedure& procedure) {
    ShowCommand(loadImage_, procedure.LoadImage);
    ShowCommand(add_, procedure.Add);
    ShowCommand(remove_, procedure.Remove);
    ShowCommand(move_, procedure.Move);
    ShowCommand(oops_, procedure.Oops);
    ShowCommand(store_, procedure.Store);
    ShowCommand(abort_, procedure.Abort);
    // When none of the three can be used, a pressed mode is released, so map clicks stop acting.
    if (!procedure.Add.Enabled && !procedure.Remove.Enabled && !procedure.Move.Enabled) ReleasePointMode();
    const TCalibInstruction& i = procedure.Instruction;
    instruction_->setVisible(!i.Key.empty());
    instruction_->setText(i.Key.empty() ? QString() : QString::fromStdString(bf_.Translate(i.Key, i.Params)));
    // The timer starts only on entering a warning; a repeated warning leaves the timer and its
    // colour phase running, and any non-warning stops it and restores the normal colours.
    if (i.Warning && !blink_->isActive()) {
        Colours(true);
        blink_->start();
    } else if (!i.Warning) {
        blink_->stop();
        Colours(false);
    }
}

void TCalibrationPage::Colours(bool alert) {
    blinkAlert_ = alert;
    QPalette palette = instruction_->palette();
    // Alert colours are yellow on black; normal ones are dark red on the button background.
    palette.setColor(QPalette::Window, alert ? QColor(Qt::black) : QPalette().color(QPalette::Button));
    palette.setColor(QPalette::WindowText, alert ? QColor(Qt::yellow) : kDarkRed);
    instruction_->setPalette(palette);
}

void TCalibrationPage::Blink() {
    // Each tick inverts blinkAlert_ through Colours.
    Colours(!blinkAlert_);
}

bool TCalibrationPage::Blinking() const {
    return blink_->isActive();
}

QString TCalibrationPage::InstructionText() const {
    // A hidden instruction reads as empty.
    return instruction_->isHidden() ? QString() : instruction_->text();
}

void TCalibrationPage::ShowPoints(const TCalibration& calibration, int highlight) {
    const TCalibData& data = calibration.Data();
    // cmParabolicIp lists no points: a count of 0 empties the table.
    const int count = calibration.CalibModel() == cmParabolicIp ? 0 : data.NumCalPoints;
    const std::vector<TPointResidual> residuals = PointResiduals(calibration);
    points_->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const TCalibPoint& p = data.CalPoints[static_cast<size_t>(row)];
        const TPointResidual& r = residuals[static_cast<size_t>(row)];
        const QString cells[kPointColumns] = {
            QString::fromStdString(LatToText(format_.Format, format_.Decimals, p.Lat)),
            QString::fromStdString(LongToText(format_.Format, format_.Decimals, p.Long)),
            QString::number(p.X),
            QString::number(p.Y),
            Figure(r.Valid, r.Pixels, 2),
            Figure(r.Valid, r.Metres, 0),
            Figure(r.LeaveOneOutValid, r.LeaveOneOutPixels, 2)};
        for (int column = 0; column < kPointColumns; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // The figure columns, from column 2 on, are right-aligned.
            if (column >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of the worst row gets the pale red background and the tooltip.
            if (r.Worst) {
                item->setBackground(kWorstPoint);
                item->setToolTip(QString::fromStdString(bf_.Translate(Tr("MSG_CALPOINT_WORST"))));
            }
            points_->setItem(row, column, item);
        }
    }
    // The default -1, or any row out of range, selects nothing.
    if (highlight >= 0 && highlight < count) points_->selectRow(highlight);
    double horizontal = 0, vertical = 0;
    // Two figures, horizontal and vertical, shown to six decimals.
    calibration.CalcCalibQuality(horizontal, vertical);
    QString quality = QString::fromStdString(bf_.Translate(Tr("Quality"))) + ": " +
                      QString::number(horizontal, 'f', 6) + " / " + QString::number(vertical, 'f', 6);
    // The worst point's figures, also when the list is too narrow to show
    // its columns.
    for (const TPointResidual& r : residuals)
        if (r.Worst)
            quality += "\n" + QString::fromStdString(bf_.Translate(
                                  Tr("MSG_CALPOINT_WORST_LINE"),
                                  {std::to_string(r.Index + 1), Figure(r.Valid, r.Pixels, 2).toStdString(),
                                   Figure(r.LeaveOneOutValid, r.LeaveOneOutPixels, 2).toStdString()}));
    quality_->setText(quality);
}

QString TCalibrationPage::Quality() const {
    return quality_->text();
}

int TCalibrationPage::SelectedPoint() const {
    const QList<QTableWidgetItem*> selected = points_->selectedItems();
    // With no selection the current row is used, which is -1 when there is none; the menu commands
    // then do nothing.
    return selected.isEmpty() ? points_->currentRow() : selected.front()->row();
}

void TCalibrationPage::ShowModel(TCalibModel model) {
    // Models outside cmBiquadraticPn to cmMillerCylindrical leave the choice unchanged.
    if (model >= cmBiquadraticPn && model <= cmMillerCylindrical) model_->setCurrentIndex(int(model) - 1);
}

TCalibModel TCalibrationPage::ChosenModel() const {
    // clamp maps an empty combo's -1 to the first model.
    return kModels[std::clamp(model_->currentIndex(), 0, 2)];
}

}  // namespace velmora
