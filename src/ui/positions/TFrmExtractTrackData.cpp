/*
 * Pairs chosen photo entries with the points of one track and writes the resulting positions. The
 * button handlers feed the TTrackPositioning session with photos, track, camera clock, shift and
 * tolerance. RecalculateClick asks the session for the pairing and copies each photo's track
 * reference into the photo grid, and AssignPositionsClick passes the session's fixes to
 * AssignPhotoFixes. The photo grid, track grid, thumbnail and map stay in step through
 * SelectPhotoRow. The map draws the track and numbered photo markers through its OnDataRendered
 * hook. The session holds the data, and the grids are refilled from it after each load.
 */
#include "TFrmExtractTrackData.h"
#include "QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "OleDate.h"
#include "PhotoZone.h"
#include "StoredMapView.h"
#include "TFrmPhotoPopup.h"
#include "StoredMaps.h"
#include "TGeoMap.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Six decimals of a day resolve to about 0.09 s (86400 × 0.000001), so the hidden photo column and
// the track grid's first column keep times finer than a second.
QString DayCount(double t) {
    return QString::number(t, 'f', 6);
}

// Rows of the photo grid follow session_.Photos() by index, and RecalculateClick, SelectPhotoRow,
// DrawMarkers and MarkerAt all rely on that; column 0 holds the day count as text and is kept
// hidden.
enum TPhotoColumn { pcDayCount = 0, pcName = 1, pcDateTime = 2, pcGpsRef = 3 };

constexpr int kMarkerRadius = 5;     // pixels
// Compared with the screen distance in MarkerAt, so a click up to 8 px from a marker's centre
// picks it, which is more than the 5 px drawn radius.
constexpr int kMarkerHitRadius = 8;  // a click this close picks a marker
// ShowThumbnail scales only larger images down to this square; the label is 4 px bigger on each
// side to leave room for its frame.
constexpr int kThumbnailSize = 120;

// Both the photo and the track list use this: read-only, whole-row single selection, no wrapping,
// and a row height of the font height plus 6 px.
QTableWidget* NewGrid(const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(0, 0, parent);
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

// The payload of an entry as a picture; null when it does not decode.
QImage EntryImage(TGeoDB& db, int entry) {
    // Entry numbers run from 1 to NumEntries(); a closed database or a number outside that range,
    // such as 0 or a negative result from a failed lookup, returns before any read.
    if (!db.IsOpen() || entry < 1 || entry > db.NumEntries()) return {};
    TMemoryStream stream;
    TBlobHeader header;
    if (!db.RetrieveBLOB(entry, stream, header)) return {};
    // QImage::fromData detects the format from the bytes; a payload it does not recognise gives a
    // null image, which ShowThumbnail checks with isNull().
    return QImage::fromData(stream.Data.data(), static_cast<int>(stream.Data.size()));
}

}  // namespace

