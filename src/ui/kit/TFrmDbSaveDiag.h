#pragma once
// The entry name dialog: a name for a document to be saved in the database,
// beside the list of the existing entries of its kind.
#include <QDialog>
#include <string>

#include "EntrySelection.h"
#include "TBabelfish2000.h"

class QLineEdit;
class QTableWidget;

namespace velmora {

class TFrmDbSaveDiag : public QDialog {
    Q_OBJECT
public:
    TFrmDbSaveDiag(TBabelfish2000& bf, const TEntryNameRequest& request, QWidget* parent = nullptr);
    std::string Name() const;
    QLineEdit* NameEdit() const { return name_; }
    QTableWidget* Grid() const { return grid_; }

private:
    QLineEdit* name_;
    QTableWidget* grid_;
};

}  // namespace velmora
