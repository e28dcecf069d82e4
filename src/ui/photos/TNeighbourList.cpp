/*
 * A three-column table of neighbouring photos: a hidden entry number, the title and the distance.
 * SetRows and ShowExplanation each replace the whole content. EntryOfRow reads the hidden column,
 * so clicks map to entry numbers. The explanation line leaves that column empty and so gives 0,
 * and no callback fires for it.
 */
#include "TNeighbourList.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>

namespace velmora {

TNeighbourList::TNeighbourList(QWidget* parent) : QTableWidget(0, 3, parent) {
    setObjectName("RLNearLoc");
    // Column 0 stays hidden; it carries the entry number as text for EntryOfRow.
    setColumnHidden(0, true);
    setColumnWidth(1, 238);
    FitDistanceColumn();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(false);
    // Callbacks fire only for a positive entry, so clicks on the explanation line or outside the
    // rows are ignored.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (OnPhotoClicked && EntryOfRow(row) > 0) OnPhotoClicked(EntryOfRow(row));
    });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (OnPhotoDoubleClicked && EntryOfRow(row) > 0) OnPhotoDoubleClicked(EntryOfRow(row));
    });
}

// The width is the larger of "0000000000" in the fixed font and the header text, plus 16, but
// never under 75. If the header item is not set yet, the fallback title is measured instead.
void TNeighbourList::FitDistanceColumn() {
    // 75 pixels, or what ten digits of the fixed font and the header in the
    // language shown need.
    const QFontMetrics digits(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QTableWidgetItem* head = horizontalHeaderItem(2);
    const QString title = head != nullptr ? head->text() : QStringLiteral("Distance (km)");
    const int needed = std::max(digits.horizontalAdvance(QString(10, QChar('0'))),
                                horizontalHeader()->fontMetrics().horizontalAdvance(title)) + 16;
    setColumnWidth(2, std::max(75, needed));
}

void TNeighbourList::ShowExplanation(const QString& text) {
    // Old spans are cleared first, so a span left from an earlier explanation cannot cover the new
    // cells.
    clearSpans();
    clearContents();
    setRowCount(1);
    auto* line = new QTableWidgetItem(text);
    // Only enabled: the line cannot be selected or edited. The span joins the title and distance
    // columns so the text has both widths.
    line->setFlags(Qt::ItemIsEnabled);
    line->setToolTip(text);
    setItem(0, 1, line);
    setSpan(0, 1, 1, 2);
    scrollToTop();
}

void TNeighbourList::SetRows(const std::vector<TNeighbourRow>& rows) {
    // Repainting is switched off while every row is rebuilt and switched on again after the column
    // is refitted.
    setUpdatesEnabled(false);
    clearSpans();
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    // The distances are aligned by blanks: a fixed-width font keeps them so.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int r = 0; r < rowCount(); ++r) {
        const TNeighbourRow& row = rows[static_cast<size_t>(r)];
        setItem(r, 0, new QTableWidgetItem(QString::number(row.Entry)));
        setItem(r, 1, new QTableWidgetItem(QString::fromStdString(row.Title)));
        auto* distance = new QTableWidgetItem(QString::fromStdString(row.Distance));
        distance->setFont(fixed);
        distance->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(r, 2, distance);
    }
    // The column is refitted after filling, because the header text may have changed since the
    // constructor measured it.
    FitDistanceColumn();
    setUpdatesEnabled(true);
    if (rowCount() > 0) {
        setCurrentCell(0, 1);
        selectRow(0);
    }
    scrollToTop();
}

int TNeighbourList::EntryOfRow(int row) const {
    const QTableWidgetItem* cell = row >= 0 && row < rowCount() ? item(row, 0) : nullptr;
    // A cell whose text is not a number gives 0 through toInt, just as a missing row does.
    return cell != nullptr ? cell->text().toInt() : 0;
}

int TNeighbourList::SelectedEntry() const {
    return EntryOfRow(currentRow());
}

}  // namespace velmora