// Lays out the buttons, the shift and tolerance row, the camera clock row with Help, the photo
// grid with its thumbnail, the track grid and the map, then connects the handlers;
// TranslateComponent runs after every widget exists so all captions are reached.
TFrmExtractTrackData::TFrmExtractTrackData(TGeoDB& db, TBabelfish2000& bf, IPrompt& prompt,
                                           ISelectPrompt& select, std::string workDir, QWidget* parent)
    : QDialog(parent), db_(db), bf_(bf), prompt_(prompt), select_(select), workDir_(std::move(workDir)) {
    setObjectName("FrmExtractTrackData");
    setWindowTitle("BF_Assign Photo Positions from Track Data");
    resize(1100, 700);
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QHBoxLayout;
    auto* loadPhotos = new QPushButton("BF_Load Photos", this);
    auto* loadTrack = new QPushButton("BF_Load Track Data", this);
    auto* loadMap = new QPushButton("BF_Load Map", this);
    auto* recalculate = new QPushButton("BF_Recalculate", this);
    recalculate->setObjectName("BtnRecalculate");
    auto* assign = new QPushButton("BF_Assign Positions", this);
    assign->setObjectName("BtnAssignPositions");
    for (QPushButton* b : {loadPhotos, loadTrack, loadMap, recalculate, assign}) {
        // With auto-default off, Enter in a spin box or grid does not press one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* options = new QHBoxLayout;
    auto* shiftLabel = new QLabel("BF_Time Shift (s)", this);
    options->addWidget(shiftLabel);
    auto* down = new QPushButton("-", this);
    auto* up = new QPushButton("+", this);
    for (QPushButton* b : {down, up}) {
        b->setAutoDefault(false);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance("+") + 24);
    }
    shift_ = new QSpinBox(this);
    shift_->setObjectName("SpinTimeShift");
    // A camera clock off by days still fits.
    shift_->setRange(-9999999, 9999999);
    shift_->setValue(0);
    shiftLabel->setBuddy(shift_);
    options->addWidget(down);
    options->addWidget(shift_);
    options->addWidget(up);
    options->addSpacing(20);
    auto* toleranceLabel = new QLabel("BF_Tolerance (s)", this);
    options->addWidget(toleranceLabel);
    tolerance_ = new QSpinBox(this);
    tolerance_->setObjectName("SpinTolerance");
    // The range and default come from TTrackPositioning, so the spin box stays within the bounds
    // the session defines.
    tolerance_->setRange(TTrackPositioning::kMinTolerance, TTrackPositioning::kMaxTolerance);
    tolerance_->setValue(TTrackPositioning::kDefaultTolerance);
    toleranceLabel->setBuddy(tolerance_);
    options->addWidget(tolerance_);
    options->addStretch();
    trackLabel_ = new QLabel(this);
    options->addWidget(trackLabel_);
    layout->addLayout(options);

    // Track times are UTC, the photos' the camera's clock.
    clock_ = new TCameraClockRow(this);
    auto* help = new QPushButton("BF_Help", this);
    help->setObjectName("BtnHelp");
    help->setAutoDefault(false);
    clock_->Row()->addWidget(help);
    layout->addWidget(clock_);
    connect(help, &QPushButton::clicked, this, [this] {
        // OnHelp may be unset; the button then does nothing.
        if (OnHelp) OnHelp(kTrackDataHelpTopic);
    });

    photos_ = NewGrid("GridPhotos", this);
    photos_->setColumnCount(4);
    photos_->setHorizontalHeaderLabels({"", "BF_File Name", "BF_Date/Time", "BF_GPS Ref."});
    photos_->setColumnHidden(pcDayCount, true);
    photos_->setColumnWidth(pcName, 150);
    photos_->setColumnWidth(pcDateTime, 140);
    photos_->setColumnWidth(pcGpsRef, 70);
    photos_->horizontalHeader()->setStretchLastSection(true);
    // eventFilter watches this grid for Enter, which opens the photo preview.
    photos_->installEventFilter(this);

    track_ = NewGrid("GridTrack", this);

    thumbnail_ = new QLabel(this);
    thumbnail_->setObjectName("ImgThumbnail");
    thumbnail_->setFixedSize(kThumbnailSize + 4, kThumbnailSize + 4);
    thumbnail_->setAlignment(Qt::AlignCenter);
    thumbnail_->setFrameShape(QFrame::StyledPanel);

    map_ = new TGeoMap(this, "GeoMapTrack");
    map_->SetEmptyMsg(bf_.Translate(Tr("no map loaded")));
    map_->setMinimumSize(300, 300);
    // The map calls DrawMarkers each time it renders its data, so each Render() after a change of
    // pairing or selection redraws the track and the markers.
    map_->OnDataRendered = [this](TGeoMap& map, QPainter& painter) { DrawMarkers(map, painter); };
    // eventFilter picks markers on short clicks but never consumes map events, so the map's own
    // dragging and panning keep working.
    map_->installEventFilter(this);

    auto* photoPane = new QWidget(this);
    auto* photoLayout = new QHBoxLayout(photoPane);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    photoLayout->addWidget(photos_, 1);
    photoLayout->addWidget(thumbnail_, 0, Qt::AlignTop);
    auto* lists = new QSplitter(Qt::Vertical, this);
    lists->addWidget(photoPane);
    lists->addWidget(track_);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(lists);
    split->addWidget(map_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // The photo list with its thumbnail needs about half the width.
    split->setSizes({560, 520});
    layout->addWidget(split, 1);

    auto* close = new QPushButton("BF_Close", this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(loadPhotos, &QPushButton::clicked, this, &TFrmExtractTrackData::LoadPhotosClick);
    connect(loadTrack, &QPushButton::clicked, this, &TFrmExtractTrackData::LoadTrackDataClick);
    connect(loadMap, &QPushButton::clicked, this, &TFrmExtractTrackData::LoadMapClick);
    connect(recalculate, &QPushButton::clicked, this, &TFrmExtractTrackData::RecalculateClick);
    connect(assign, &QPushButton::clicked, this, [this] { AssignPositionsClick(); });
    connect(down, &QPushButton::clicked, this, &TFrmExtractTrackData::ShiftDownClick);
    connect(up, &QPushButton::clicked, this, &TFrmExtractTrackData::ShiftUpClick);
    // Spin box changes reach the session at once; the GPS ref column and the map are refreshed
    // only by RecalculateClick or a selection.
    connect(shift_, &QSpinBox::valueChanged, this, [this](int v) { session_.SetShift(v); });
    connect(tolerance_, &QSpinBox::valueChanged, this, [this](int v) { session_.SetTolerance(v); });
    connect(photos_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // currentCellChanged also fires with row -1 when the grid is emptied; that case is
        // skipped.
        if (row >= 0) SelectPhotoRow(row);
    });
    connect(photos_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ShowPhotoPreview(row); });
    TranslateComponent(bf_, this);
    // The label's own measure falls short in some languages and the spin box
    // would cover its end: it gets the width its translated text needs.
    toleranceLabel->setMinimumWidth(
        toleranceLabel->fontMetrics().horizontalAdvance(Q(WithoutAccelerator(S(toleranceLabel->text())))) + 8);
}

