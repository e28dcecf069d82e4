#pragma once
// A read-only text window for the problems of an index build, such as the
// synonyms that could not be added.
#include <QDialog>
#include <string>
#include <vector>

namespace velmora {

class TFrmIndexErrors : public QDialog {
    Q_OBJECT
public:
    TFrmIndexErrors(const QString& title, const std::vector<std::string>& lines, QWidget* parent = nullptr);
};

}  // namespace velmora
