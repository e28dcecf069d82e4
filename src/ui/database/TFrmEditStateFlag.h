#pragma once
#include <QDialog>
#include <string>

#include "TBabelfish2000.h"

class QLineEdit;

namespace velmora {

// The small dialog that renames one state flag: the flag number (read-only)
// and its name.
class TFrmEditStateFlag : public QDialog {
    Q_OBJECT
public:
    TFrmEditStateFlag(TBabelfish2000& bf, int flag, const std::string& name, QWidget* parent = nullptr);
    std::string Identifier() const;
    QLineEdit* IdentifierEdit() const { return identifier_; }

private:
    QLineEdit* identifier_;
};

}  // namespace velmora
