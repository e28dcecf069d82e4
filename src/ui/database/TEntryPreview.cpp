/*
 * Shows one database entry in a stack of pages: empty, text, image, position-data grid, too-large
 * notice and outline, in that order. The page order matches the TPage enumerators, and Page()
 * casts the current index to them. ShowEntry reads the entry from TGeoDB and picks a preview kind.
 * It then fills the matching page through ShowText, ShowImage, ShowPosData or the outline chart,
 * and switches to that page. An image is copied out to a file in the working directory and loaded
 * into image_, which ShowScaledImage redraws at scale_ each time the scale changes.
 */
#include "TEntryPreview.h"
#include "QtText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "KVL_GeoDB.h"

namespace velmora {

namespace {

// The same decoding as every stored text: UTF-8 when valid, else
// Windows-1252 from older files.
QString PayloadText(const TMemoryStream& stream) {
    // Views the stream's bytes as chars without building another buffer; DecodeText makes the
    // UTF-8 or Windows-1252 choice.
    const std::string_view bytes(reinterpret_cast<const char*>(stream.Data.data()), stream.Data.size());
    return Q(DecodeText(bytes));
}

}  // namespace

// ---- position data

void TPosDataModel::SetTable(TPosDataTable table) {
    // The reset brackets the swap so attached views drop their cached row and column counts;
    // without it a view could ask for cells past the end of the new table.
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

int TPosDataModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : table_.RowCount();
}

int TPosDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.ColCount();
}

QVariant TPosDataModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The table is addressed 1-based, column first, so view index (row 0, column 0) reads Cell(1,
    // 1).
    const int col = index.column() + 1;
    std::string cell = table_.Cell(col, index.row() + 1);
    // Check-box columns keep the tick in the first character.
    if (table_.CheckBoxColumns.count(col) != 0 && !cell.empty()) cell.erase(0, 1);
    return Q(cell);
}

QVariant TPosDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row headers are 1-based numbers, matching the rows passed to Cell.
    if (orientation == Qt::Vertical) return section + 1;
    // A view may ask for a section past the table's columns, for example while it resets; that
    // gets no header.
    if (section + 1 > table_.ColCount()) return {};
    const std::string& name = table_.Header(section + 1);
    // TEntryPreview sets HeaderText to translate known names; without it the stored name is shown.
    return HeaderText ? HeaderText(name) : Q(name);
}

// ---- outline

void TOutlineChart::SetPolygon(TgdbPolygon polygon) {
    polygon_ = std::move(polygon);
    // Only schedules a repaint; paintEvent draws the new polygon later.
    update();
}

void TOutlineChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The white background is still painted, so an empty polygon shows a blank page instead of the
    // previous outline.
    if (polygon_.empty()) return;
    // The bounding box is seeded from the first point and widened by every point.
    double lowLat = polygon_[0].Lat, highLat = lowLat, lowLong = polygon_[0].Long, highLong = lowLong;
    for (const TGeoPoint& g : polygon_) {
        lowLat = std::min<double>(lowLat, g.Lat);
        highLat = std::max<double>(highLat, g.Lat);
        lowLong = std::min<double>(lowLong, g.Long);
        highLong = std::max<double>(highLong, g.Long);
    }
    // One scale for both axes, so the outline keeps its shape.
    constexpr int kMargin = 10;
    // The 1e-9 floor avoids dividing by zero when all points share a longitude or latitude; that
    // axis then gives a huge scale, and the min below picks the other one.
    const double spanX = std::max(highLong - lowLong, 1e-9), spanY = std::max(highLat - lowLat, 1e-9);
    // The smaller scale makes both spans fit inside the margins. For example, a 400x300 widget
    // with a span of 2 in longitude and 1 in latitude gives min(380/2, 280/1) = 190 pixels per
    // degree.
    const double scale = std::min((width() - 2 * kMargin) / spanX, (height() - 2 * kMargin) / spanY);
    // Centres the drawing. With the numbers above, offX = (400 - 380) / 2 = 10 and offY = (300 -
    // 190) / 2 = 55.
    const double offX = (width() - spanX * scale) / 2, offY = (height() - spanY * scale) / 2;
    const auto at = [&](const TGeoPoint& g) {
        // Y is flipped so that higher latitudes are drawn higher, with highLat at offY.
        return QPointF(offX + (g.Long - lowLong) * scale, offY + (highLat - g.Lat) * scale);
    };
    QPainterPath path(at(polygon_[0]));
    // The path already starts at the first point, so the first lineTo adds a zero-length segment;
    // closeSubpath then joins the last point back to the first.
    for (const TGeoPoint& g : polygon_) path.lineTo(at(g));
    path.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 1.5));
    p.drawPath(path);
}

