/*
 * Builds one labelled line edit per header, prefilled with the matching cell, or left empty when
 * cells is shorter than headers. Cells() reads the fields back in that order, so its result always
 * has headers.size() entries in the caller's column order.
 */
#include "TFrmLMRowEdit.h"
#include "QtText.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "OkCancelButtons.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmLMRowEdit::TFrmLMRowEdit(TBabelfish2000& bf, const std::vector<std::string>& headers,
                             const std::vector<std::string>& cells, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FrmLMRowEdit");
    setWindowTitle("BF_Edit Landmark");
    auto* form = new QFormLayout;
    for (size_t i = 0; i < headers.size(); ++i) {
        auto* edit = new QLineEdit(Q(i < cells.size() ? cells[i] : std::string()), this);
        // Field names start at Edit1 for index 0.
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setMinimumWidth(260);
        auto* label = new QLabel(Q(headers[i]), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        edits_.push_back(edit);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
    TranslateComponent(bf, this);
}

std::vector<std::string> TFrmLMRowEdit::Cells() const {
    std::vector<std::string> cells;
    // Each field's text is returned whether or not the user touched it.
    for (const QLineEdit* edit : edits_) cells.push_back(edit->text().toStdString());
    return cells;
}

}  // namespace velmora
