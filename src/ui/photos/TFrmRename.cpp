/*
 * Shows the rename grid for a list of items and keeps its New Name column in step with the pattern
 * controls. Every control change calls ApplyPattern. It asks PatternNames for the names, writes
 * them into the grid and lets ShowNotes check each one. A hand edit of a New Name cell runs
 * ShowNotes only. filling_ marks the window's own writes, so the control and itemChanged signals
 * they raise do nothing. Pairs compares the grid's names with the items' old names.
 */
#include "TFrmRename.h"
#include "QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "OkCancelButtons.h"
#include "OleDate.h"
#include "TBabelfish2000.h"

namespace velmora {

namespace {

// The grid's column order; colCount is the number of columns.
enum TColumn { colOld, colDate, colNew, colNote, colCount };

}  // namespace

// Returns the English source text for Translate. rfNone, and any value not listed, give "", which
// ShowNotes shows as no note.
const char* RenameRefusalNote(TRenameRefusal refusal) {
    switch (refusal) {
        case rfEmpty: return Tr("The new name is empty.");
        case rfSeparator: return Tr("The new name holds a path separator.");
        case rfDotDot: return Tr("The new name holds two dots in a row.");
        case rfControl: return Tr("The new name holds a control character.");
        case rfTooLong: return Tr("The new name is longer than 59 bytes.");
        case rfDuplicate: return Tr("The name is given twice.");
        case rfTaken: return Tr("Another entry has that name.");
        case rfNone: break;
    }
    return "";
}

TFrmRename::TFrmRename(TBabelfish2000& bf, std::vector<TRenameItem> items, QWidget* parent)
    : QDialog(parent), bf_(bf), items_(std::move(items)) {
    setObjectName("FrmRename");
    setWindowTitle("BF_Rename Multiple Photos");

    auto* form = new QFormLayout;
    prefix_ = new QLineEdit(this);
    prefix_->setObjectName("EditPrefix");
    form->addRow("BF_Prefix", prefix_);
    auto* parts = new QHBoxLayout;
    date_ = new QCheckBox("BF_Date", this);
    date_->setObjectName("CBoxDate");
    time_ = new QCheckBox("BF_Time", this);
    time_->setObjectName("CBoxTime");
    extension_ = new QCheckBox("BF_Keep extension", this);
    extension_->setObjectName("CBoxKeepExtension");
    parts->addWidget(date_);
    parts->addWidget(time_);
    parts->addWidget(extension_);
    parts->addStretch(1);
    form->addRow("BF_Name parts", parts);
    auto* counter = new QHBoxLayout;
    first_ = new QSpinBox(this);
    first_->setObjectName("SpinFirstNumber");
    first_->setRange(0, 999999);
    digits_ = new QSpinBox(this);
    digits_->setObjectName("SpinDigits");
    // Per the label beside it, 0 digits means no counter at all.
    digits_->setRange(0, 9);
    counter->addWidget(first_);
    counter->addWidget(new QLabel("BF_Digits (0: no counter)", this));
    counter->addWidget(digits_);
    counter->addStretch(1);
    form->addRow("BF_First number", counter);

    grid_ = new QTableWidget(static_cast<int>(items_.size()), colCount, this);
    grid_->setObjectName("GridRename");
    grid_->setHorizontalHeaderLabels({"BF_Old Name", "BF_Date", "BF_New Name", "BF_Note"});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->setWordWrap(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // AnyKeyPressed lets typing start an edit. Only New Name cells accept one, because every other
    // cell has ItemIsEditable cleared below.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const TRenameItem& item = items_[size_t(row)];
        for (int column = 0; column < colCount; ++column) {
            auto* cell = new QTableWidgetItem;
            if (column != colNew) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(row, column, cell);
        }
        grid_->item(row, colOld)->setText(Q(item.Name));
        grid_->item(row, colDate)->setText(Q(FormatOleDate(item.DateTime)));
        grid_->item(row, colDate)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    auto* buttons = OkCancelButtons(this);
    QPushButton* help = buttons->addButton("BF_Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    connect(help, &QPushButton::clicked, this, [this] {
        if (OnHelp) OnHelp();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel("BF_New names (double-click one to change it):", this));
    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
    resize(760, 480);

    // SetPattern fills the controls and computes the first names before the signals are connected,
    // so this initial fill makes just one ApplyPattern call.
    SetPattern(TRenamePattern{});
    connect(prefix_, &QLineEdit::textChanged, this, [this] { ApplyPattern(); });
    for (QCheckBox* box : {date_, time_, extension_}) connect(box, &QCheckBox::toggled, this, [this] { ApplyPattern(); });
    for (QSpinBox* spin : {first_, digits_})
        connect(spin, &QSpinBox::valueChanged, this, [this] { ApplyPattern(); });
    // itemChanged also fires for the window's own setText and setForeground calls. filling_
    // filters those out, so only user edits in the New Name column re-run the checks.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == colNew) ShowNotes();
    });
}

