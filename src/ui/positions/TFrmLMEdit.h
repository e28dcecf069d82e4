#pragma once
// The landmark editor: the rows of a position-data table in a grid; a double
// click (or Enter) on a row opens the row edit dialog. The caller stores the
// table when the editor closes with OK and Changed() is true.
#include <QDialog>
#include <string>
#include <vector>

#include "PosDataTable.h"
#include "TBabelfish2000.h"

class QTableWidget;

namespace velmora {

class TFrmLMEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLMEdit(TBabelfish2000& bf, QWidget* parent = nullptr);

    void SetTable(TPosDataTable table);
    const TPosDataTable& Table() const { return table_; }
    // Whether a row edit was confirmed with a different content.
    bool Changed() const { return changed_; }
    // The row edit dialog over `row` (1-based); true when it changed the row.
    bool EditRow(int row);
    QTableWidget* Grid() const { return grid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRow(int row);

    TBabelfish2000& bf_;
    TPosDataTable table_;
    QTableWidget* grid_;
    bool changed_ = false;
};

}  // namespace velmora
