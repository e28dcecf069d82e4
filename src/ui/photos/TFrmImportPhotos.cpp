/*
 * A dialog that lists the photo files to import, one row per file with directory, original name
 * and imported name, above the scaling and naming options. Each option change runs Recompute,
 * which passes the whole list and the current Options to ComputeImportedNames and then redraws the
 * table. SetOptions loads the options with recomputing held off until the end. SButAddFilesClick
 * asks for files and appends them as rows. A right-click removes the selected rows, and a
 * double-click previews a file.
 */
#include "TFrmImportPhotos.h"
#include "TFrmPhotoPopup.h"
#include "QtText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "OkCancelButtons.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Buttons get ids 0, 1, 2… in caption order. Options casts the checked id straight to the import
// enums, so this order fixes which enum value each button stands for. The first button starts
// checked, so checkedId is never -1.
QGroupBox* RadioGroup(QWidget* parent, const char* title, std::initializer_list<const char*> captions,
                      QButtonGroup*& group) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int id = 0;
    for (const char* caption : captions) {
        auto* button = new QRadioButton(caption, box);
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return box;
}

}  // namespace

TFrmImportPhotos::TFrmImportPhotos(TBabelfish2000& bf, IPrompt& prompt, std::string startDir, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), startDir_(std::move(startDir)) {
    setObjectName("FrmImportPhotos");
    setWindowTitle("BF_Import Photos");
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName("GridFiles");
    grid_->setHorizontalHeaderItem(0, new QTableWidgetItem("BF_Directory"));
    grid_->setHorizontalHeaderItem(1, new QTableWidgetItem("BF_Original Name"));
    grid_->setHorizontalHeaderItem(2, new QTableWidgetItem("BF_Imported Name"));
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 260);
    grid_->setColumnWidth(1, 180);
    grid_->verticalHeader()->hide();
    // One line per file: long names are elided, not wrapped.
    grid_->setWordWrap(false);
    // Each row is one text line high plus 6 pixels, matching the no-wrap setting above.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Right-clicks raise customContextMenuRequested with a viewport position, which the lambda
    // maps to global coordinates for the pop-up.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* rowMenu = new QMenu(this);
    QAction* remove = rowMenu->addAction("BF_Remove Selected Files");
    remove->setObjectName("PopMenRemoveSelectedFiles1");
    connect(remove, &QAction::triggered, this, &TFrmImportPhotos::PopMenRemoveSelectedFiles1Click);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this, rowMenu](const QPoint& at) { rowMenu->popup(grid_->viewport()->mapToGlobal(at)); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { Preview(row); });

    auto* scalingBox = RadioGroup(this, "BF_Scaling",
                                  {"BF_import selected photos as they are", "BF_import scaled copies",
                                   "BF_import both scaled copies and originals"},
                                  scaling_);
    pixelSize_ = new QComboBox(this);
    pixelSize_->setObjectName("CBoxPixelSize");
    // Each item carries its size as data, which Options reads back. Index 2 makes the third entry
    // of kImportPixelSizes the default.
    for (int size : kImportPixelSizes) pixelSize_->addItem(QString::number(size), size);
    pixelSize_->setCurrentIndex(2);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel("BF_Longer edge of scaled copies (pixels)", this));
    sizeRow->addWidget(pixelSize_);
    // The cast holds because RadioGroup always gives its box a QVBoxLayout.
    static_cast<QVBoxLayout*>(scalingBox->layout())->addLayout(sizeRow);

    auto* namingBox = RadioGroup(this, "BF_Names in the database",
                                 {"BF_use original filenames", "BF_use prefix plus original filename",
                                  "BF_generate name from prefix and date", "BF_generate name from prefix and counter"},
                                 naming_);
    prefix_ = new QLineEdit("country_", this);
    prefix_->setObjectName("EditPrefix");
    counter_ = new QSpinBox(this);
    counter_->setObjectName("SpinCounter");
    // The first number stays from 1 to 9999. setValue in SetOptions clamps a stored counter to
    // this range.
    counter_->setRange(1, 9999);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("BF_Prefix", this));
    nameRow->addWidget(prefix_, 1);
    nameRow->addWidget(new QLabel("BF_First number", this));
    nameRow->addWidget(counter_);
    static_cast<QVBoxLayout*>(namingBox->layout())->addLayout(nameRow);

    readMetadata_ = new QCheckBox("BF_Take each photo's own capture time, GPS position, keywords and caption", this);
    readMetadata_->setObjectName("CheckReadMetadata");
    readMetadata_->setChecked(true);

    auto* add = new QPushButton("BF_Add Files...", this);
    add->setObjectName("SButAddFiles");
    connect(add, &QPushButton::clicked, this, &TFrmImportPhotos::SButAddFilesClick);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("BF_Import", QDialogButtonBox::AcceptRole)->setObjectName("OK");
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    // Help does nothing unless the caller has set OnHelp.
    AddHelpButton(buttons, [this] {
        if (OnHelp) OnHelp("photo_import.htm");
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* options = new QHBoxLayout;
    options->addWidget(scalingBox, 1);
    options->addWidget(namingBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(add);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(options);
    layout->addWidget(readMetadata_);
    layout->addLayout(bottom);
    resize(860, 580);

    // idClicked fires only on clicks, not on setChecked. The combo box, line edit and spin box
    // signals also fire when code changes them, which is why SetOptions sets loading_.
    for (QButtonGroup* group : {scaling_, naming_})
        connect(group, &QButtonGroup::idClicked, this, &TFrmImportPhotos::Recompute);
    connect(pixelSize_, &QComboBox::currentIndexChanged, this, &TFrmImportPhotos::Recompute);
    connect(prefix_, &QLineEdit::textChanged, this, &TFrmImportPhotos::Recompute);
    connect(counter_, &QSpinBox::valueChanged, this, &TFrmImportPhotos::Recompute);
    TranslateComponent(bf_, this);
    TranslateOnShow(bf_, this);
}

// Builds the options from the widgets' current state. The ids come from RadioGroup's caption
// order.
TImportOptions TFrmImportPhotos::Options() const {
    TImportOptions options;
    options.Scaling = static_cast<TImportScaling>(scaling_->checkedId());
    options.PixelSize = pixelSize_->currentData().toInt();
    options.Naming = static_cast<TImportNaming>(naming_->checkedId());
    options.Prefix = prefix_->text().toStdString();
    options.Counter = counter_->value();
    options.ReadMetadata = readMetadata_->isChecked();
    return options;
}

void TFrmImportPhotos::SetOptions(const TImportOptions& options) {
    // Without loading_, every widget set below would trigger a Recompute with options only partly
    // loaded; instead the names are computed once at the end.
    loading_ = true;
    scaling_->button(options.Scaling)->setChecked(true);
    // findData gives -1 when the stored size is not in the list, and max turns that into index 0,
    // the first size.
    pixelSize_->setCurrentIndex(std::max(0, pixelSize_->findData(options.PixelSize)));
    naming_->button(options.Naming)->setChecked(true);
    prefix_->setText(Q(options.Prefix));
    counter_->setValue(options.Counter);
    readMetadata_->setChecked(options.ReadMetadata);
    loading_ = false;
    Recompute();
}

// Returns false when no file was chosen. The import command opens this file request before showing
// the dialog and gives up on false, so the dialog never opens empty.
bool TFrmImportPhotos::SButAddFilesClick() {
    TFileRequest request;
    request.Title = bf_.Translate("MSG_SELECT_PHOTOS");
    request.StartDir = startDir_;
    request.Filter = bf_.Translate(Tr("Photo files")) + "|*.jpg;*.JPG;*.jpeg;*.JPEG";
    request.AllowMultiple = true;
    const std::vector<std::string> files = prompt_.AskOpenFiles(request);
    if (files.empty()) return false;
    AddFiles(files);
    return true;
}

void TFrmImportPhotos::AddFiles(const std::vector<std::string>& files) {
    // New rows are named with the options as they stand now.
    AddImportFiles(rows_, files, Options());
    ShowRows();
}

// Rows not selected are kept in their order. Recompute then works out the names afresh for the
// rows that remain.
void TFrmImportPhotos::PopMenRemoveSelectedFiles1Click() {
    std::set<int> selected;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) selected.insert(index.row());
    std::vector<TImportRow> kept;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (!selected.contains(i)) kept.push_back(rows_[static_cast<size_t>(i)]);
    rows_ = std::move(kept);
    Recompute();
}

void TFrmImportPhotos::Recompute() {
    // While SetOptions is loading the widgets, name computation waits.
    if (loading_) return;
    ComputeImportedNames(rows_, Options());
    ShowRows();
}

void TFrmImportPhotos::ShowRows() {
    // The table is rebuilt from rows_ each time; setRowCount both grows and shrinks it to the
    // list's length.
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const TImportRow& row = rows_[static_cast<size_t>(r)];
        grid_->setItem(r, 0, new QTableWidgetItem(Q(row.Directory)));
        grid_->setItem(r, 1, new QTableWidgetItem(Q(row.OriginalName)));
        grid_->setItem(r, 2, new QTableWidgetItem(Q(row.ImportedName)));
    }
}

void TFrmImportPhotos::Preview(int row) {
    // Ignores rows outside the list. A file the popup cannot show gets a warning instead.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const TImportRow& file = rows_[static_cast<size_t>(row)];
    if (!PhotoPopupOf(bf_, this).ShowFile(file.Path(), file.OriginalName))
        ShowMessageBox(prompt_, bf_.Translate(Tr("This file cannot be shown.")), mtWarning, {mbOK});
}

}  // namespace velmora