void TFrmExtractTrackData::LoadPhotosClick() {
    bool any = false;
    for (int n = 1; n <= db_.NumEntries() && !any; ++n)
        any = db_.GetEntry(n).ItemType == itBLOB && db_.GetEntry(n).Tag == btPhoto;
    if (!any) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return;
    }
    TSelectorRequest request;
    request.Db = &db_;
    request.Title = bf_.Translate(Tr("Please select photos"));
    request.TypeMask = KindBit(btPhoto);
    request.KindItem = btPhoto;
    request.KindChoice = false;
    request.Multiple = true;
    const std::vector<int> chosen = select_.SelectEntries(request);
    if (chosen.empty()) return;
    // The session takes the chosen entries; photoEntries_ keeps the same list for
    // RecalculateClick, which asks the clock row for these photos' own zones.
    session_.SetPhotos(db_, chosen);
    photoEntries_ = chosen;
    FillPhotoList();
}

void TFrmExtractTrackData::LoadTrackDataClick() {
    TSelectorRequest request;
    request.Db = &db_;
    request.Title = bf_.Translate(Tr("Please select landmark data"));
    request.TypeMask = KindBit(btPositionData);
    request.KindItem = btPositionData;
    request.KindChoice = false;
    const std::vector<int> chosen = select_.SelectEntries(request);
    if (chosen.empty()) return;
    std::string error;
    // Only the first chosen entry is read; a failed load shows the loader's error text and leaves
    // the current track in place.
    const std::optional<TPosDataTable> table = LoadPosDataEntry(db_, chosen.front(), &error);
    if (!table) {
        ShowMessageBox(prompt_, error, mtError, {mbOK});
        return;
    }
    session_.SetTrack(*table, bf_);
    trackLabel_->setText(Q(db_.GetEntry(chosen.front()).Name));
    FillTrackList();
    FillPhotoList();  // the old pairing is gone
}

