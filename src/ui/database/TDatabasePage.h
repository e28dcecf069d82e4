#pragma once
// The database page: the selection filter, the column set, the search
// field, the view history, the entry count, the grid of the database view
// and the preview of the selected entry. The rows, their order and the
// history come from the catalogue (DatabaseView.h, ViewSort.h,
// ViewHistory.h); the page only shows them and reports what the user picked.
#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "DatabaseView.h"
#include "TBabelfish2000.h"
#include "TGrep.h"
#include "ViewHistory.h"
#include "ViewSort.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;

namespace velmora {

class TGeoDB;
class TEntryPreview;

// The rows in the order they were filled, shown in the order of the sort.
class TViewRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TViewRowsModel(TBabelfish2000& bf, QObject* parent = nullptr);
    // Takes rows in fill order and applies the current sort to them.
    void SetRows(std::vector<TViewRow> rows);
    // Row `row` as shown (0-based).
    const TViewRow& Row(int row) const { return rows_[order_[static_cast<size_t>(row)]]; }
    const TViewSort& Sort() const { return sort_; }
    // Headers are translated when shown; this makes them shown again.
    void Retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A column below 0 restores the fill order. Selections follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    TBabelfish2000& bf_;
    std::vector<TViewRow> rows_;
    std::vector<size_t> order_;
    TViewSort sort_;
};

// The column sets, in the order of their combo box.
enum TColumnSet { csAllEntries, csMostImportant, csCoordinates, csDocumentStates };
inline constexpr int kColumnSetCount = 4;

class TDatabasePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 1000;

    // `bf` and `db` must outlive the page. `context` gives what the cells
    // need besides the entry (state flag names and their display mode).
    TDatabasePage(TBabelfish2000& bf, TGeoDB& db, std::function<TViewContext()> context,
                  QWidget* parent = nullptr);

    // RefreshDatabaseView: the rows of the current filter and search
    // pattern in the remembered order, the count label. An invalid pattern
    // goes to OnSearchError and leaves the rows as they were.
    void RefreshDatabaseView();
    // Empties the view, the history and the preview (no database).
    void Clear();
    int FilterIndex() const;
    // Selects filter `index` (the default one when out of range) without
    // counting as the user's choice.
    void SetFilterIndex(int index);
    int RowCount() const;
    // Selects `row` (1-based), scrolled to the top but no further than the
    // last full page, and reports it as if clicked. Nothing for 0.
    void SelectRow(int row);
    // The row (1-based) showing entry `entry`; 0 when none does.
    int RowOfEntry(int entry) const;
    // Selects and highlights `row` without reporting it; with `scroll` the
    // row becomes the top row, but the view never scrolls past the last
    // full page.
    void ShowRow(int row, bool scroll);
    // Entry number of the selected row; 0 when none.
    int SelectedEntry() const;
    // The selected row (1-based); 0 when none.
    int SelectedRow() const;
    // Entry numbers of every selected row.
    std::vector<int> SelectedEntries() const;
    // Entry number of shown row `row` (1-based); 0 outside.
    int EntryOfRow(int row) const;
    // Applies the current column set to the grid.
    void FitColumns();
    void Retranslate();

    // ---- search
    QString SearchText() const;
    void SetSearchText(const QString& text);
    // What the timer and Enter do: the view rebuilt as the user's choice.
    void SearchNow();
    bool SearchPending() const;

    // ---- sort (what a click on a column header does)
    void SortByColumn(int column, bool descending);
    // "Unsort Database": the order in which the rows were filled.
    void Unsort();
    const TViewSort& Sort() const { return model_->Sort(); }

    // ---- column sets
    int ColumnSet() const;
    void SetColumnSet(int set);
    bool ColumnShown(int column) const;
    int ColumnWidth(int column) const;

    // ---- history and preview
    // Puts entry `entry` at the top of the view history and previews it.
    void ShowEntryPreview(int entry, bool entire);
    const TViewHistory& History() const { return history_; }
    // "Back": the entry of the second history line, through OnHistoryChosen.
    void Back();
    // Choosing history line `index` (0-based).
    void ChooseHistoryLine(int index);
    TEntryPreview& Preview() const { return *preview_; }
    // Where images are copied to be previewed.
    void SetWorkDir(std::function<std::string()> workDir);
    // Puts another feature's panel (the keyword panel) left of the grid.
    void AddSidePanel(QWidget* panel);

    // The user rebuilt the view (filter chosen, search run).
    std::function<void(int index)> OnFilterChosen;
    // A row was selected (click, keyboard or SelectRow): its entry number.
    std::function<void(int entry)> OnEntrySelected;
    // The context menu is wanted at this screen position.
    std::function<void(const QPoint& globalPos)> OnContextMenu;
    // A row was double-clicked: its entry number (the row stays selected).
    std::function<void(int entry)> OnEntryDoubleClicked;
    // A history line or "Back" chose this ItemId.
    std::function<void(int32_t itemId)> OnHistoryChosen;
    // The search pattern did not compile: the matcher's message.
    std::function<void(const std::string& message)> OnSearchError;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* CreateBar();
    void ShowCount();
    void ShowHistory();

    TBabelfish2000& bf_;
    TGeoDB& db_;
    std::function<TViewContext()> context_;
    std::function<std::string()> workDir_;
    TViewRowsModel* model_;
    QComboBox* filter_;
    QComboBox* columnSet_;
    QLineEdit* search_;
    QTimer* searchTimer_;
    QComboBox* historyBox_;
    QPushButton* back_;
    QLabel* count_;
    QTableView* grid_;
    TEntryPreview* preview_;
    QSplitter* split_;
    TGrep grep_{"GrepDatabase"};
    TViewHistory history_;
    bool filling_ = false;
};

}  // namespace velmora
