/*
 * Shows the database view as a grid with the entry preview beside it and a bar of filter, column
 * set, delayed search and view history above. RefreshDatabaseView compiles the search text and
 * builds rows for the current filter, then hands them to TViewRowsModel. The model keeps them in
 * fill order and shows them through a permutation from the current sort. Selection changes reach
 * the owner through the On... callbacks. The shared `filling_` flag mutes those callbacks while
 * the page itself changes the model, the selection or the filter box. Rows are 1-based in the
 * page's interface and 0-based in the model.
 */
#include "TDatabasePage.h"
#include "QtText.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>
#include <cstdio>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "ProgramSettings.h"
#include "QtColours.h"
#include "TEntryPreview.h"

namespace velmora {

namespace {

// Colour of the count label: the first when every entry of the database is shown, the second when
// the filter or search hides some.
constexpr uint32_t kCountAllShown = 0x00008000;  // green
constexpr uint32_t kCountFiltered = 0x00252591;  // dark red
constexpr uint32_t kNotApplicableColour = 0x00CCCCCC;
// The size column is right-aligned; the name column is where the current index is set when a row
// is selected.
constexpr int kSizeColumn = 15;
constexpr int kNameColumn = 2;
constexpr int kHidden = -1;

// Indexed by TColumnSet, so the order must match the enum; the "BF_" form lets the window's
// translation reach the captions.
constexpr const char* kColumnSetCaptions[kColumnSetCount] = {
    "BF_All Entries", "BF_Most Important Items", "BF_Coordinates", "BF_Document States"};

using TWidths = std::array<int, kViewColumnCount>;  // [0] unused

// Widths of columns 1..15 of the fixed sets; -1 hides a column.
TWidths ColumnWidths(int set) {
    // csAllEntries never reaches this function, because FitColumns sizes that set to its contents;
    // the default branch also serves any other value.
    switch (set) {
        case csMostImportant:
            // One value per column 0..15; column 0 is always hidden by the grid itself, so its
            // value is never applied.
            return {kHidden, -1, 200, -1, 100, -1, 100, -1, 60, 220, 200, 260, -1, 150, 70, 60};
        case csCoordinates: {
            TWidths w;
            w.fill(kHidden);
            w[kNameColumn] = 200;
            // Columns 4 to 7 share one width.
            for (int c = 4; c <= 7; ++c) w[size_t(c)] = 100;
            w[12] = 150;
            w[13] = 70;
            return w;
        }
        default: {  // csDocumentStates
            TWidths w;
            w.fill(kHidden);
            w[kNameColumn] = 200;
            w[8] = 250;
            w[10] = 200;
            w[11] = 100;
            w[12] = 150;
            w[13] = 70;
            return w;
        }
    }
}

// Zero-padded to eight digits, for example 42 becomes "00000042"; RowOfEntry finds a row only when
// column 0 holds the entry in this same form.
std::string Digits8(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", value);
    return text;
}

}  // namespace

// ---- model

TViewRowsModel::TViewRowsModel(TBabelfish2000& bf, QObject* parent) : QAbstractTableModel(parent), bf_(bf) {}

// The current sort is applied to the new rows, so a rebuilt view keeps the order the user chose.
void TViewRowsModel::SetRows(std::vector<TViewRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    order_ = ViewSortOrder(rows_, sort_);
    endResetModel();
}

// A column outside 0..kViewColumnCount-1 leaves `wanted` at its default, which restores the fill
// order.
void TViewRowsModel::sort(int column, Qt::SortOrder order) {
    TViewSort wanted;
    if (column >= 0 && column < kViewColumnCount) {
        wanted.Column = column;
        wanted.Descending = order == Qt::DescendingOrder;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Each persistent index (selection, current row) is turned into its fill-order position before
    // the order changes.
    std::vector<size_t> filled;
    for (const QModelIndex& index : before) filled.push_back(order_[size_t(index.row())]);
    sort_ = wanted;
    order_ = ViewSortOrder(rows_, sort_);
    // Inverse of the new order. Example: with order_ {2,0,1}, shown row 0 is filled row 2; after
    // an unsort to {0,1,2}, shownAt[2] is 2, so that index moves from row 0 to row 2.
    std::vector<int> shownAt(rows_.size());
    for (size_t r = 0; r < order_.size(); ++r) shownAt[order_[r]] = static_cast<int>(r);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(shownAt[filled[size_t(i)]], before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// No data change; views fetch the headers again and headerData translates them at that point.
void TViewRowsModel::Retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, kViewColumnCount - 1);
}

int TViewRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no child rows under any index.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TViewRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kViewColumnCount;
}

QVariant TViewRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The shown row is mapped through the sort order; the column indexes the row's cells directly.
    const std::string& cell = Row(index.row())[static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            // The kNotApplicable marker is displayed translated and in grey; every other cell is
            // shown as stored.
            return cell == kNotApplicable ? Q(bf_.Translate(kNotApplicable)) : Q(cell);
        case Qt::ForegroundRole:
            if (cell == kNotApplicable) return ToQColor(kNotApplicableColour);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == kSizeColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant TViewRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kViewColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const std::string_view key = kViewColumnHeaders[static_cast<size_t>(section)];
    // Columns with an empty header key get an empty caption.
    return key.empty() ? QString() : QString::fromStdString(bf_.Translate(key));
}

// ---- page

TDatabasePage::TDatabasePage(TBabelfish2000& bf, TGeoDB& db, std::function<TViewContext()> context,
                             QWidget* parent)
    : QWidget(parent), bf_(bf), db_(db), context_(std::move(context)) {
    setObjectName("PageDatabase");
    // Search is case-insensitive; the stop-on-error setting is passed to the matcher.
    grep_.SetIgnoreCase(true);
    grep_.SetStopOnError(true);
    model_ = new TViewRowsModel(bf_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("GridDatabase");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    // Rows are the font height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // Column 0 holds the entry number and stays hidden; FitColumns only touches columns 1 and up.
    grid_->setColumnHidden(0, true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter sends wheel events to the preview's scaling instead of scrolling the
    // grid.
    grid_->viewport()->installEventFilter(this);
    QHeaderView* header = grid_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Indicator -1 means no sort column, matching the fill order the model starts in.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The header toggles its indicator on a click; the model sorts.
    connect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { model_->sort(column, order); });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (OnContextMenu) OnContextMenu(grid_->viewport()->mapToGlobal(pos));
    });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The double click has already made its row current, so SelectedEntry is that row's entry.
        if (index.isValid() && OnEntryDoubleClicked) OnEntryDoubleClicked(SelectedEntry());
    });
    // Until SetWorkDir is called, the preview gets an empty work directory.
    preview_ = new TEntryPreview(bf_, db_, [this] { return workDir_ ? workDir_() : std::string(); }, this);
    preview_->installEventFilter(this);
    // The preview's scroll areas are filtered too, so the wheel scales the image anywhere over the
    // preview.
    for (QAbstractScrollArea* area : preview_->findChildren<QAbstractScrollArea*>())
        area->viewport()->installEventFilter(this);

    auto* split = split_ = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("SplitDatabase");
    split->addWidget(grid_);
    split->addWidget(preview_);
    // Grid and preview share the width 3 to 1.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateBar());
    layout->addWidget(split, 1);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Only user-driven changes are reported; programmatic selection sets `filling_`
                // around its change.
                if (!filling_ && current.isValid() && OnEntrySelected) OnEntrySelected(SelectedEntry());
            });
    ShowCount();
    // The box is already at index 0 here, so SetColumnSet calls FitColumns itself rather than
    // relying on currentIndexChanged.
    SetColumnSet(csAllEntries);
}