void TFrmExtractTrackData::LoadMapClick() {
    const std::vector<int> maps = StoredMapEntries(db_);
    if (maps.empty()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOMAPS_AVAILABLE"), mtInformation, {mbOK});
        return;
    }
    TSelectorRequest request = FixedKindRequest(db_, bf_.Translate("MSG_SELECT_MAP"), btMapCal, false);
    // Only entries StoredMapEntries reports are offered to the selector.
    request.Entries = maps;
    const std::vector<int> chosen = select_.SelectEntries(request);
    if (chosen.empty()) return;
    try {
        // LoadStoredMap can report failure by returning false or by throwing; both paths end with
        // an error message and skip the zoom.
        if (!LoadStoredMap(*map_, db_, chosen.front(), workDir_)) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_NOMAPS_AVAILABLE"), mtError, {mbOK});
            return;
        }
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return;
    }
    map_->ZoomToFit();
    map_->update();
}

void TFrmExtractTrackData::ShiftDownClick() {
    // setValue clamps to the spin box range, and its valueChanged signal passes the new shift to
    // the session.
    shift_->setValue(shift_->value() - TTrackPositioning::kShiftStep);
}

void TFrmExtractTrackData::ShiftUpClick() {
    shift_->setValue(shift_->value() + TTrackPositioning::kShiftStep);
}

void TFrmExtractTrackData::RecalculateClick() {
    std::string bad;
    // An unreadable zone or sync text aborts here, with the offending text in the message and the
    // session untouched.
    std::optional<TCameraClock> clock = clock_->Clock(&bad);
    if (!clock) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_CAMERA_CLOCK_UNREADABLE", {bad}), mtError, {mbOK});
        return;
    }
    // Clock, photo zones, shift and tolerance are all set before Recalculate, so the pairing uses
    // the values now on screen.
    session_.SetClock(std::move(*clock));
    session_.SetPhotoZones(clock_->PhotoZones(db_, photoEntries_));
    session_.SetShift(shift_->value());
    session_.SetTolerance(tolerance_->value());
    session_.Recalculate();
    const auto& photos = session_.Photos();
    // Grid rows and session photos match by index, and the loop stops at the shorter of the two.
    for (int row = 0; row < photos_->rowCount() && static_cast<size_t>(row) < photos.size(); ++row) {
        const int ref = photos[static_cast<size_t>(row)].Ref;
        // Ref is a 1-based track row; 0 or less means the photo found no point within the
        // tolerance and clears the cell.
        photos_->item(row, pcGpsRef)->setText(ref > 0 ? QString::number(ref) : QString());
    }
    map_->Render();
    map_->update();
}

int TFrmExtractTrackData::AssignPositionsClick() {
    // OnPositionsAssigned runs only when at least one entry was written; the count is returned
    // either way.
    const int written = AssignPhotoFixes(db_, session_.Fixes(), prompt_, bf_);
    if (written > 0 && OnPositionsAssigned) OnPositionsAssigned();
    return written;
}

void TFrmExtractTrackData::FillPhotoList() {
    // Rebuilds every row from session_.Photos(), taking GPS refs from the last pairing; the
    // thumbnail is cleared and the map re-rendered so markers of photos no longer listed
    // disappear.
    photos_->setRowCount(0);
    for (const TPositionedPhoto& p : session_.Photos()) {
        const int row = photos_->rowCount();
        photos_->insertRow(row);
        photos_->setItem(row, pcDayCount, new QTableWidgetItem(DayCount(p.Time)));
        photos_->setItem(row, pcName, new QTableWidgetItem(Q(p.Name)));
        photos_->setItem(row, pcDateTime, new QTableWidgetItem(Q(FormatOleDate(p.Time))));
        photos_->setItem(row, pcGpsRef, new QTableWidgetItem(p.Ref > 0 ? QString::number(p.Ref) : QString()));
    }
    photos_->resizeColumnToContents(pcName);
    photos_->resizeColumnToContents(pcDateTime);
    thumbnail_->clear();
    map_->Render();
    map_->update();
}

