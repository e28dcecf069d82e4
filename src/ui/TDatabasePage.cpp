/*
 * Shows the rows of the database view in a read-only grid, with a filter combo box and an entry
 * count above it. TViewRowsModel stores the string rows it is given, resets itself completely on
 * each SetRows, and translates the headers each time they are asked for. TDatabasePage builds its
 * rows with BuildViewRows from the database, the current filter and the context callback. The
 * filling_ flag keeps programmatic changes from reaching OnFilterChosen and OnEntrySelected.
 * Column 0 of every row holds the entry number: it is hidden in the grid and parsed back by
 * SelectedEntry and SelectedEntries.
 */
#include "TDatabasePage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "KVL_GeoDB.h"
#include "ProgramSettings.h"
#include "QtColours.h"

namespace velmora {

namespace {

// The count label takes this colour when every entry of the database is shown.
constexpr uint32_t kCountAllShown = 0x00008000;  // green
constexpr uint32_t kCountFiltered = 0x00252591;  // dark red
// The text colour of cells that read "(n/a)".
constexpr uint32_t kNotApplicableColour = 0x00CCCCCC;

}  // namespace

// The model keeps a reference to the translator, so the translator must outlive the model.
TViewRowsModel::TViewRowsModel(TBabelfish2000& bf, QObject* parent) : QAbstractTableModel(parent), bf_(bf) {}

void TViewRowsModel::SetRows(std::vector<TViewRow> rows) {
    // A full reset makes the views read everything again, and the selection model drops its
    // selection.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TViewRowsModel::Retranslate() {
    // Views then ask headerData again, which translates the headers with the current language.
    emit headerDataChanged(Qt::Horizontal, 0, kViewColumnCount - 1);
}

int TViewRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a child item; a table has none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TViewRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kViewColumnCount;
}

QVariant TViewRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const std::string& cell = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(cell);
        case Qt::ForegroundRole:
            // Only the exact text "(n/a)" gets the grey colour; other cells use the view's
            // default.
            if (cell == "(n/a)") return ToQColor(kNotApplicableColour);
            return {};
        case Qt::TextAlignmentRole:
            // Only column 15 is aligned to the right.
            if (index.column() == 15) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant TViewRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kViewColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const std::string_view key = kViewColumnHeaders[static_cast<size_t>(section)];
    // An empty key gives an empty header instead of going through the translator.
    return key.empty() ? QString() : QString::fromStdString(bf_.Translate(key));
}

TDatabasePage::TDatabasePage(TBabelfish2000& bf, TGeoDB& db, std::function<TViewContext()> context,
                             QWidget* parent)
    : QWidget(parent), bf_(bf), db_(db), context_(std::move(context)) {
    setObjectName("PageDatabase");
    filter_ = new QComboBox(this);
    filter_->setObjectName("CBoxSelect");
    // The "BF_" form lets the window's translation reach the items.
    for (std::string_view name : kBlobTypeDisplayNames)
        filter_->addItem(QString::fromStdString("BF_" + std::string(name)));
    count_ = new QLabel(this);
    count_->setObjectName("LblEntryCount");
    model_ = new TViewRowsModel(bf_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("GridDatabase");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are selected whole, and extended selection lets SelectedEntries return several entries.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(true);
    grid_->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // The entry number stays in the model for SelectedEntry; it is only hidden from view.
    grid_->setColumnHidden(0, true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The request position is relative to the viewport, while OnContextMenu expects screen
        // coordinates.
        if (OnContextMenu) OnContextMenu(grid_->viewport()->mapToGlobal(pos));
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("BF_Show:", this));
    top->addWidget(filter_);
    top->addStretch(1);
    top->addWidget(count_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);

    connect(filter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // This skips changes made through SetFilterIndex, so only a choice made by the user
        // rebuilds the view and reports it.
        if (filling_) return;
        RefreshDatabaseView();
        if (OnFilterChosen) OnFilterChosen(index);
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A model reset during a rebuild can move the current row; that move is not
                // reported as a selection.
                if (!filling_ && current.isValid() && OnEntrySelected) OnEntrySelected(SelectedEntry());
            });
    // Before any refresh the label reads "0 [total]".
    ShowCount();
}

int TDatabasePage::FilterIndex() const {
    return filter_->currentIndex();
}

void TDatabasePage::SetFilterIndex(int index) {
    filling_ = true;
    // An out-of-range index falls back to the default: -1 selects kDefaultDataSelector.
    filter_->setCurrentIndex(index >= 0 && index < kSelectionFilterCount ? index : kDefaultDataSelector);
    filling_ = false;
}

void TDatabasePage::RefreshDatabaseView() {
    // filling_ stays set across the reset, so the resulting current-row change is not reported.
    filling_ = true;
    if (db_.IsOpen())
        model_->SetRows(BuildViewRows(db_, FilterIndex(), context_ ? context_() : TViewContext{}));
    else
        model_->SetRows({});
    filling_ = false;
    ShowCount();
}

void TDatabasePage::Clear() {
    model_->SetRows({});
    ShowCount();
}

int TDatabasePage::RowCount() const {
    return model_->rowCount();
}

void TDatabasePage::SelectRow(int row) {
    if (row < 1 || row > RowCount()) return;
    // Column 1 is used because column 0 is hidden.
    const QModelIndex index = model_->index(row - 1, 1);
    grid_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Top row, but never beyond the last full page.
    grid_->scrollTo(index, QAbstractItemView::PositionAtTop);
    // This reports the row even when it was already current.
    if (OnEntrySelected) OnEntrySelected(SelectedEntry());
}

int TDatabasePage::SelectedEntry() const {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    if (!current.isValid()) return 0;
    // std::stoi throws when column 0 does not hold a number.
    return std::stoi(model_->Row(current.row())[0]);
}

int TDatabasePage::SelectedRow() const {
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    // The model's row is 0-based; the page's rows are 1-based.
    return current.isValid() ? current.row() + 1 : 0;
}

std::vector<int> TDatabasePage::SelectedEntries() const {
    std::vector<int> entries;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        entries.push_back(std::stoi(model_->Row(index.row())[0]));
    return entries;
}

void TDatabasePage::FitColumns() {
    // Columns are first fitted to their contents, then the last one stretches to fill the rest of
    // the width.
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
}

void TDatabasePage::Retranslate() {
    model_->Retranslate();
    ShowCount();
}

void TDatabasePage::ShowCount() {
    const int total = db_.IsOpen() ? db_.NumEntries() : 0;
    // For example, "12 [40]" means 12 rows shown out of 40 entries.
    count_->setText(QStringLiteral("%1 [%2]").arg(RowCount()).arg(total));
    // A closed database gives 0 rows and a total of 0, which counts as all shown.
    const QColor colour = ToQColor(RowCount() == total ? kCountAllShown : kCountFiltered);
    count_->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
}

}  // namespace velmora
