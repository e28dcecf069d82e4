#include "TFrmFeedback.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "TranslateComponent.h"

namespace velmora {

// Builds a modal progress window whose Cancel button sets the flag that Cancelled() reports and
// then calls OnCancel when one is set; work checks the flag between its Progress() calls.
TFrmFeedback::TFrmFeedback(TBabelfish2000& bf, QWidget* parent) : QDialog(parent) {
    setObjectName("FrmFeedback");
    setWindowTitle("Velmora");
    label_ = new QLabel(this);
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    auto* cancel = new QPushButton("BF_Cancel", this);
    cancel->setObjectName("Cancel");
    connect(cancel, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        if (OnCancel) OnCancel();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    setModal(true);
    TranslateComponent(bf, this);
}

void TFrmFeedback::Progress(int percent, const QString& text) {
    bar_->setValue(percent);
    label_->setText(text);
    // Handling pending events here repaints the bar and lets a Cancel click reach its handler
    // while the caller's work holds the thread.
    QApplication::processEvents();
}

}  // namespace velmora