void TDatabasePage::AddSidePanel(QWidget* panel) {
    // Inserting at 0 shifts the grid to index 1 and the preview to 2, so all three stretch factors
    // are set again (1, 3, 1).
    split_->insertWidget(0, panel);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 3);
    split_->setStretchFactor(2, 1);
}

QWidget* TDatabasePage::CreateBar() {
    auto* bar = new QWidget(this);
    filter_ = new QComboBox(bar);
    filter_->setObjectName("CBoxSelect");
    // The "BF_" form lets the window's translation reach the items.
    for (std::string_view name : kBlobTypeDisplayNames)
        filter_->addItem(QString::fromStdString("BF_" + std::string(name)));
    columnSet_ = new QComboBox(bar);
    columnSet_->setObjectName("CBoxColumnSet");
    for (const char* caption : kColumnSetCaptions) columnSet_->addItem(caption);
    search_ = new QLineEdit(bar);
    search_->setObjectName("EdSearch");
    search_->setClearButtonEnabled(true);
    // Single-shot and restarted on each edit, so the search runs kSearchDelayMs after the last
    // keystroke.
    searchTimer_ = new QTimer(this);
    searchTimer_->setObjectName("TimerSearch");
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(kSearchDelayMs);
    historyBox_ = new QComboBox(bar);
    historyBox_->setObjectName("CBoxHistory");
    historyBox_->setMinimumContentsLength(40);
    historyBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    back_ = new QPushButton("BF_Back", bar);
    back_->setObjectName("BtnBack");
    count_ = new QLabel(bar);
    count_->setObjectName("LblEntryCount");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("BF_Show:", bar));
    top->addWidget(filter_);
    top->addWidget(columnSet_);
    top->addWidget(new QLabel("BF_Search:", bar));
    top->addWidget(search_, 1);
    top->addWidget(count_);
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel("BF_History:", bar));
    second->addWidget(historyBox_, 1);
    second->addWidget(back_);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(second);

    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Set while SetFilterIndex changes the box, so a programmatic choice neither rebuilds nor
        // reports.
        if (filling_) return;
        RefreshDatabaseView();
        if (OnFilterChosen) OnFilterChosen(index);
    });
    connect(columnSet_, &QComboBox::currentIndexChanged, this, [this] { FitColumns(); });
    // textEdited fires only for the user's typing, so SetSearchText does not start the timer.
    connect(search_, &QLineEdit::textEdited, searchTimer_, qOverload<>(&QTimer::start));
    connect(search_, &QLineEdit::returnPressed, this, &TDatabasePage::SearchNow);
    connect(searchTimer_, &QTimer::timeout, this, &TDatabasePage::SearchNow);
    // activated fires only on the user's choice, not when ShowHistory refills the box.
    connect(historyBox_, &QComboBox::activated, this, &TDatabasePage::ChooseHistoryLine);
    connect(back_, &QPushButton::clicked, this, &TDatabasePage::Back);
    return bar;
}

