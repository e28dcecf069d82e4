#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "TBabelfish2000.h"

class QLineEdit;

namespace velmora {

// "Edit Landmark": one field per column of one row.
class TFrmLMRowEdit : public QDialog {
    Q_OBJECT
public:
    TFrmLMRowEdit(TBabelfish2000& bf, const std::vector<std::string>& headers, const std::vector<std::string>& cells,
                  QWidget* parent = nullptr);
    std::vector<std::string> Cells() const;
    const std::vector<QLineEdit*>& Edits() const { return edits_; }

private:
    std::vector<QLineEdit*> edits_;
};

}  // namespace velmora
