/*
 * Shows a loaded text or NMEA file as numbered raw lines above the converted position table, and
 * lets the user choose a stored import filter, remove duplicates, step through invalid rows and
 * accept. Two TImportRowsModel instances read the dialog's one TImportProcessor: rkLines gives the
 * line number and text, rkResult gives the table cells. After each processor change both models
 * are reset and AfterChange refreshes OK, Next Invalid Line and the status text. Load must run
 * first, since it fills the lines and, in text mode, the filter list that RunFilter reads. Rows
 * are paired with lines by index only in text mode when their counts match, and that pairing
 * governs invalid marks in the line list and the shared selection.
 */
#include "TFrmImportText.h"
#include "QtText.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "NmeaImport.h"
#include "PosDataEntry.h"
#include "TExtractor.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// Invalid rows: a pale red ground with dark text, so the mark also reads in
// high-contrast themes, and the reason as a tip.
const QColor kInvalidGround(255, 205, 205);
const QColor kInvalidText(120, 0, 0);

// The bar runs over two halves: 0–100 for reading (NMEA parsing) and 100–200 for numbering lines,
// so line numbering at 40% shows 140.
constexpr int kProgressMax = 200;

}  // namespace

TImportRowsModel::TImportRowsModel(TBabelfish2000& bf, const TImportProcessor& processor, TKind kind,
                                   QObject* parent)
    : QAbstractTableModel(parent), bf_(bf), processor_(processor), kind_(kind) {}

// A reset with nothing between begin and end makes attached views query every count, header and
// cell again from the processor; it is needed after each processor change.
void TImportRowsModel::Reset() {
    beginResetModel();
    endResetModel();
}

// Table rows are 1-based, hence row + 1. For the line list the mark needs text mode and equal
// counts: with 50 lines but 48 rows, no line is marked, while the result list still marks its own
// rows.
bool TImportRowsModel::Invalid(int row) const {
    const TPosDataTable& table = processor_.Table();
    // In a text import converted row r belongs to line r; NMEA points have
    // no invalid rows and no such pairing.
    if (kind_ == rkLines && (processor_.Mode() != TImportMode::imText ||
                             table.RowCount() != static_cast<int>(processor_.Lines().size())))
        return false;
    return row >= 0 && row < table.RowCount() && table.RowInvalid(row + 1);
}

int TImportRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The line list has one row per raw line and two columns, number and text; the result list
    // takes its sizes from the table.
    return kind_ == rkLines ? static_cast<int>(processor_.Lines().size()) : processor_.Table().RowCount();
}

int TImportRowsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return kind_ == rkLines ? 2 : processor_.Table().ColCount();
}

QVariant TImportRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const int col = index.column();
    if (role == Qt::DisplayRole) {
        if (kind_ == rkLines) {
            const TRawLine& line = processor_.Lines()[static_cast<size_t>(row)];
            return col == 0 ? Q(SixDigitNumber(line.Number)) : Q(line.Text);
        }
        // Cell takes the column first and then the row, both 1-based, so view cell (row 2, column
        // 0) reads Cell(1, 3).
        return Q(processor_.Table().Cell(col + 1, row + 1));
    }
    // Every role except display is styled only on invalid rows; valid rows keep the view defaults.
    if (!Invalid(row)) return {};
    // The sign stays visible on a selected row, where the ground does not.
    if (role == Qt::DecorationRole && col == 0)
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    if (role == Qt::BackgroundRole) return QBrush(kInvalidGround);
    if (role == Qt::ForegroundRole) return QBrush(kInvalidText);
    if (role == Qt::ToolTipRole) {
        const auto& problems = processor_.Problems();
        // Problems is indexed by the 0-based row; a missing or empty reason leaves the tip without
        // the ": reason" part.
        const std::string why = static_cast<size_t>(row) < problems.size() ? problems[static_cast<size_t>(row)] : "";
        std::string tip = bf_.Translate(Tr("invalid line, not saved"));
        if (!why.empty()) tip += ": " + why;
        return Q(tip);
    }
    return {};
}

QVariant TImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (kind_ == rkLines) return Q(bf_.Translate(section == 0 ? Tr("Line No.") : Tr("Data Line")));
    // Headers are read 1-based, after a bounds check, because the view can ask for sections
    // outside the table while a reset is pending.
    if (section < 0 || section >= processor_.Table().ColCount()) return {};
    const std::string& header = processor_.Table().Header(section + 1);
    // Only the placeholder column of an unconverted text is a word of ours;
    // the other headers are the column names that will be stored.
    if (!processor_.FilterApplied() && header == "Unknown") return Q(bf_.Translate(Tr("Unknown")));
    return Q(header);
}

