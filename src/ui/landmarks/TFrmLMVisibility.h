#pragma once
// The landmark classes (symbol numbers) that occur in the table, each with
// a check box for its visibility on the map.
#include <QDialog>
#include <utility>
#include <vector>

class QListWidget;

namespace velmora {

class TSymbolRepository;

class TFrmLMVisibility : public QDialog {
    Q_OBJECT
public:
    // `classes`: each class with its visibility, in increasing order.
    TFrmLMVisibility(const std::vector<std::pair<int, bool>>& classes, const TSymbolRepository& symbols,
                     QWidget* parent = nullptr);
    // Each listed class with its checked state.
    std::vector<std::pair<int, bool>> Classes() const;
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

}  // namespace velmora