// Column 0 shows the day count of the matching session point and the rest are the table's own
// columns under translated headers. Table rows and columns are 1-based and grid rows 0-based, and
// rows beyond the session's points show 0.
void TFrmExtractTrackData::FillTrackList() {
    const TPosDataTable& table = session_.Table();
    const auto& points = session_.Track();
    track_->setRowCount(0);
    track_->setColumnCount(table.ColCount() + 1);
    QStringList headers{Q(bf_.Translate(Tr("Day Count")))};
    for (int c = 1; c <= table.ColCount(); ++c) headers << Q(TranslateIfKnown(bf_, table.Header(c)));
    track_->setHorizontalHeaderLabels(headers);
    track_->setRowCount(table.RowCount());
    for (int r = 1; r <= table.RowCount(); ++r) {
        const double t =
            static_cast<size_t>(r) <= points.size() ? points[static_cast<size_t>(r) - 1].Time : 0;
        track_->setItem(r - 1, 0, new QTableWidgetItem(DayCount(t)));
        for (int c = 1; c <= table.ColCount(); ++c)
            track_->setItem(r - 1, c, new QTableWidgetItem(Q(table.Cell(c, r))));
    }
    track_->resizeColumnsToContents();
}

// Every selection path ends here. A row that is not yet current is first made current, which fires
// currentCellChanged and re-enters with currentRow() == row. Only that second pass updates the
// thumbnail, the track selection and the map.
void TFrmExtractTrackData::SelectPhotoRow(int row) {
    if (row < 0 || row >= photos_->rowCount()) return;
    if (photos_->currentRow() != row) {
        photos_->setCurrentCell(row, pcName);  // comes back here through currentCellChanged
        return;
    }
    ShowThumbnail(row);
    const auto& photos = session_.Photos();
    const int ref = static_cast<size_t>(row) < photos.size() ? photos[static_cast<size_t>(row)].Ref : 0;
    // A Ref of 3 selects and scrolls to track grid row 2; no pair, or a ref beyond the grid,
    // clears the track selection.
    if (ref > 0 && ref <= track_->rowCount()) {
        track_->selectRow(ref - 1);
        track_->scrollToItem(track_->item(ref - 1, 0));
    } else {
        track_->clearSelection();
    }
    // Re-rendering lets DrawMarkers draw the new current photo red, larger and on top.
    map_->Render();
    map_->update();
}

void TFrmExtractTrackData::ShowThumbnail(int row) {
    thumbnail_->clear();
    // The photo is looked up again by the file name shown in the grid, and its thumbnail entry by
    // the photo's ItemId.
    const int photo = FindDocument(db_, photos_->item(row, pcName)->text().toStdString(), btPhoto);
    if (photo <= 0) return;
    QImage image = EntryImage(db_, FindThumbnailOf(db_, db_.GetEntry(photo).ItemId));
    if (image.isNull()) return;
    // Aspect ratio is kept: a 400×300 picture becomes 120×90, while a picture within 120×120 keeps
    // its own size.
    if (image.width() > kThumbnailSize || image.height() > kThumbnailSize)
        image = image.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    thumbnail_->setPixmap(QPixmap::fromImage(image));
}

void TFrmExtractTrackData::ShowPhotoPreview(int row) {
    if (row < 0 || row >= photos_->rowCount()) return;
    const std::string name = photos_->item(row, pcName)->text().toStdString();
    // The entry is found by name as in ShowThumbnail.
    PhotoPopupOf(bf_, this).ShowEntry(db_, FindDocument(db_, name, btPhoto));
}

