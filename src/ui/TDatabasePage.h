#pragma once
// The database page: the selection filter, the entry count and the grid of
// the database view. The rows come from the catalogue (DatabaseView.h); the
// page only shows them and reports which row the user picked.
#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <vector>

#include "DatabaseView.h"
#include "TBabelfish2000.h"

class QComboBox;
class QLabel;
class QTableView;

namespace velmora {

class TGeoDB;

class TViewRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TViewRowsModel(TBabelfish2000& bf, QObject* parent = nullptr);
    void SetRows(std::vector<TViewRow> rows);
    const TViewRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
    // Headers are translated when shown; this makes them shown again.
    void Retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TBabelfish2000& bf_;
    std::vector<TViewRow> rows_;
};

class TDatabasePage : public QWidget {
    Q_OBJECT
public:
    // `bf` and `db` must outlive the page. `context` gives what the cells
    // need besides the entry (state flag names and their display mode).
    TDatabasePage(TBabelfish2000& bf, TGeoDB& db, std::function<TViewContext()> context,
                  QWidget* parent = nullptr);

    // RefreshDatabaseView: the rows of the current filter, the count label.
    void RefreshDatabaseView();
    // Empties the view (no database).
    void Clear();
    int FilterIndex() const;
    // Selects filter `index` (the default one when out of range) without
    // counting as the user's choice.
    void SetFilterIndex(int index);
    int RowCount() const;
    // Selects `row` (1-based), scrolled to the top but no further than the
    // last full page, and reports it as if clicked. Nothing for 0.
    void SelectRow(int row);
    // Entry number of the selected row; 0 when none.
    int SelectedEntry() const;
    // The selected row (1-based); 0 when none.
    int SelectedRow() const;
    // Entry numbers of every selected row.
    std::vector<int> SelectedEntries() const;
    // Sizes the columns to the page's width.
    void FitColumns();
    void Retranslate();

    // The user chose another filter (the view has been rebuilt).
    std::function<void(int index)> OnFilterChosen;
    // A row was selected (click, keyboard or SelectRow): its entry number.
    std::function<void(int entry)> OnEntrySelected;
    // The context menu is wanted at this screen position.
    std::function<void(const QPoint& globalPos)> OnContextMenu;

private:
    void ShowCount();

    TBabelfish2000& bf_;
    TGeoDB& db_;
    std::function<TViewContext()> context_;
    TViewRowsModel* model_;
    QComboBox* filter_;
    QLabel* count_;
    QTableView* grid_;
    bool filling_ = false;
};

}  // namespace velmora