int TDatabasePage::FilterIndex() const {
    return filter_->currentIndex();
}

void TDatabasePage::SetFilterIndex(int index) {
    filling_ = true;
    // Out-of-range indexes fall back to kDefaultDataSelector.
    filter_->setCurrentIndex(index >= 0 && index < kSelectionFilterCount ? index : kDefaultDataSelector);
    filling_ = false;
}

void TDatabasePage::RefreshDatabaseView() {
    if (!db_.IsOpen()) {
        Clear();
        return;
    }
    try {
        // An invalid pattern throws; the error is reported and the grid keeps its previous rows
        // and count.
        grep_.Compile(search_->text().toStdString());
    } catch (const EKVLStringlError& e) {
        if (OnSearchError) OnSearchError(e.what());
        return;
    }
    std::vector<TViewRow> rows =
        BuildViewRows(db_, FilterIndex(), context_ ? context_() : TViewContext{}, grep_);
    // The model reset moves the current row; `filling_` keeps that from being reported as a
    // selection, and painting waits until the reset is done.
    filling_ = true;
    grid_->setUpdatesEnabled(false);
    model_->SetRows(std::move(rows));
    grid_->setUpdatesEnabled(true);
    filling_ = false;
    ShowCount();
}

void TDatabasePage::Clear() {
    filling_ = true;
    model_->SetRows({});
    filling_ = false;
    // With no database the history is emptied too, not just the rows.
    history_.Clear();
    ShowHistory();
    preview_->Clear();
    ShowCount();
}

