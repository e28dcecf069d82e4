#pragma once
#include <QDialog>
#include <functional>

#include "TBabelfish2000.h"

class QLabel;
class QProgressBar;

namespace velmora {

// The feedback window of long photo work: a label, a progress bar and
// Cancel. Progress() keeps the window responsive.
class TFrmFeedback : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFeedback(TBabelfish2000& bf, QWidget* parent = nullptr);
    void Progress(int percent, const QString& text);
    bool Cancelled() const { return cancelled_; }
    // Called on Cancel, for work that reports no progress while it waits
    // (a download): it can stop at once.
    std::function<void()> OnCancel;

private:
    QProgressBar* bar_;
    QLabel* label_;
    bool cancelled_ = false;
};

}  // namespace velmora
