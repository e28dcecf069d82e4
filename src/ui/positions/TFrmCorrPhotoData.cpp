#include "TFrmCorrPhotoData.h"
#include "QtText.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "DocumentKinds.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "OleDate.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

constexpr double kSecond = 1.0 / 86400;

}  // namespace

// ------------------------------------------------------------ time chart

TTimeChart::TTimeChart(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setMinimumHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
}

void TTimeChart::SetTimes(std::vector<double> times) {
    times_ = std::move(times);
    update();
}

void TTimeChart::SetLinks(std::vector<std::pair<double, double>> links) {
    links_ = std::move(links);
    update();
}

void TTimeChart::SetRange(double from, double to) {
    if (!(to > from)) return;
    from_ = from;
    to_ = to;
    update();
}

void TTimeChart::FitRange() {
    double low = 0, high = 0;
    bool any = false;
    for (double t : times_) {
        if (t == 0) continue;
        low = any ? std::min(low, t) : t;
        high = any ? std::max(high, t) : t;
        any = true;
    }
    if (!any) return;
    const double margin = std::max((high - low) * 0.05, 60 * kSecond);
    SetRange(low - margin, high + margin);
    emit RangeChanged(from_, to_);
}

void TTimeChart::Clear() {
    times_.clear();
    links_.clear();
    update();
}

double TTimeChart::X(double t) const {
    return (t - from_) / (to_ - from_) * width();
}

void TTimeChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(200, 200, 200));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QPen(colour_, 1));
    const int top = height() / 4, bottom = height() * 3 / 4;
    for (double t : times_) {
        if (t == 0) continue;
        const double x = X(t);
        if (x >= 0 && x <= width()) p.drawLine(QPointF(x, top), QPointF(x, bottom));
    }
    p.setPen(QPen(QColor(0, 150, 0), 1));
    for (const auto& [from, to] : links_) p.drawLine(QPointF(X(from), 2), QPointF(X(to), height() - 3));
    // The range's ends as text.
    p.setPen(Qt::darkGray);
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignBottom, Q(FormatOleDate(from_)));
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignBottom, Q(FormatOleDate(to_)));
}

void TTimeChart::wheelEvent(QWheelEvent* event) {
    const double factor = event->angleDelta().y() > 0 ? 1 / 1.25 : 1.25;
    const double at = from_ + (to_ - from_) * event->position().x() / std::max(1, width());
    SetRange(at - (at - from_) * factor, at + (to_ - at) * factor);
    emit RangeChanged(from_, to_);
}

void TTimeChart::mousePressEvent(QMouseEvent* event) {
    dragX_ = static_cast<int>(event->position().x());
    dragFrom_ = from_;
    dragTo_ = to_;
}

void TTimeChart::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || dragX_ < 0) return;
    const double shift = (dragX_ - event->position().x()) / std::max(1, width()) * (dragTo_ - dragFrom_);
    SetRange(dragFrom_ + shift, dragTo_ + shift);
    emit RangeChanged(from_, to_);
}

// ------------------------------------------------------------ the window