// With filling_ set, each setter's signal reaches an ApplyPattern that returns at once. The single
// call at the end then computes the names for the whole pattern.
void TFrmRename::SetPattern(const TRenamePattern& pattern) {
    filling_ = true;
    prefix_->setText(Q(pattern.Prefix));
    date_->setChecked(pattern.Date);
    time_->setChecked(pattern.Time);
    first_->setValue(pattern.FirstNumber);
    digits_->setValue(pattern.Digits);
    extension_->setChecked(pattern.KeepExtension);
    filling_ = false;
    ApplyPattern();
}

TRenamePattern TFrmRename::Pattern() const {
    TRenamePattern pattern;
    pattern.Prefix = S(prefix_->text());
    pattern.Date = date_->isChecked();
    pattern.Time = time_->isChecked();
    pattern.FirstNumber = first_->value();
    pattern.Digits = digits_->value();
    pattern.KeepExtension = extension_->isChecked();
    return pattern;
}

void TFrmRename::ApplyPattern() {
    if (filling_) return;
    // Rows are indexed straight into `names`, so PatternNames must give one name per item, as the
    // grid has one row per item.
    const std::vector<std::string> names = PatternNames(Pattern(), items_);
    filling_ = true;
    for (int row = 0; row < grid_->rowCount(); ++row) grid_->item(row, colNew)->setText(Q(names[size_t(row)]));
    filling_ = false;
    ShowNotes();
}

// Duplicates are counted case-insensitively: "A.jpg" and "a.JPG" both count 2, and both rows get
// rfDuplicate. A refusal from CheckNewName takes precedence over the duplicate note. Any refused
// name turns red, and the other columns are then resized to their contents.
void TFrmRename::ShowNotes() {
    const std::vector<std::string> names = NewNames();
    std::map<std::string, int> uses;
    for (const std::string& name : names) ++uses[LowerAscii(name)];
    filling_ = true;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const std::string& name = names[size_t(row)];
        TRenameRefusal refusal = CheckNewName(name);
        if (refusal == rfNone && uses[LowerAscii(name)] > 1) refusal = rfDuplicate;
        const char* note = RenameRefusalNote(refusal);
        grid_->item(row, colNote)->setText(*note ? Q(bf_.Translate(note)) : QString());
        grid_->item(row, colNew)->setForeground(refusal == rfNone ? palette().color(QPalette::Text) : QColor(Qt::red));
    }
    for (int column : {colOld, colDate, colNew}) grid_->resizeColumnToContents(column);
    filling_ = false;
}

std::vector<std::string> TFrmRename::NewNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < grid_->rowCount(); ++row) names.push_back(S(grid_->item(row, colNew)->text()));
    return names;
}

// Unchanged names are dropped. The comparison is exact, so "a.jpg" to "A.jpg" counts as a change.
// Refused names are not filtered out here.
std::vector<TRenamePair> TFrmRename::Pairs() const {
    std::vector<TRenamePair> pairs;
    const std::vector<std::string> names = NewNames();
    for (size_t i = 0; i < items_.size(); ++i)
        if (names[i] != items_[i].Name) pairs.push_back({items_[i].Name, names[i]});
    return pairs;
}

}  // namespace velmora
