/*
 * Builds the read-only error window. The lines are joined into one text box, which stretches above
 * a Close button that rejects the dialog.
 */
#include "TFrmIndexErrors.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "QtText.h"

namespace velmora {

TFrmIndexErrors::TFrmIndexErrors(const QString& title, const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FrmIndexErrors");
    setWindowTitle(title);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName("MemoErrors");
    text->setReadOnly(true);
    QString all;
    // Every line, the last included, ends in a newline, e.g. {"x", "y"} becomes "x\ny\n".
    for (const std::string& line : lines) all += Q(line) + "\n";
    text->setPlainText(all);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    // Only the initial size; the text box takes all extra height.
    resize(520, 300);
}

}  // namespace velmora
