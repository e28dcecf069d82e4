/*
 * Builds seven fixed label and value rows once and never adds more. SetLines fills them from the
 * hint lines, blanks the rows beyond them and resizes the window to fit. ShowAt places the window
 * so that its top-right corner sits at the given point, and the mouse entering the window hides it
 * again.
 */
#include "TFrmHint.h"

#include <QGridLayout>
#include <QLabel>

#include "TBabelfish2000.h"

namespace velmora {

// A tool window that shows without activating itself, so the focus stays where it was when the
// hint appears.
TFrmHint::TFrmHint(TBabelfish2000& bf, QWidget* parent) : QWidget(parent, Qt::Tool), bf_(bf) {
    setObjectName("FrmHint");
    setWindowTitle("BF_Basic Photo Data");
    setAttribute(Qt::WA_ShowWithoutActivating);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(6, 6, 6, 6);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(2);
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(this);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* value = new QLabel(this);
        value->setObjectName(QString("LblHintValue%1").arg(i + 1));
        value->setMaximumWidth(320);
        grid_->addWidget(label, i, 0, Qt::AlignTop);
        grid_->addWidget(value, i, 1, Qt::AlignTop);
        labels_.push_back(label);
        values_.push_back(value);
    }
}

void TFrmHint::SetLines(const std::vector<THintLine>& lines) {
    // Only the first seven lines can show; with three lines, rows 4 to 7 get empty texts and
    // shrink away in adjustSize.
    for (size_t i = 0; i < labels_.size(); ++i) {
        const bool has = i < lines.size();
        // The labels' keys are "BF_" captions; the translator takes them
        // without the prefix.
        const std::string key = has && lines[i].LabelKey.rfind("BF_", 0) == 0 ? lines[i].LabelKey.substr(3) : "";
        labels_[i]->setText(has ? QString::fromStdString(bf_.Translate(key)) : QString());
        values_[i]->setText(has ? QString::fromStdString(lines[i].Value) : QString());
    }
    adjustSize();
}

QString TFrmHint::Value(int line) const {
    return line >= 0 && line < static_cast<int>(values_.size()) ? values_[size_t(line)]->text() : QString();
}

void TFrmHint::ShowAt(const QPoint& topRight) {
    adjustSize();
    // frameGeometry includes the window frame, so the frame's right edge, not just the contents,
    // lands on topRight.x().
    move(topRight.x() - frameGeometry().width(), topRight.y());
    show();
}

void TFrmHint::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hide();
}

}  // namespace velmora