// ---- the preview

TEntryPreview::TEntryPreview(TBabelfish2000& bf, TGeoDB& db, std::function<std::string()> workDir,
                             QWidget* parent)
    : QWidget(parent), bf_(bf), db_(db), workDir_(std::move(workDir)) {
    setObjectName("EntryPreview");
    // Pages must be added in TPage order (empty 0, text 1, image 2, grid 3, too large 4, outline
    // 5). Inserting one elsewhere breaks Page() and every setCurrentIndex call.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(new QWidget(pages_));
    text_ = new QPlainTextEdit(pages_);
    text_->setObjectName("MemoPreview");
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pages_->addWidget(text_);
    imageArea_ = new QScrollArea(pages_);
    imageArea_->setObjectName("ScrollImagePreview");
    imageArea_->setAlignment(Qt::AlignCenter);
    imageLabel_ = new QLabel(imageArea_);
    imageLabel_->setObjectName("ImgPreview");
    imageArea_->setWidget(imageLabel_);
    pages_->addWidget(imageArea_);
    posModel_ = new TPosDataModel(this);
    // Captures this; the model is a child of this widget, so it never outlives the translator it
    // uses.
    posModel_->HeaderText = [this](const std::string& name) { return Q(TranslateIfKnown(bf_, name)); };
    posGrid_ = new QTableView(pages_);
    posGrid_->setObjectName("GridPosDataPreview");
    posGrid_->setModel(posModel_);
    posGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is one text line high plus 4 pixels.
    posGrid_->verticalHeader()->setDefaultSectionSize(posGrid_->fontMetrics().height() + 4);
    pages_->addWidget(posGrid_);
    auto* large = new QWidget(pages_);
    tooLarge_ = new QLabel(large);
    tooLarge_->setObjectName("LblDataTooLarge");
    tooLarge_->setWordWrap(true);
    loadEntire_ = new QPushButton("BF_Load Entire Data", large);
    loadEntire_->setObjectName("BtnLoadEntireData");
    // Shows the current entry again with entire set, which skips the size check in ShowPosData.
    connect(loadEntire_, &QPushButton::clicked, this, [this] { ShowEntry(entry_, true); });
    auto* largeLayout = new QVBoxLayout(large);
    largeLayout->addStretch(1);
    largeLayout->addWidget(tooLarge_);
    largeLayout->addWidget(loadEntire_, 0, Qt::AlignHCenter);
    largeLayout->addStretch(2);
    pages_->addWidget(large);
    outline_ = new TOutlineChart(pages_);
    outline_->setObjectName("ChartOutline");
    pages_->addWidget(outline_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
}

TEntryPreview::TPage TEntryPreview::Page() const {
    // Valid only because the pages were added in enum order.
    return static_cast<TPage>(pages_->currentIndex());
}

void TEntryPreview::Clear() {
    // Resetting entry_ to 0 makes the next ShowEntry count as a new entry, so an image is copied
    // out again.
    entry_ = 0;
    image_ = QImage();
    imageLabel_->clear();
    text_->clear();
    posModel_->SetTable({});
    outline_->SetPolygon({});
    pages_->setCurrentIndex(ppEmpty);
}

void TEntryPreview::ShowEntry(int entry, bool entire) {
    // Entries are numbered from 1; a number out of range is ignored and leaves entry_ and the page
    // as they were.
    if (entry < 1 || entry > db_.NumEntries()) return;
    const TGeoDBEntry e = db_.GetEntry(entry);
    const TPreviewKind kind = PreviewKindOf(e);
    // Returns before entry_ is touched, so the previous preview and its entry number stay.
    if (kind == pkNone) return;
    // Computed before entry_ is overwritten; the image branch uses it.
    const bool same = entry == entry_;
    entry_ = entry;
    switch (kind) {
        case pkOutline: {
            TgdbPolygon polygon;
            // On a failed read the polygon is cleared, so partial data is not drawn and the page
            // stays white.
            if (!db_.ReadPolygon(entry, polygon)) polygon.clear();
            outline_->SetPolygon(std::move(polygon));
            pages_->setCurrentIndex(ppOutline);
            break;
        }
        case pkText:
            ShowText(entry);
            break;
        case pkImage:
            // Showing the entry already on the image page skips the copy and reload. For example,
            // two calls for entry 5 keep the loaded image at its current scale.
            if (!same || Page() != ppImage) ShowImage(entry, e);
            break;
        case pkPosData:
            ShowPosData(entry, e, entire);
            break;
        default:
            // Any other kind shows the empty page; entry_ has still changed.
            pages_->setCurrentIndex(ppEmpty);
            break;
    }
}

void TEntryPreview::ShowText(int entry) {
    TMemoryStream stream;
    TBlobHeader header;
    // A failed retrieval shows empty text rather than leaving the previous entry's text.
    text_->setPlainText(db_.RetrieveBLOB(entry, stream, header) ? PayloadText(stream) : QString());
    pages_->setCurrentIndex(ppText);
}

void TEntryPreview::ShowImage(int entry, const TGeoDBEntry& e) {
    // Cleared first, so any failure below leaves a null image and an empty label instead of the
    // previous picture.
    image_ = QImage();
    const std::string ext = PreviewImageExtension(e.Name);
    // workDir_ may be unset; with no directory nothing is copied and the page shows no image.
    const std::string dir = workDir_ ? workDir_() : std::string();
    if (!ext.empty() && !dir.empty()) {
        // The directory carries its separator. Every image with the same extension is given this
        // same file name.
        const std::string file = dir + "$auximg" + ext;
        TBlobHeader header;
        // Loads only after a successful retrieval; a failed load leaves image_ null.
        if (db_.RetrieveBLOB(entry, file, header)) image_.load(Q(file));
    }
    ShowScaledImage();
    pages_->setCurrentIndex(ppImage);
}

void TEntryPreview::ShowScaledImage() {
    // With no image, the label is emptied and shrunk to fit.
    if (image_.isNull()) {
        imageLabel_->clear();
        imageLabel_->adjustSize();
        return;
    }
    // An 800x600 image at scale 150 is asked for as 1200x900; KeepAspectRatio keeps its
    // proportions.
    const QSize size = image_.size() * (scale_ / 100.0);
    imageLabel_->setPixmap(
        QPixmap::fromImage(image_.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    imageLabel_->adjustSize();
}

void TEntryPreview::ShowPosData(int entry, const TGeoDBEntry& e, bool entire) {
    // Over the limit and not entire: the model is emptied so the grid holds no earlier table. The
    // notice page is shown, and its button calls ShowEntry with entire set.
    if (e.Size > kPosDataPreviewLimit && !entire) {
        posModel_->SetTable({});
        tooLarge_->setText(Q(bf_.Translate("MSG_DATATOOLARGE")));
        pages_->setCurrentIndex(ppTooLarge);
        return;
    }
    TMemoryStream stream;
    TBlobHeader header;
    TPosDataTable table;
    if (!db_.RetrieveBLOB(entry, stream, header) ||
        !ReadPosDataTable(
            std::string_view(reinterpret_cast<const char*>(stream.Data.data()), stream.Data.size()), table))
        table = TPosDataTable{};
    posModel_->SetTable(std::move(table));
    pages_->setCurrentIndex(ppPosData);
}

void TEntryPreview::SetScale(int percent) {
    // Clamped to 20..500, so 600 becomes 500 and 5 becomes 20.
    const int scale = std::clamp(percent, kMinScale, kMaxScale);
    // An unchanged scale skips the rescale.
    if (scale == scale_) return;
    scale_ = scale;
    ShowScaledImage();
}

void TEntryPreview::WheelStep(bool forward) {
    // From 100, forward gives 110 and backward gives round(90.9) = 91. At 500, forward gives 550,
    // which is clamped back to 500, so nothing changes.
    SetScale(static_cast<int>(std::lround(forward ? scale_ * 1.1 : scale_ / 1.1)));
}

}  // namespace velmora
