/*
 * Implements the data selector. The kind box, the pattern field and the request's flags feed
 * SelectorRows, and Fill writes its rows into the table, keeping each entry number in hidden
 * column 0 for SelectedEntries. Changing the kind rewrites request_.TypeMask and lists again;
 * typing lists without clearing, while Enter lists again and clears a pattern that finds nothing.
 * Errors from SelectorRows show in a red label above an empty list. The constructor lists once at
 * its end, so the dialog opens filled.
 */
#include "TFrmSelector.h"
#include "QtText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "DocumentKinds.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// One table column: its header text and its width in pixels.
struct TColumn {
    const char* Head;
    int Width;
};
// Hidden entry number first; widths in pixels, 0 takes the rest.
constexpr TColumn kShortColumns[] = {{"", 0}, {"BF_ItemID", 60}, {"BF_Name", 0}};
constexpr TColumn kExtendedColumns[] = {{"", 0},           {"BF_ItemID", 60},   {"BF_Name", 150},
                                        {"BF_Caption", 150}, {"BF_Keywords", 150}, {"BF_Latitude", 70},
                                        {"BF_Longitude", 70}, {"BF_State", 70}};

}  // namespace

TFrmSelector::TFrmSelector(TBabelfish2000& bf, TSelectorRequest request, TSelectorContext context,
                           QWidget* parent)
    : QDialog(parent), bf_(bf), request_(std::move(request)), context_(std::move(context)) {
    setObjectName("FrmSelector");
    setWindowTitle(Q(request_.Title));
    kind_ = new QComboBox(this);
    kind_->setObjectName("CBoxType");
    // The item index doubles as the kind number that KindBit turns into request_.TypeMask.
    for (std::string_view name : kBlobTypeDisplayNames) kind_->addItem(Q("BF_" + std::string(name)));
    // The requested item is clamped into range, e.g. -1 becomes 0; with KindChoice false the box
    // only shows the kind.
    kind_->setCurrentIndex(std::clamp(request_.KindItem, 0, kBlobTypeCount - 1));
    kind_->setEnabled(request_.KindChoice);
    pattern_ = new QLineEdit(this);
    pattern_->setObjectName("EditPattern");
    auto* unrestrict = new QPushButton("BF_remove all filter restrictions", this);
    unrestrict->setObjectName("BtnRemoveRestrictions");
    message_ = new QLabel(this);
    message_->setObjectName("LblMessage");
    message_->setStyleSheet("color: #912525");
    message_->hide();

    const bool extended = request_.Extended;
    const auto* columns = extended ? kExtendedColumns : kShortColumns;
    // The count must match the array chosen: 8 extended columns, 3 short ones.
    const int columnCount = extended ? 8 : 3;
    grid_ = new QTableWidget(0, columnCount, this);
    grid_->setObjectName("GridEntries");
    for (int c = 0; c < columnCount; ++c) {
        grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[c].Head));
        if (columns[c].Width > 0) grid_->setColumnWidth(c, columns[c].Width);
    }
    grid_->setColumnHidden(0, true);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Multiple selection also enables the All button below.
    grid_->setSelectionMode(request_.Multiple ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    count_ = new QLabel(this);
    count_->setObjectName("LblCount");

    auto* all = new QPushButton("BF_All", this);
    all->setObjectName("BtnAll");
    all->setEnabled(request_.Multiple);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole)->setObjectName("OK");
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");

    auto* filters = new QHBoxLayout;
    filters->addWidget(kind_);
    filters->addWidget(pattern_, 1);
    filters->addWidget(unrestrict);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_, 1);
    bottom->addWidget(all);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(message_);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);
    resize(extended ? 904 : 720, 480);

    // The constructor sets the index before this connection exists, so that does not trigger a
    // listing; the List() call at the end does.
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int item) {
        request_.TypeMask = KindBit(item);
        List();
    });
    // Typing narrows the list at once; Enter applies the pattern (clearing
    // it when it finds nothing) and must not act as OK.
    connect(pattern_, &QLineEdit::textEdited, this, [this] { ListRows(false); });
    // The filter on the pattern field catches Enter before the dialog's default button can accept.
    pattern_->installEventFilter(this);
    connect(unrestrict, &QPushButton::clicked, this, &TFrmSelector::RemoveRestrictions);
    connect(all, &QPushButton::clicked, this, &TFrmSelector::SelectAll);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &TFrmSelector::ShowCount);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TranslateComponent(bf_, this);
    TranslateOnShow(bf_, this);
    List();
}

int TFrmSelector::List() {
    return ListRows(true);
}

// Return and Enter are consumed here so the dialog never sees them; all other events pass on to
// QDialog.
bool TFrmSelector::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pattern_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            List();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int TFrmSelector::ListRows(bool clearWhenNone) {
    message_->hide();
    std::vector<TSelectorRow> rows;
    try {
        // The pattern is used as it stands; an empty result from a non-empty pattern is retried
        // with an empty pattern only when clearWhenNone is set.
        rows = SelectorRows(request_, pattern_->text().toStdString(), context_);
        if (clearWhenNone && rows.empty() && !pattern_->text().isEmpty()) {
            pattern_->clear();
            rows = SelectorRows(request_, "", context_);
        }
    } catch (const std::exception& e) {
        message_->setText(QString::fromStdString(e.what()));
        message_->show();
    }
    Fill(rows);
    return RowCount();
}

void TFrmSelector::Fill(const std::vector<TSelectorRow>& rows) {
    // Setting the count to 0 first drops every old item before the new rows are sized.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TSelectorRow& row = rows[static_cast<size_t>(r)];
        // The cell order must match the header arrays: entry, item id and name, then the five
        // extended columns.
        std::vector<std::string> cells = {std::to_string(row.Entry), row.ItemId, row.Name};
        if (request_.Extended)
            cells.insert(cells.end(), {row.Caption, row.Keywords, row.Latitude, row.Longitude, row.State});
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            grid_->setItem(r, c, new QTableWidgetItem(Q(cells[static_cast<size_t>(c)])));
    }
    // Selecting the first row fires itemSelectionChanged; ShowCount then runs again here for lists
    // with nothing selected.
    if (!rows.empty() && request_.SelectFirst) grid_->selectRow(0);
    ShowCount();
}

int TFrmSelector::RowCount() const {
    return grid_->rowCount();
}

std::vector<int> TFrmSelector::SelectedEntries() const {
    std::vector<int> entries;
    // Rows without an item in column 0 are skipped; toInt yields 0 for text that is not a number.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0) != nullptr && grid_->item(r, 0)->isSelected())
            entries.push_back(grid_->item(r, 0)->text().toInt());
    return entries;
}

void TFrmSelector::RemoveRestrictions() {
    if (kind_->isEnabled()) {
        // The blocker keeps currentIndexChanged from listing here and again below, so the mask is
        // set by hand instead.
        const QSignalBlocker block(kind_);
        kind_->setCurrentIndex(0);
        request_.TypeMask = KindBit(0);
    }
    pattern_->clear();
    List();
}

void TFrmSelector::SelectAll() {
    // Guarded as well as disabled, because SelectAll is public.
    if (request_.Multiple) grid_->selectAll();
}

void TFrmSelector::ShowCount() {
    const int selected = static_cast<int>(grid_->selectionModel()->selectedRows().size());
    // Shows the selected and total row counts, e.g. "No. of Files: 2 [15]".
    count_->setText(QString::fromStdString(bf_.Translate(Tr("No. of Files"))) +
                    QStringLiteral(": %1 [%2]").arg(selected).arg(grid_->rowCount()));
}

}  // namespace velmora