TFrmCorrPhotoData::TFrmCorrPhotoData(TGeoDB& db, TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select,
                                     QWidget* parent)
    : QDialog(parent), db_(db), bf_(bf), prompt_(prompt), select_(select) {
    setObjectName("FrmCorrPhotoData");
    setWindowTitle("BF_Correlate Photos and GPS Data");
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    auto* selectPhotos = new QPushButton("BF_Select Photos", this);
    auto* selectData = new QPushButton("BF_Select Data", this);
    auto* correlate = new QPushButton("BF_Correlate", this);
    auto* assign = new QPushButton("BF_Assign Positions", this);
    auto* clear = new QPushButton("BF_Clear Graphics", this);
    for (QPushButton* b : {selectPhotos, selectData, correlate, assign, clear}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel("BF_Known time shift (min)", this));
    shift_ = new QDoubleSpinBox(this);
    shift_->setObjectName("SpinKnownShift");
    shift_->setRange(-100000, 100000);
    shift_->setDecimals(2);
    options->addWidget(shift_);
    noSearch_ = new QCheckBox("BF_No Search", this);
    noSearch_->setObjectName("CBoxNoSearch");
    noSearch_->setChecked(true);
    options->addWidget(noSearch_);
    lagLabel_ = new QLabel(this);
    lagLabel_->setObjectName("LblTimeShift");
    options->addWidget(lagLabel_);
    options->addStretch();
    dataLabel_ = new QLabel(this);
    options->addWidget(dataLabel_);
    layout->addLayout(options);
    // Track times are UTC, the photos' the camera's clock.
    clock_ = new TCameraClockRow(this);
    layout->addWidget(clock_);

    photoChart_ = new TTimeChart(Qt::red, this);
    pointChart_ = new TTimeChart(Qt::blue, this);
    layout->addWidget(photoChart_);
    layout->addWidget(pointChart_);
    connect(photoChart_, &TTimeChart::RangeChanged, pointChart_, &TTimeChart::SetRange);

    photos_ = new QTableWidget(0, 4, this);
    photos_->setObjectName("GridPhotos");
    photos_->setHorizontalHeaderLabels({"BF_Point", "BF_File Name", "BF_Date/Time", "BF_Position"});
    photos_->verticalHeader()->hide();
    photos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    photos_->setSelectionBehavior(QAbstractItemView::SelectRows);
    photos_->setWordWrap(false);
    photos_->verticalHeader()->setDefaultSectionSize(photos_->fontMetrics().height() + 6);
    photos_->horizontalHeader()->setStretchLastSection(true);
    photos_->setColumnWidth(1, 260);
    photos_->setColumnWidth(2, 160);
    layout->addWidget(photos_, 1);

    auto* close = new QPushButton("BF_Close", this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(selectPhotos, &QPushButton::clicked, this, &TFrmCorrPhotoData::SelectPhotosClick);
    connect(selectData, &QPushButton::clicked, this, &TFrmCorrPhotoData::SelectDataClick);
    connect(correlate, &QPushButton::clicked, this, &TFrmCorrPhotoData::CorrelateClick);
    connect(assign, &QPushButton::clicked, this, [this] { AssignPositionsClick(); });
    connect(clear, &QPushButton::clicked, this, &TFrmCorrPhotoData::ClearGraphicsClick);
    TranslateComponent(bf_, this);
}

void TFrmCorrPhotoData::SelectPhotosClick() {
    if (!HasDocumentsOfKind(db_, btPhoto)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return;
    }
    const TSelectorRequest request = FixedKindRequest(db_, bf_.Translate(Tr("Please select photos")), btPhoto, true);
    const std::vector<int> chosen = select_.SelectEntries(request);
    if (chosen.empty()) return;
    photoTimes_.clear();
    photoEntries_ = chosen;
    photos_->setRowCount(0);
    for (int n : chosen) {
        const TGeoDBEntry e = db_.GetEntry(n);
        const int row = photos_->rowCount();
        photos_->insertRow(row);
        photos_->setItem(row, 0, new QTableWidgetItem("0"));
        photos_->setItem(row, 1, new QTableWidgetItem(Q(e.Name)));
        photos_->setItem(row, 2, new QTableWidgetItem(Q(FormatOleDate(e.DateTime))));
        photos_->setItem(row, 3, new QTableWidgetItem());
        photoTimes_.push_back(e.DateTime);
    }
    // Until the clock's fields read, the chart shows the camera's times.
    photoChart_->SetTimes(ShiftedPhotoTimes().value_or(photoTimes_));
    photoChart_->SetLinks({});
    photoChart_->FitRange();
}

void TFrmCorrPhotoData::SelectDataClick() {
    const TSelectorRequest request =
        FixedKindRequest(db_, bf_.Translate(Tr("Please select landmark data")), btPositionData, false);
    const std::vector<int> chosen = select_.SelectEntries(request);
    if (chosen.empty()) return;
    std::string error;
    const std::optional<TPosDataTable> table = LoadPosDataEntry(db_, chosen.front(), &error);
    if (!table) {
        ShowMessageBox(prompt_, error, mtError, {mbOK});
        return;
    }
    table_ = *table;
    track_ = TrackFromTable(table_, bf_);
    dataLabel_->setText(Q(db_.GetEntry(chosen.front()).Name));
    std::vector<double> times;
    for (const TTrackPoint& p : track_) times.push_back(p.Time);
    pointChart_->SetTimes(times);
    if (photoTimes_.empty()) {
        pointChart_->FitRange();
    } else {
        pointChart_->SetRange(photoChart_->From(), photoChart_->To());
    }
}

std::optional<std::vector<double>> TFrmCorrPhotoData::ShiftedPhotoTimes(std::string* bad) const {
    const std::optional<TCameraClock> clock = clock_->Clock(bad);
    if (!clock) return std::nullopt;
    const std::vector<std::optional<int>> zones = clock_->PhotoZones(db_, photoEntries_);
    std::vector<double> utc;
    for (size_t k = 0; k < photoTimes_.size(); ++k)
        utc.push_back(clock->ToUtc(photoTimes_[k], k < zones.size() ? zones[k] : std::nullopt));
    return ShiftPhotoTimes(std::move(utc), shift_->value());
}

void TFrmCorrPhotoData::CorrelateClick() {
    if (photoTimes_.empty() || track_.empty()) return;
    std::vector<double> points;
    for (const TTrackPoint& p : track_) points.push_back(p.Time);
    std::string bad;
    const std::optional<std::vector<double>> utc = ShiftedPhotoTimes(&bad);
    if (!utc) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_CAMERA_CLOCK_UNREADABLE", {bad}), mtError, {mbOK});
        return;
    }
    const std::vector<double>& shifted = *utc;
    const TTimeCorrelation r = CorrelateTimes(points, shifted, !noSearch_->isChecked());
    if (!r.SlotsMatch) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_TIMESLOTS_DONOTMATCH"), mtError, {mbOK});
        return;
    }
    lagLabel_->setText(Q(bf_.Translate(Tr("Time Shift = "))) + QString::number(r.Lag));
    std::vector<std::pair<double, double>> links;
    const std::string cannot = bf_.Translate(Tr("cannot assign"));
    for (size_t k = 0; k < shifted.size(); ++k) {
        const int row = r.Match[k];
        photos_->item(static_cast<int>(k), 0)->setText(QString::number(row));
        // The first data column after the point number.
        const std::string text = row > 0 && table_.ColCount() >= 2 ? table_.Cell(2, row) : cannot;
        photos_->item(static_cast<int>(k), 3)->setText(Q(text));
        if (row > 0) links.emplace_back(shifted[k], points[static_cast<size_t>(row) - 1] - r.Lag * kSecond);
    }
    photoChart_->SetTimes(shifted);
    photoChart_->SetLinks(links);
}

int TFrmCorrPhotoData::AssignPositionsClick() {
    std::vector<std::string> names;
    std::vector<int> match;
    for (int k = 0; k < photos_->rowCount(); ++k) {
        names.push_back(photos_->item(k, 1)->text().toStdString());
        match.push_back(photos_->item(k, 0)->text().toInt());
    }
    const int written = AssignPhotoFixes(db_, CorrelationFixes(names, match, track_), prompt_, bf_);
    if (written > 0 && OnPositionsAssigned) OnPositionsAssigned();
    return written;
}

void TFrmCorrPhotoData::ClearGraphicsClick() {
    photoChart_->Clear();
    pointChart_->Clear();
}

}  // namespace velmora
