/*
 * Shows a copy of a position-data table in a read-only grid and lets the user change one row at a
 * time through TFrmLMRowEdit. SetTable fills the grid and clears the change flag. A double click
 * or Enter on a row calls EditRow, which hands that row's headers and cells to the row dialog,
 * writes a differing result back into table_, redraws the grid row and sets changed_. Grid rows
 * and columns are 0-based while the table's are 1-based, so every call between the two shifts by
 * one.
 */
#include "TFrmLMEdit.h"
#include "QtText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "OkCancelButtons.h"
#include "TFrmLMRowEdit.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmLMEdit::TFrmLMEdit(TBabelfish2000& bf, QWidget* parent) : QDialog(parent), bf_(bf) {
    setObjectName("FrmLMEdit");
    setWindowTitle("BF_Landmark Editor");
    grid_ = new QTableWidget(this);
    grid_->setObjectName("GridLandmarks");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    // The grid reports a 0-based row and EditRow takes the table's 1-based row, so a click on the
    // top grid row edits table row 1.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { EditRow(row + 1); });
    // Enter edits the current row; the grid would pass it on to the
    // dialog, whose default button would then close the editor.
    grid_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(OkCancelButtons(this));
    resize(820, 480);
    TranslateComponent(bf_, this);
    TranslateOnShow(bf_, this);
}

bool TFrmLMEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With no current row, currentRow() is -1 and Enter falls through to the dialog's normal
        // handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && grid_->currentRow() >= 0) {
            EditRow(grid_->currentRow() + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLMEdit::SetTable(TPosDataTable table) {
    table_ = std::move(table);
    // Changed() therefore reports only edits made after this table was loaded.
    changed_ = false;
    grid_->clear();
    grid_->setColumnCount(table_.ColCount());
    grid_->setRowCount(table_.RowCount());
    for (int col = 1; col <= table_.ColCount(); ++col)
        grid_->setHorizontalHeaderItem(col - 1, new QTableWidgetItem(Q(table_.Header(col))));
    for (int row = 1; row <= table_.RowCount(); ++row) ShowRow(row);
    grid_->resizeColumnsToContents();
    if (table_.RowCount() > 0) grid_->setCurrentCell(0, 0);
}

void TFrmLMEdit::ShowRow(int row) {
    for (int col = 1; col <= table_.ColCount(); ++col)
        grid_->setItem(row - 1, col - 1, new QTableWidgetItem(Q(table_.Cell(col, row))));
}

// Returns false for an out-of-range row, a cancelled dialog or an unchanged result; in all three
// cases table_ and changed_ stay as they were.
bool TFrmLMEdit::EditRow(int row) {
    if (row < 1 || row > table_.RowCount()) return false;
    std::vector<std::string> headers, cells;
    for (int col = 1; col <= table_.ColCount(); ++col) {
        headers.push_back(table_.Header(col));
        cells.push_back(table_.Cell(col, row));
    }
    TFrmLMRowEdit dialog(bf_, headers, cells, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    const std::vector<std::string> edited = dialog.Cells();
    // Comparing the whole vectors means OK with identical text does not mark the table changed.
    if (edited == cells) return false;
    // The dialog builds one field per header, so edited has exactly ColCount() entries.
    for (int col = 1; col <= table_.ColCount(); ++col) table_.SetCell(col, row, edited[static_cast<size_t>(col - 1)]);
    ShowRow(row);
    changed_ = true;
    return true;
}

}  // namespace velmora
