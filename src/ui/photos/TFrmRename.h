#pragma once
// The window of the renaming tool velmora-rename: the photos of a rename
// request with their old names and dates, the new names made from a pattern
// (prefix, date, time, counter, old extension) and shown before anything
// happens, each new name editable by hand, problems noted beside it. OK
// gives the pairs whose name changes; Cancel gives none.
#include <QDialog>
#include <vector>

#include "PhotoRename.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace velmora {

class TBabelfish2000;

// The English source text of a refusal (for TBabelfish2000::Translate).
const char* RenameRefusalNote(TRenameRefusal refusal);

class TFrmRename : public QDialog {
    Q_OBJECT
public:
    TFrmRename(TBabelfish2000& bf, std::vector<TRenameItem> items, QWidget* parent = nullptr);

    // The pattern's fields (the window shows them).
    void SetPattern(const TRenamePattern& pattern);
    TRenamePattern Pattern() const;
    // The names as the grid shows them now, one per item.
    std::vector<std::string> NewNames() const;
    // The pairs whose name changes, in the items' order.
    std::vector<TRenamePair> Pairs() const;

    // Opens the help page (set by the program).
    std::function<void()> OnHelp;

private:
    void ApplyPattern();
    void ShowNotes();

    TBabelfish2000& bf_;
    std::vector<TRenameItem> items_;
    QLineEdit* prefix_ = nullptr;
    QCheckBox* date_ = nullptr;
    QCheckBox* time_ = nullptr;
    QSpinBox* first_ = nullptr;
    QSpinBox* digits_ = nullptr;
    QCheckBox* extension_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool filling_ = false;
};

}  // namespace velmora
