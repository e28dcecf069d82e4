/*
 * Builds the entry name dialog: a name field prefilled with the proposed name, above a read-only
 * table of the database's BLOB entries whose tag equals the requested kind, with one row
 * selectable at a time. Clicking a row copies its name into the field, double-clicking also
 * accepts, and Name() reads the field after exec(). Hidden column 0 keeps the entry number of each
 * row.
 */
#include "TFrmDbSaveDiag.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "KVL_GeoDB.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmDbSaveDiag::TFrmDbSaveDiag(TBabelfish2000& bf, const TEntryNameRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName("FrmDbSaveDiag");
    setWindowTitle(QString::fromStdString(request.Caption));
    name_ = new QLineEdit(QString::fromStdString(request.ProposedName), this);
    name_->setObjectName("EditName");
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName("GridEntries");
    grid_->setHorizontalHeaderItem(0, new QTableWidgetItem(""));
    grid_->setHorizontalHeaderItem(1, new QTableWidgetItem("BF_DB #"));
    grid_->setHorizontalHeaderItem(2, new QTableWidgetItem("BF_Database Entries"));
    grid_->setColumnHidden(0, true);
    grid_->setColumnWidth(1, 70);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A missing or closed database leaves the table empty; the name field still works on its own.
    if (request.Db != nullptr && request.Db->IsOpen()) {
        // Entry numbers run from 1 to NumEntries() inclusive; the number n goes into the hidden
        // column, not the item id.
        for (int n = 1; n <= request.Db->NumEntries(); ++n) {
            const TGeoDBEntry e = request.Db->GetEntry(n);
            if (e.ItemType != itBLOB || e.Tag != request.Kind) continue;
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            char id[16];
            // The item id is zero-padded to six digits, e.g. 42 shows as 000042; the 16-byte
            // buffer holds any int with its sign.
            std::snprintf(id, sizeof id, "%06d", e.ItemId);
            grid_->setItem(row, 0, new QTableWidgetItem(QString::number(n)));
            grid_->setItem(row, 1, new QTableWidgetItem(id));
            grid_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(e.Name)));
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole)->setObjectName("OK");
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("BF_Name of DB Entry", this));
    layout->addWidget(name_);
    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
    resize(520, 420);

    // Both handlers read column 2 of the clicked row, which every inserted row fills.
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int) { name_->setText(grid_->item(row, 2)->text()); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        name_->setText(grid_->item(row, 2)->text());
        accept();
    });
    connect(name_, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    TranslateComponent(bf, this);
    TranslateOnShow(bf, this);
}

std::string TFrmDbSaveDiag::Name() const {
    return name_->text().toStdString();
}

}  // namespace velmora
