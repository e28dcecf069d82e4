#pragma once
// The symbol dialog: every symbol definition in a grid of 16 per row; the
// selected one's shape, size, colours, name, fill, category, direction and
// arrow length are edited beside it and written to the repository at once.
// Copy and paste carry a whole definition between cells. The caller backs
// the repository up before and restores it when the dialog is cancelled.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "TBabelfish2000.h"
#include "TSymbolRepository.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velmora {

inline constexpr const char* kSymbolsHelpTopic = "_symbols.htm";

// The cells of the symbol dialog.
class TSymbolGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 16, kCellWidth = 45, kCellHeight = 36;

    explicit TSymbolGrid(TSymbolRepository& symbols, QWidget* parent = nullptr);
    int Selected() const { return selected_; }
    // 1..NumEntries; others are ignored.
    void Select(int number);
    // The definition under a point of the widget; 0 for none.
    int NumberAt(QPoint at) const;
    void SymbolsChanged();
    QSize sizeHint() const override;

    std::function<void(int number)> OnSelected;
    std::function<void()> OnDoubleClicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSymbolRepository& symbols_;
    int selected_ = 0;
};

class TFrmSymbols : public QDialog {
    Q_OBJECT
public:
    TFrmSymbols(TBabelfish2000& bf, TSymbolRepository& symbols, int selected, QWidget* parent = nullptr);

    int Selected() const { return grid_->Selected(); }
    TSymbolGrid& Grid() { return *grid_; }
    // The colour buttons' choices (the colour dialog's result).
    void SetLineColour(const QColor& colour);
    void SetFillColour(const QColor& colour);
    void CopySymbol();
    void PasteSymbol();
    void AddSymbol();

    std::function<void(const std::string& topic)> OnHelp;

private:
    void ShowSymbol(int number);
    // Takes the editors into the selected definition.
    void Edited();
    void ChooseColour(bool line);
    void ShowDirectionAndLength(int element);

    TBabelfish2000& bf_;
    TSymbolRepository& symbols_;
    TSymbolGrid* grid_;
    QFormLayout* form_ = nullptr;
    QComboBox* shape_;
    QComboBox* size_;
    QPushButton* lineColour_;
    QPushButton* fillColour_;
    QLineEdit* name_;
    QCheckBox* filled_;
    QSpinBox* category_;
    QComboBox* direction_;
    QComboBox* length_;
    QPushButton* paste_;
    std::optional<TLMSymbol> copied_;
    bool showing_ = false;
};

}  // namespace velmora
