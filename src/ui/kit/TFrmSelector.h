#pragma once
// The data selector: lists the entries of a database by kind and pattern
// and lets the user pick one or several (SelectorRows does the listing).
#include <QDialog>
#include <vector>

#include "EntrySelection.h"
#include "TBabelfish2000.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmora {

class TFrmSelector : public QDialog {
    Q_OBJECT
public:
    TFrmSelector(TBabelfish2000& bf, TSelectorRequest request, TSelectorContext context,
                 QWidget* parent = nullptr);

    // Lists the entries; when the pattern finds none it is cleared and the
    // list built again. Returns the number of rows.
    int List();
    int RowCount() const;
    // Entry numbers of the selected rows, in list order.
    std::vector<int> SelectedEntries() const;
    void RemoveRestrictions();
    void SelectAll();
    QLineEdit* PatternEdit() const { return pattern_; }
    QComboBox* KindBox() const { return kind_; }
    QTableWidget* Grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lists the entries matching the pattern; an empty result clears the
    // pattern and lists all only when asked to (Enter, not typing).
    int ListRows(bool clearWhenNone);
    void Fill(const std::vector<TSelectorRow>& rows);
    void ShowCount();

    TBabelfish2000& bf_;
    TSelectorRequest request_;
    TSelectorContext context_;
    QComboBox* kind_;
    QLineEdit* pattern_;
    QLabel* message_;
    QLabel* count_;
    QTableWidget* grid_;
};

}  // namespace velmora
