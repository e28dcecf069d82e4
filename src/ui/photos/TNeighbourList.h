#pragma once
// The list of neighbouring photos: caption and distance of every photo,
// nearest first (rows from NeighbourRows). The window that hosts it decides
// what a click and a double click do.
#include <QTableWidget>
#include <functional>
#include <vector>

#include "NeighbourList.h"

namespace velmora {

class TNeighbourList : public QTableWidget {
    Q_OBJECT
public:
    explicit TNeighbourList(QWidget* parent = nullptr);

    // Shows `rows`, selects the first and scrolls to the top.
    void SetRows(const std::vector<TNeighbourRow>& rows);
    // One line of text in place of the rows, naming no photo.
    void ShowExplanation(const QString& text);
    // Entry number of row `row` (0-based); 0 outside the list.
    int EntryOfRow(int row) const;
    int SelectedEntry() const;

    // The distance column as wide as its digits and its header need.
    void FitDistanceColumn();

    // A click on a row: its entry number.
    std::function<void(int entry)> OnPhotoClicked;
    std::function<void(int entry)> OnPhotoDoubleClicked;
};

}  // namespace velmora