bool TFrmExtractTrackData::MarkerPosition(int row, QPointF& screen) const {
    // A map width of 0 or less means no map is loaded, so there is no marker position.
    if (map_->MapWidth() <= 0) return false;
    const std::optional<TTrackPoint> at = session_.Position(static_cast<size_t>(row));
    if (!at) return false;
    int x = 0, y = 0;
    // The session gives nullopt for a photo without a position; LatLongToPixel fails for points
    // outside the map's calibration.
    if (!map_->Calibration().LatLongToPixel(at->Lat, at->Long, x, y)) return false;
    // Converts image pixels to screen pixels of the map's current view, so markers follow zoom and
    // pan.
    const TPixel s = map_->ImageToScreen({x, y});
    screen = QPointF(s.X, s.Y);
    return true;
}

// Points with non-finite coordinates or outside the calibration are left out of the track line,
// which then joins the remaining points directly. Photo markers are labelled with 1-based row
// numbers that match the grid.
void TFrmExtractTrackData::DrawMarkers(TGeoMap&, QPainter& painter) {
    const int selected = photos_->currentRow();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The track under the markers, so that each can be checked against it.
    QPolygonF line;
    for (const TTrackPoint& p : session_.Track()) {
        int x = 0, y = 0;
        if (!std::isfinite(p.Lat) || !std::isfinite(p.Long) ||
            !map_->Calibration().LatLongToPixel(p.Lat, p.Long, x, y))
            continue;
        const TPixel s = map_->ImageToScreen({x, y});
        line << QPointF(s.X, s.Y);
    }
    painter.setPen(QPen(QColor(200, 0, 120), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    painter.setBrush(QColor(200, 0, 120));
    for (const QPointF& at : line) painter.drawEllipse(at, 2.5, 2.5);
    QFont font = painter.font();
    font.setPointSize(8);
    painter.setFont(font);
    // The selected photo last, so that it lies on top.
    std::vector<int> order;
    for (int row = 0; row < static_cast<int>(session_.Photos().size()); ++row)
        if (row != selected) order.push_back(row);
    if (selected >= 0) order.push_back(selected);
    for (int row : order) {
        QPointF at;
        if (!MarkerPosition(row, at)) continue;
        const bool current = row == selected;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(current ? QColor(255, 0, 0) : QColor(255, 220, 0));
        // The current photo gets a red marker 2 px larger than the yellow ones.
        const double r = current ? kMarkerRadius + 2 : kMarkerRadius;
        painter.drawEllipse(at, r, r);
        painter.setPen(Qt::black);
        painter.drawText(at + QPointF(r + 2, -r), QString::number(row + 1));
    }
    painter.restore();
}

// Keeps the nearest marker within kMarkerHitRadius. With markers 3 px and 6 px away, the 3 px one
// is returned. On equal distances the later row wins because the test is <=.
int TFrmExtractTrackData::MarkerAt(QPoint screen) const {
    int best = -1;
    double bestDistance = kMarkerHitRadius;
    for (int row = 0; row < static_cast<int>(session_.Photos().size()); ++row) {
        QPointF at;
        if (!MarkerPosition(row, at)) continue;
        const double d = std::hypot(at.x() - screen.x(), at.y() - screen.y());
        if (d <= bestDistance) {
            best = row;
            bestDistance = d;
        }
    }
    return best;
}

bool TFrmExtractTrackData::eventFilter(QObject* watched, QEvent* event) {
    if (watched == map_) {
        // A click without movement picks a marker; dragging still pans.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only left presses are recorded; (-1,-1) means no press is pending.
            if (mouse->button() == Qt::LeftButton) pressAt_ = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() == Qt::LeftButton && pressAt_.x() >= 0 &&
                (at - pressAt_).manhattanLength() <= 3) {
                const int row = MarkerAt(at);
                if (row >= 0) SelectPhotoRow(row);
            }
            // Reset after every release so a later release without a press picks nothing.
            pressAt_ = QPoint(-1, -1);
        }
    } else if (watched == photos_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the photo grid opens the preview and is consumed; other keys go on to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && photos_->currentRow() >= 0) {
            ShowPhotoPreview(photos_->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
