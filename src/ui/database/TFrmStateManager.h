#pragma once
// The state manager: every document whose name and title match two patterns,
// with one check-box column per state flag, so that flags are set on many
// documents at once. The list and the saving are TStateManager's
// (StateManager.h); this window shows them.
#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <string>

#include "Prompt.h"
#include "StateManager.h"
#include "TBabelfish2000.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QTableView;

namespace velmora {

inline constexpr const char* kStateManagerHelpTopic = "_state_manager.htm";

// Columns: hidden entry number, file name, title, then flag 0 to 31.
class TStateRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kEntryColumn = 0, kNameColumn = 1, kTitleColumn = 2, kFirstFlagColumn = 3;

    // `bf` and `manager` must outlive the model.
    TStateRowsModel(TBabelfish2000& bf, TStateManager& manager, QObject* parent = nullptr);
    // After the manager listed again; `names` head the flag columns.
    void Reset(const TStateFlagNames& names);
    // After the manager's flags changed outside setData.
    void FlagsChanged();
    // The flag of a column; -1 for the other columns.
    static int FlagOfColumn(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TBabelfish2000& bf_;
    TStateManager& manager_;
    TStateFlagNames names_;
};

struct TStateManagerHooks {
    // Runs after flags were written (the main window rebuilds its view).
    std::function<void()> OnSaved = {};
    // Receives the help topic when Help is pressed; Help is disabled without.
    std::function<void(const std::string&)> OnHelp = {};
};

class TFrmStateManager : public QDialog {
    Q_OBJECT
public:
    // `bf`, `prompt`, `db` and `options` must outlive the window; the flag
    // names are read from `options` each time the window is shown.
    TFrmStateManager(TBabelfish2000& bf, IPrompt& prompt, TGeoDB& db, const TProgramOptions& options,
                     TStateManagerHooks hooks = {}, QWidget* parent = nullptr);

    // Lists the documents of the two filter patterns (unsaved edits are
    // dropped) and shows the columns of the current choice.
    void ListDocuments();
    // Selects column choice `index` and shows its flag columns.
    void ChooseColumns(int index);
    int ColumnChoice() const;
    bool FlagColumnShown(int flag) const;

    // The context menu as it would open at `pos` (grid viewport
    // coordinates): "Change State" is enabled over a shown flag column only.
    void PrepareContextMenu(const QPoint& pos);
    // Sets, clears or inverts the flag of the column the context menu was
    // prepared over, in every selected row.
    void ChangeState(TFlagEdit edit);
    void SelectAllDocuments();
    // After a filter pattern was edited: lists again, asking first about
    // unsaved edits (Cancel puts the patterns of the list back).
    void ApplyFilters();
    // Saves the edits; false when writing failed (the message was shown).
    bool Save();

    TStateManager& Manager() { return manager_; }
    TStateRowsModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }
    QLineEdit* NameFilter() const { return nameFilter_; }
    QLineEdit* TitleFilter() const { return titleFilter_; }
    QComboBox* ColumnChoiceBox() const { return columns_; }
    QMenu* ContextMenu() const { return menu_; }
    QAction* ChangeStateAction() const;

public slots:
    void accept() override;
    // Closing other than by OK or Cancel (Escape, the window's close box):
    // asks about unsaved edits.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CancelClick();
    void ApplyColumnChoice();
    void ShowCaption();
    void FillColumnChoice();
    void ShowContextMenu(const QPoint& pos);
    std::vector<size_t> SelectedRows() const;
    template <class F>
    bool Guarded(F&& command);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    const TProgramOptions& options_;
    TStateManagerHooks hooks_;
    TStateManager manager_;
    // The names the column choice list was built from.
    TStateFlagNames choiceNames_;
    // The patterns of the rows shown.
    std::string listedName_ = ".*", listedTitle_ = ".*";
    int menuColumn_ = -1;
    bool settling_ = false;

    QLineEdit* nameFilter_;
    QLineEdit* titleFilter_;
    QComboBox* columns_;
    QTableView* grid_;
    TStateRowsModel* model_;
    QMenu* menu_;
    QMenu* changeState_;
};

}  // namespace velmora