int TDatabasePage::RowCount() const {
    return model_->rowCount();
}

void TDatabasePage::SelectRow(int row) {
    // Rows outside 1..RowCount are ignored, including 0.
    if (row < 1 || row > RowCount()) return;
    ShowRow(row, true);
    if (OnEntrySelected) OnEntrySelected(SelectedEntry());
}

int TDatabasePage::RowOfEntry(int entry) const {
    if (entry < 1) return 0;
    const std::string key = Digits8(entry);
    // Linear scan of the shown rows; the result is 1-based.
    for (int r = 0; r < RowCount(); ++r)
        if (model_->Row(r)[0] == key) return r + 1;
    return 0;
}

void TDatabasePage::ShowRow(int row, bool scroll) {
    if (row < 1 || row > RowCount()) return;
    // The current index sits on the name column because column 0 is hidden.
    const QModelIndex index = model_->index(row - 1, kNameColumn);
    // The current row keeps the selection it has (several rows picked with
    // Ctrl or Shift stay picked).
    if (SelectedRow() != row || !grid_->selectionModel()->isRowSelected(row - 1)) {
        filling_ = true;
        grid_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        filling_ = false;
    }
    // Top row, but never beyond the last full page (the scroll bar's end).
    if (scroll)
        grid_->scrollTo(index, QAbstractItemView::PositionAtTop);
    else
        grid_->scrollTo(index, QAbstractItemView::EnsureVisible);
}

int TDatabasePage::EntryOfRow(int row) const {
    if (row < 1 || row > RowCount()) return 0;
    // Parses the entry number from the hidden column 0.
    return std::stoi(model_->Row(row - 1)[0]);
}

int TDatabasePage::SelectedEntry() const {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    return current.isValid() ? EntryOfRow(current.row() + 1) : 0;
}