TFrmImportText::TFrmImportText(TBabelfish2000& bf, IPrompt& prompt, TImportMode mode, TGeoDB* db,
                               std::string workDir, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), db_(db), workDir_(std::move(workDir)), processor_(mode) {
    setObjectName("FrmImportText");
    setWindowTitle("BF_Data Import Processor");
    // Set before any table exists; Load copies it into an NMEA table, which replaces the
    // processor's table.
    processor_.CommonHeader = bf_.Translate("Converted Position Data");
    processor_.FilterOptions().SymbolHeaders = SymbolColumnHeaders(bf_);
    if (mode == TImportMode::imNmea) processor_.SetTable(TPosDataTable{});

    source_ = new QLabel(this);
    source_->setObjectName("LblSource");
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    filterBox_ = new QComboBox(this);
    filterBox_->setObjectName("CBoxImportFilters");
    filterBox_->setMinimumContentsLength(48);
    filterBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* filterLabel = new QLabel("BF_Import filter:", this);
    filterLabel->setBuddy(filterBox_);
    duplicates_ = new QPushButton("BF_Remove Duplicates", this);
    duplicates_->setObjectName("SBRemoveDuplicates");
    debug_ = new QCheckBox("BF_Debug script", this);
    debug_->setObjectName("CBoxDebugOn");
    debug_->setToolTip("BF_Writes import_script_debug.txt in the working folder");
    symbol_ = new QSpinBox(this);
    symbol_->setObjectName("NIOSymbol");
    // Symbol numbers run from 1 to 256; NIOSymbolChange passes each new value to the processor.
    symbol_->setRange(1, 256);
    symbol_->setValue(1);
    auto* symbolLabel = new QLabel("BF_Symbol number:", this);
    symbolLabel->setBuddy(symbol_);
    nextInvalid_ = new QPushButton("BF_Next Invalid Line", this);
    nextInvalid_->setObjectName("SBErrDown");
    nextInvalid_->setToolTip("BF_Shows the next line that could not be converted (F3)");
    // Stays disabled until AfterChange counts at least one invalid row.
    nextInvalid_->setEnabled(false);

    linesModel_ = new TImportRowsModel(bf_, processor_, TImportRowsModel::rkLines, this);
    resultModel_ = new TImportRowsModel(bf_, processor_, TImportRowsModel::rkResult, this);
    // Both lists are read-only and select one whole row, which ShowRow and the shared selection
    // rely on.
    auto makeView = [this](const char* name, QAbstractItemModel* model) {
        auto* view = new QTableView(this);
        view->setObjectName(name);
        view->setModel(model);
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setWordWrap(false);
        view->horizontalHeader()->setStretchLastSection(true);
        return view;
    };
    linesView_ = makeView("GridLines", linesModel_);
    resultView_ = makeView("GridResult", resultModel_);
    // A starting width only; Load and RunFilter later fit the number column to its contents.
    linesView_->setColumnWidth(0, 90);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("Splitter");
    splitter->addWidget(linesView_);
    splitter->addWidget(resultView_);
    splitter->setChildrenCollapsible(false);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, kProgressMax);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_ = new QLabel(this);
    status_->setObjectName("LblStatus");

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole);
    ok_->setObjectName("SBOK");
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    // OK goes to SBOKClick rather than straight to accept, so CanSave is checked first; Cancel
    // rejects without saving anything.
    connect(ok_, &QPushButton::clicked, this, &TFrmImportText::SBOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* controls = new QHBoxLayout;
    controls->addWidget(filterLabel);
    controls->addWidget(filterBox_, 1);
    controls->addWidget(duplicates_);
    controls->addWidget(debug_);
    auto* rowControls = new QHBoxLayout;
    rowControls->addWidget(symbolLabel);
    rowControls->addWidget(symbol_);
    rowControls->addSpacing(12);
    rowControls->addWidget(nextInvalid_);
    rowControls->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_, 1);
    bottom->addWidget(status_, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(source_);
    layout->addLayout(controls);
    layout->addLayout(rowControls);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(980, 640);

    // Filters, duplicate removal and script debugging act only on text input; in NMEA mode the
    // table comes from parsing, so these controls are hidden.
    const bool text = mode == TImportMode::imText;
    filterLabel->setVisible(text);
    filterBox_->setVisible(text);
    duplicates_->setVisible(text);
    debug_->setVisible(text);

    // activated fires on every choice by the user, even of the filter already shown, so choosing
    // it again runs it again.
    connect(filterBox_, &QComboBox::activated, this, &TFrmImportText::CBoxImportFiltersChange);
    connect(duplicates_, &QPushButton::clicked, this, &TFrmImportText::SBRemoveDuplicatesClick);
    connect(debug_, &QCheckBox::clicked, this, &TFrmImportText::CBoxDebugOnClick);
    connect(symbol_, &QSpinBox::valueChanged, this, &TFrmImportText::NIOSymbolChange);
    connect(nextInvalid_, &QPushButton::clicked, this, &TFrmImportText::SBErrDownClick);
    // F3 acts only while the button is enabled, so the key and the button stay in step.
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        if (nextInvalid_->isEnabled()) SBErrDownClick();
    });
    // Selecting a row in one list shows the same row in the other, where
    // rows belong to lines.
    auto follow = [this](QTableView* from, QTableView* to) {
        connect(from->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, to](const QModelIndex& current) {
                    if (!current.isValid() || processor_.Mode() != TImportMode::imText) return;
                    if (processor_.Table().RowCount() != static_cast<int>(processor_.Lines().size())) return;
                    const QModelIndex there = to->model()->index(current.row(), 0);
                    // A view already on that row is left alone; without this, each list's change
                    // would set the other and the two connections would keep answering each other.
                    if (!there.isValid() || to->currentIndex().row() == current.row()) return;
                    to->setCurrentIndex(there);
                    to->scrollTo(there);
                });
    };
    follow(linesView_, resultView_);
    follow(resultView_, linesView_);

    // Sets OK, the button and the status from the still-empty processor before any file is loaded.
    AfterChange();
    TranslateComponent(bf_, this);
    TranslateOnShow(bf_, this);
}

