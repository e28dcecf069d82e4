#pragma once
// The photo hint: a small tool window beside a photo strip with the basic
// data of the photo under the mouse, one label and value per line. Moving
// the mouse over it hides it.
#include <QWidget>
#include <string>
#include <vector>

#include "PhotoStrips.h"

class QGridLayout;
class QLabel;

namespace velmora {

class TBabelfish2000;

class TFrmHint : public QWidget {
    Q_OBJECT
public:
    TFrmHint(TBabelfish2000& bf, QWidget* parent);

    // The lines shown (labels translated).
    void SetLines(const std::vector<THintLine>& lines);
    // The value of line i (0-based), for tests.
    QString Value(int line) const;
    // Shows the window with its top-right corner at `topRight` (global).
    void ShowAt(const QPoint& topRight);

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    TBabelfish2000& bf_;
    QGridLayout* grid_ = nullptr;
    std::vector<QLabel*> labels_, values_;
};

}  // namespace velmora