int TDatabasePage::SelectedRow() const {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

std::vector<int> TDatabasePage::SelectedEntries() const {
    std::vector<int> entries;
    // Only fully selected rows, in the order the selection model gives them.
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        entries.push_back(EntryOfRow(index.row() + 1));
    return entries;
}

void TDatabasePage::FitColumns() {
    const int set = ColumnSet();
    // Without this the last section would stretch and override the width just set.
    grid_->horizontalHeader()->setStretchLastSection(false);
    if (set == csAllEntries) {
        for (int c = 1; c < kViewColumnCount; ++c) {
            grid_->setColumnHidden(c, false);
            grid_->resizeColumnToContents(c);
            // Content width plus a 4-pixel margin.
            grid_->setColumnWidth(c, grid_->columnWidth(c) + 4);
        }
    } else {
        const TWidths widths = ColumnWidths(set);
        for (int c = 1; c < kViewColumnCount; ++c) {
            const int w = widths[size_t(c)];
            // Negative widths hide the column; a hidden column keeps its former width.
            grid_->setColumnHidden(c, w < 0);
            if (w >= 0) grid_->setColumnWidth(c, w);
        }
    }
    // Every set except Most Important scrolls back to the first column.
    if (set != csMostImportant) grid_->horizontalScrollBar()->setValue(0);
}

void TDatabasePage::Retranslate() {
    model_->Retranslate();
    ShowCount();
}

void TDatabasePage::ShowCount() {
    // The label reads "shown [total]", for example "12 [340]" in the filtered colour; with a
    // closed database it is "0 [0]" in the all-shown colour.
    const int total = db_.IsOpen() ? db_.NumEntries() : 0;
    count_->setText(QStringLiteral("%1 [%2]").arg(RowCount()).arg(total));
    const QColor colour = ToQColor(RowCount() == total ? kCountAllShown : kCountFiltered);
    count_->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
}

// ---- search

QString TDatabasePage::SearchText() const {
    return search_->text();
}

void TDatabasePage::SetSearchText(const QString& text) {
    search_->setText(text);
}

void TDatabasePage::SearchNow() {
    // Stopping the timer keeps Enter followed by the timeout from searching twice.
    searchTimer_->stop();
    RefreshDatabaseView();
    if (OnFilterChosen) OnFilterChosen(FilterIndex());
}

bool TDatabasePage::SearchPending() const {
    return searchTimer_->isActive();
}

// ---- sort

void TDatabasePage::SortByColumn(int column, bool descending) {
    // Only moves the header's indicator; the model sorts through the sortIndicatorChanged
    // connection.
    grid_->horizontalHeader()->setSortIndicator(column,
                                                descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDatabasePage::Unsort() {
    grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- column sets

int TDatabasePage::ColumnSet() const {
    return columnSet_->currentIndex();
}

void TDatabasePage::SetColumnSet(int set) {
    if (set < 0 || set >= kColumnSetCount) return;
    // Choosing the index the box already has emits no change signal, so the columns are fitted
    // directly.
    if (set == columnSet_->currentIndex())
        FitColumns();
    else
        columnSet_->setCurrentIndex(set);
}

bool TDatabasePage::ColumnShown(int column) const {
    return !grid_->isColumnHidden(column);
}

int TDatabasePage::ColumnWidth(int column) const {
    return grid_->columnWidth(column);
}

// ---- history and preview

void TDatabasePage::ShowEntryPreview(int entry, bool entire) {
    // Entries are numbered 1..NumEntries; anything else is ignored.
    if (!db_.IsOpen() || entry < 1 || entry > db_.NumEntries()) return;
    const TGeoDBEntry e = db_.GetEntry(entry);
    TBlobHeader header;
    const std::string caption =
        e.ItemType == itBLOB && db_.ReadBlobHeader(entry, header) ? Caption(header) : "";
    history_.Add(e.ItemId, e.Name, caption);
    ShowHistory();
    preview_->ShowEntry(entry, entire);
}

void TDatabasePage::ShowHistory() {
    historyBox_->clear();
    for (const std::string& line : history_.Lines()) historyBox_->addItem(QString::fromStdString(line));
    // The newest line is shown as current; -1 leaves an empty box.
    historyBox_->setCurrentIndex(history_.Lines().empty() ? -1 : 0);
}

void TDatabasePage::Back() {
    const int32_t itemId = history_.BackItemId();
    // An ItemId of 0 means there is no line to go back to.
    if (itemId != 0 && OnHistoryChosen) OnHistoryChosen(itemId);
}

void TDatabasePage::ChooseHistoryLine(int index) {
    if (index < 0) return;
    const int32_t itemId = history_.ItemIdOfLine(static_cast<size_t>(index));
    if (itemId != 0 && OnHistoryChosen) OnHistoryChosen(itemId);
}

void TDatabasePage::SetWorkDir(std::function<std::string()> workDir) {
    workDir_ = std::move(workDir);
}

// ---- the wheel scales the image preview anywhere on the page

void TDatabasePage::wheelEvent(QWheelEvent* event) {
    // The sign of the vertical delta picks the scaling direction; a purely horizontal wheel is
    // still consumed.
    if (event->angleDelta().y() != 0) preview_->WheelStep(event->angleDelta().y() > 0);
    event->accept();
}

bool TDatabasePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Wheel events on the watched widgets are always consumed, so neither the grid nor the
        // preview scrolls by wheel.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