// processEvents lets the bar repaint while the load or filter blocks the event loop.
void TFrmImportText::Progress(int value) {
    progress_->setValue(value);
    QApplication::processEvents();
}

void TFrmImportText::Load(const std::string& path, const std::string& bytes) {
    source_->setText(Q(path));
    Progress(0);
    std::vector<std::string> lines;
    // NMEA bytes are parsed into points for the table, reporting progress over 0–100, and are also
    // split into lines for the upper list.
    if (processor_.Mode() == TImportMode::imNmea) {
        TPosDataTable points = ImportNmea(bytes, nullptr, [this](int percent) { Progress(percent); });
        points.CommonHeader = processor_.CommonHeader;
        processor_.SetTable(std::move(points));
        lines = PosDataTextLines(bytes);
    } else {
        lines = PosDataTextLines(bytes);
        filterBox_->clear();
        // The filter list is rebuilt on each load from the database; with no database it stays
        // empty and no filter can run.
        filters_ = db_ != nullptr ? ImportFilterChoices(*db_) : std::vector<TFilterChoice>{};
        for (const TFilterChoice& f : filters_) filterBox_->addItem(Q(f.Caption), f.Entry);
        filterBox_->setPlaceholderText(Q(bf_.Translate(Tr("(choose a filter)"))));
        // No item is current, so the placeholder shows and nothing is converted until the user
        // picks a filter.
        filterBox_->setCurrentIndex(-1);
    }
    Progress(100);
    // Numbering reports 0–100, which is shifted to 100–200 on the bar.
    processor_.SetLines(NumberLines(std::move(lines), [this](int percent) { Progress(100 + percent); }));
    Progress(kProgressMax);
    linesModel_->Reset();
    resultModel_->Reset();
    linesView_->resizeColumnToContents(0);
    resultView_->resizeColumnsToContents();
    AfterChange();
    loaded_ = true;
}

void TFrmImportText::RunFilter() {
    const int index = filterBox_->currentIndex();
    // No choice, an index outside the list or no database makes this a silent no-op.
    if (index < 0 || index >= static_cast<int>(filters_.size()) || db_ == nullptr) return;
    const std::optional<std::string> text = ReadImportFilterText(*db_, filters_[static_cast<size_t>(index)].Entry);
    if (!text) {
        ShowMessageBox(prompt_, bf_.Translate(Tr("The import filter cannot be read.")), mtError, {mbOK});
        return;
    }
    // When debugging is off, the file name is empty.
    processor_.FilterOptions().DebugFileName = debug_->isChecked() ? workDir_ + std::string(kScriptDebugFileName) : "";
    Progress(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int invalid = 0;
    std::string error;
    // The exception is kept, not shown at once, so the wait cursor is restored and both lists
    // refreshed before any message box appears.
    try {
        invalid = processor_.ApplyFilter(*text);
    } catch (const std::exception& e) {
        error = e.what();
    }
    QApplication::restoreOverrideCursor();
    Progress(kProgressMax);
    linesModel_->Reset();
    resultModel_->Reset();
    // Room for the mark of invalid lines beside the numbers.
    linesView_->resizeColumnToContents(0);
    resultView_->resizeColumnsToContents();
    AfterChange();
    if (!error.empty()) {
        ShowMessageBox(prompt_, error, mtError, {mbOK});
        return;
    }
    // Jumps to the first invalid row, since NextInvalid(0) searches from the start, and then
    // reports the count, for example 3.
    if (invalid > 0) {
        ShowRow(processor_.NextInvalid(0));
        ShowMessageBox(prompt_, bf_.Translate("MSG_IMPORT_INVALID_LINES", {std::to_string(invalid)}), mtWarning,
                       {mbOK});
    }
}

// Also brings the combo box to the given index when it is called with another one, so the shown
// filter is the one that runs.
void TFrmImportText::CBoxImportFiltersChange(int index) {
    if (filterBox_->currentIndex() != index) filterBox_->setCurrentIndex(index);
    RunFilter();
}

// On an exception the lists are not reset; on success the message reports the counts of removed
// and kept rows.
void TFrmImportText::SBRemoveDuplicatesClick() {
    if (processor_.Mode() != TImportMode::imText) return;
    TDuplicateRemoval result;
    try {
        result = processor_.RemoveDuplicates();
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return;
    }
    linesModel_->Reset();
    resultModel_->Reset();
    AfterChange();
    ShowMessageBox(prompt_,
                   bf_.Translate("MSG_REMOVEDUPDONE", {std::to_string(result.Removed), std::to_string(result.Kept)}),
                   mtInformation, {mbOK});
}

void TFrmImportText::CBoxDebugOnClick() {
    // A filter already chosen runs again, so that its debug file is there
    // at once rather than after choosing another filter.
    if (debug_->isChecked() && processor_.FilterApplied()) RunFilter();
}

void TFrmImportText::NIOSymbolChange(int value) {
    if (symbol_->value() != value) symbol_->setValue(value);
    processor_.SetSymbolNumber(value);
    // The symbol number can change what the result cells show, so every cell is announced as
    // changed; an empty grid is skipped because index(-1, …) would be invalid.
    if (resultModel_->rowCount() > 0 && resultModel_->columnCount() > 0)
        emit resultModel_->dataChanged(resultModel_->index(0, 0),
                                       resultModel_->index(resultModel_->rowCount() - 1, resultModel_->columnCount() - 1));
}

// Returns a 1-based row, taken from the result list and, failing that, from the line list; 0 when
// neither has a current row, so NextInvalid starts from the top.
int TFrmImportText::CurrentRow() const {
    const QModelIndex current = resultView_->currentIndex();
    if (current.isValid()) return current.row() + 1;
    const QModelIndex line = linesView_->currentIndex();
    return line.isValid() ? line.row() + 1 : 0;
}

void TFrmImportText::SBErrDownClick() {
    const int row = processor_.NextInvalid(CurrentRow());
    // A result of 0 or less leaves the selection where it is.
    if (row > 0) ShowRow(row);
}

// Takes a 1-based row, so row 5 selects view row 4 in each list; a list shorter than that is
// skipped.
void TFrmImportText::ShowRow(int row) {
    if (row < 1) return;
    for (QTableView* view : {resultView_, linesView_}) {
        const QModelIndex index = view->model()->index(row - 1, 0);
        if (!index.isValid()) continue;
        view->selectionModel()->setCurrentIndex(index,
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
}

void TFrmImportText::SBOKClick() {
    // AfterChange disables OK when CanSave is false; this check also stops a direct call from
    // accepting.
    if (!processor_.CanSave()) return;
    accept();
}

// Returns a copy without invalid rows; the processor keeps its own table, marks included.
TPosDataTable TFrmImportText::SavedTable() const {
    TPosDataTable table = processor_.Table();
    table.DropInvalidRows();
    return table;
}

void TFrmImportText::AfterChange() {
    ok_->setEnabled(processor_.CanSave());
    const int invalid = processor_.InvalidCount();
    nextInvalid_->setEnabled(invalid > 0);
    // With 120 lines converted into 118 rows, 2 of them invalid, the status reads those three
    // numbers in that order.
    status_->setText(Q(bf_.Translate(Tr("<%1%> lines, <%2%> rows, <%3%> invalid"),
                                     {std::to_string(processor_.Lines().size()),
                                      std::to_string(processor_.Table().RowCount()), std::to_string(invalid)})));
}

}  // namespace velmora
