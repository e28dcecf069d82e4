/*
 * Lists the database's documents with their state flags and lets the user set a flag on many
 * selected rows at once, then save or discard. manager_ holds the rows and their flags.
 * TStateRowsModel shows them to the grid as entry, name and title columns followed by one check
 * column per flag, and writes box clicks back to manager_. The dialog lists again on every show,
 * and when a filter changes it first asks to settle unsaved changes. Manager errors that run
 * through Guarded are shown as message boxes.
 */
#include "TFrmStateManager.h"
#include "QtText.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "TranslateComponent.h"

namespace velmora {

namespace {

// Pixel width for both the name and the title column.
constexpr int kNameTitleWidth = 250;

}  // namespace

// ---------------------------------------------------------------- model

TStateRowsModel::TStateRowsModel(TBabelfish2000& bf, TStateManager& manager, QObject* parent)
    : QAbstractTableModel(parent), bf_(bf), manager_(manager) {}

void TStateRowsModel::Reset(const TStateFlagNames& names) {
    beginResetModel();
    // The names are copied, so the headers keep the names current at listing time.
    names_ = names;
    endResetModel();
}

void TStateRowsModel::FlagsChanged() {
    // With no rows there is no valid range to report; index(-1, …) would be invalid.
    if (rowCount() == 0) return;
    // One signal covers the whole block of flag cells, and only their check state is reported as
    // changed.
    emit dataChanged(index(0, kFirstFlagColumn), index(rowCount() - 1, columnCount() - 1),
                     {Qt::CheckStateRole});
}

int TStateRowsModel::FlagOfColumn(int column) {
    const int flag = column - kFirstFlagColumn;
    // For example, column kFirstFlagColumn + 3 gives flag 3; columns before the flags or past the
    // last one give -1.
    return flag >= 0 && flag < kStateFlagCount ? flag : -1;
}

int TStateRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(manager_.RowCount());
}

int TStateRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kFirstFlagColumn + kStateFlagCount;
}

QVariant TStateRowsModel::data(const QModelIndex& index, int role) const {
    // Rejects rows past the manager's count, such as an index held from before a new listing.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<size_t>(index.row());
    const TStateRow& r = manager_.Rows()[row];
    const int flag = FlagOfColumn(index.column());
    // Flag cells carry only a check state and no text.
    if (flag >= 0)
        return role == Qt::CheckStateRole ? QVariant(manager_.Flag(row, flag) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    // The fixed columns give the same text for display and tooltip, so a cut-off name can be read
    // by hovering.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case kEntryColumn:
            return r.Entry;
        case kNameColumn:
            return Q(r.Name);
        case kTitleColumn:
            return Q(r.Caption);
    }
    return {};
}

bool TStateRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int flag = FlagOfColumn(index.column());
    // Only a check-state change on a flag cell is taken; every other edit is refused.
    if (!index.isValid() || role != Qt::CheckStateRole || flag < 0 || index.row() >= rowCount()) return false;
    // Writes to the manager at once; Save or Discard later decide its fate. Any value other than
    // Qt::Checked, including partly checked, clears the flag.
    manager_.SetFlag(static_cast<size_t>(index.row()), flag, value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TStateRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FlagOfColumn(index.column()) >= 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TStateRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const int flag = FlagOfColumn(section);
    if (flag >= 0) {
        const QString name = Q(names_[static_cast<size_t>(flag)]);
        // The tooltip puts the flag's value name before its name.
        return role == Qt::ToolTipRole ? Q(StateFlagValueName(flag)) + ": " + name : name;
    }
    switch (section) {
        case kEntryColumn:
            return QString("#");
        case kNameColumn:
            return Q(bf_.Translate(Tr("File Name")));
        case kTitleColumn:
            return Q(bf_.Translate(Tr("Title")));
    }
    return {};
}

// ---------------------------------------------------------------- window

TFrmStateManager::TFrmStateManager(TBabelfish2000& bf, IPrompt& prompt, TGeoDB& db,
                                   const TProgramOptions& options, TStateManagerHooks hooks, QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), options_(options), hooks_(std::move(hooks)), manager_(db) {
    setObjectName("FrmStateManager");
    setWindowTitle("BF_State Manager");
    // Passed on before anything can save, so every save reaches the hook.
    manager_.OnSaved = hooks_.OnSaved;

    // The fields start from the filters last listed.
    nameFilter_ = new QLineEdit(listedName_.c_str(), this);
    nameFilter_->setObjectName("EdtFileNameFilter");
    titleFilter_ = new QLineEdit(listedTitle_.c_str(), this);
    titleFilter_->setObjectName("EdtTitleFilter");
    for (QLineEdit* edit : {nameFilter_, titleFilter_}) {
        edit->setMinimumWidth(160);
        // editingFinished fires on Return and when focus leaves; both paths go through
        // ApplyFilters.
        connect(edit, &QLineEdit::editingFinished, this, &TFrmStateManager::ApplyFilters);
    }
    columns_ = new QComboBox(this);
    columns_->setObjectName("CBoxColumns");
    // Wide enough for the longest item, but a very long flag name must not
    // push the filter fields out of the window.
    columns_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    columns_->setMaximumWidth(360);
    // activated fires only on a user choice, not on setCurrentIndex, so ChooseColumns applies the
    // choice itself.
    connect(columns_, &QComboBox::activated, this, [this] { ApplyColumnChoice(); });

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel("BF_File name filter", this), 0, 0);
    filters->addWidget(nameFilter_, 0, 1);
    filters->addWidget(new QLabel("BF_Title filter", this), 0, 2);
    filters->addWidget(titleFilter_, 0, 3);
    filters->addWidget(new QLabel("BF_Show columns", this), 0, 4);
    filters->addWidget(columns_, 0, 5);
    filters->setColumnStretch(1, 1);
    filters->setColumnStretch(3, 1);

    model_ = new TStateRowsModel(bf_, manager_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("GridStates");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Text cells stay read-only; check boxes still change through setData.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setWordWrap(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, &TFrmStateManager::ShowContextMenu);

    menu_ = new QMenu(this);
    menu_->setObjectName("PopStates");
    changeState_ = menu_->addMenu("BF_Change State");
    changeState_->setObjectName("PopChangeState");
    const struct {
        const char* name;
        const char* caption;
        TFlagEdit edit;
    } edits[] = {{"PopCheck", "BF_Check", TFlagEdit::feCheck},
                 {"PopUncheck", "BF_Uncheck", TFlagEdit::feUncheck},
                 {"PopInvert", "BF_Invert", TFlagEdit::feInvert}};
    for (const auto& e : edits) {
        QAction* action = changeState_->addAction(e.caption);
        action->setObjectName(e.name);
        // Each action captures its own edit by value.
        connect(action, &QAction::triggered, this, [this, edit = e.edit] { ChangeState(edit); });
    }
    QAction* selectAll = menu_->addAction("BF_Select All Documents");
    selectAll->setObjectName("PopSelectAll");
    connect(selectAll, &QAction::triggered, this, &TFrmStateManager::SelectAllDocuments);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    auto* cancel = buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("Cancel");
    auto* help = buttons->addButton("BF_&Help", QDialogButtonBox::HelpRole);
    help->setObjectName("Help");
    // Help is disabled when no help hook was given.
    help->setEnabled(static_cast<bool>(hooks_.OnHelp));
    connect(ok, &QPushButton::clicked, this, &TFrmStateManager::accept);
    // Cancel discards at once and closes without the unsaved-changes question that reject() asks
    // for Escape or closing the window.
    connect(cancel, &QPushButton::clicked, this, &TFrmStateManager::CancelClick);
    connect(help, &QPushButton::clicked, this, [this] {
        if (hooks_.OnHelp) hooks_.OnHelp(kStateManagerHelpTopic);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
    resize(980, 560);
    TranslateOnShow(bf_, this);
}

// Runs the command and reports whether it finished. Only std::exception and its subclasses are
// caught and shown; other exceptions pass through.
template <class F>
bool TFrmStateManager::Guarded(F&& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        return false;
    }
}

void TFrmStateManager::showEvent(QShowEvent* event) {
    // The window has just been translated; the filters are shown as they
    // were left, and every showing lists the documents afresh.
    ListDocuments();
    // The list is rebuilt when it is empty or the flag names have changed since it was built; a
    // rebuild resets the choice to the defined flags.
    if (columns_->count() == 0 || choiceNames_ != options_.StateFlagNames) {
        FillColumnChoice();
    } else {
        // Translating may have touched a name that begins with "BF_", and the
        // language may have changed since the list was built.
        const auto items = ColumnChoiceItems(choiceNames_, bf_);
        // Bounded by both counts, so a shorter list from ColumnChoiceItems leaves the remaining
        // items as they are.
        for (int i = 0; i < columns_->count() && i < static_cast<int>(items.size()); ++i)
            columns_->setItemText(i, Q(items[static_cast<size_t>(i)]));
    }
    QDialog::showEvent(event);
}

void TFrmStateManager::FillColumnChoice() {
    choiceNames_ = options_.StateFlagNames;
    columns_->clear();
    for (const std::string& item : ColumnChoiceItems(choiceNames_, bf_)) columns_->addItem(Q(item));
    // Setting the index does not emit activated, so ChooseColumns applies the visibility itself.
    ChooseColumns(kDefinedFlagsChoice);
}

void TFrmStateManager::ListDocuments() {
    // Records the filters in use, so ApplyFilters can tell whether the fields differ from what is
    // listed.
    listedName_ = nameFilter_->text().toStdString();
    listedTitle_ = titleFilter_->text().toStdString();
    // If listing throws, the error is shown and the grid still resets to whatever rows the manager
    // holds.
    Guarded([&] { manager_.List(listedName_, listedTitle_); });
    model_->Reset(options_.StateFlagNames);
    // The entry column is always hidden; its number is kept only in the model.
    grid_->setColumnHidden(TStateRowsModel::kEntryColumn, true);
    grid_->setColumnWidth(TStateRowsModel::kNameColumn, kNameTitleWidth);
    grid_->setColumnWidth(TStateRowsModel::kTitleColumn, kNameTitleWidth);
    const QFontMetrics metrics = grid_->horizontalHeader()->fontMetrics();
    for (int flag = 0; flag < kStateFlagCount; ++flag) {
        const QString name = Q(options_.StateFlagNames[static_cast<size_t>(flag)]);
        grid_->setColumnWidth(TStateRowsModel::kFirstFlagColumn + flag,
                              std::clamp(metrics.horizontalAdvance(name) + 24, 48, 240));
    }
    // Visibility is applied again because the model reset above may have shown hidden columns.
    ApplyColumnChoice();
    ShowCaption();
}

void TFrmStateManager::ShowCaption() {
    // The caption carries the number of listed rows.
    setWindowTitle(Q(bf_.Translate("MSG_CAPTION_STATEMAN", {std::to_string(manager_.RowCount())})));
}

void TFrmStateManager::ChooseColumns(int index) {
    columns_->setCurrentIndex(index);
    ApplyColumnChoice();
}

void TFrmStateManager::ApplyColumnChoice() {
    // One flag per entry, true when that flag's column is shown; the loop reads kStateFlagCount
    // entries.
    const auto visible =
        VisibleFlagColumns(ColumnChoice(), options_.StateFlagNames, bf_.Translate(Tr("undefined")));
    for (int flag = 0; flag < kStateFlagCount; ++flag)
        grid_->setColumnHidden(TStateRowsModel::kFirstFlagColumn + flag, !visible[static_cast<size_t>(flag)]);
}

int TFrmStateManager::ColumnChoice() const {
    return columns_->currentIndex();
}

bool TFrmStateManager::FlagColumnShown(int flag) const {
    return !grid_->isColumnHidden(TStateRowsModel::kFirstFlagColumn + flag);
}

QAction* TFrmStateManager::ChangeStateAction() const {
    return changeState_->menuAction();
}

void TFrmStateManager::PrepareContextMenu(const QPoint& pos) {
    const int column = grid_->columnAt(pos.x());
    // columnAt gives -1 beyond the last column, and FlagOfColumn turns that into -1 as well; a
    // hidden column also counts as not over a flag.
    const bool overFlag = TStateRowsModel::FlagOfColumn(column) >= 0 && !grid_->isColumnHidden(column);
    // Remembered because the action runs later, without knowing where the menu was opened.
    menuColumn_ = overFlag ? column : -1;
    ChangeStateAction()->setEnabled(overFlag);
}

void TFrmStateManager::ShowContextMenu(const QPoint& pos) {
    PrepareContextMenu(pos);
    menu_->popup(grid_->viewport()->mapToGlobal(pos));
}

std::vector<size_t> TFrmStateManager::SelectedRows() const {
    std::vector<size_t> rows;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        rows.push_back(static_cast<size_t>(index.row()));
    // selectedRows() follows selection order; the manager gets the rows ascending.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TFrmStateManager::ChangeState(TFlagEdit edit) {
    const int flag = TStateRowsModel::FlagOfColumn(menuColumn_);
    // Off a flag column the Change State menu is disabled, and this check also stops any other
    // trigger.
    if (flag < 0) return;
    manager_.Apply(SelectedRows(), flag, edit);
    // Many rows may have changed, so every flag cell is refreshed.
    model_->FlagsChanged();
}

void TFrmStateManager::SelectAllDocuments() {
    grid_->selectAll();
}

bool TFrmStateManager::Save() {
    return Guarded([&] { manager_.Save(); });
}

void TFrmStateManager::accept() {
    // If the save throws, the error is shown and the dialog stays open.
    if (Save()) QDialog::accept();
}

void TFrmStateManager::CancelClick() {
    manager_.Discard();
    QDialog::reject();
}

void TFrmStateManager::reject() {
    // Blocks a second question while one is open; ApplyFilters checks the same flag.
    if (settling_) return;
    settling_ = true;
    bool leave = false;
    // If settling throws, leave stays false and the dialog stays open.
    Guarded([&] { leave = manager_.SettleUnsavedChanges(prompt_, bf_); });
    settling_ = false;
    if (leave) QDialog::reject();
}

void TFrmStateManager::ApplyFilters() {
    if (settling_) return;
    // Filters that match the listed ones do nothing, for example when Return is pressed twice.
    if (nameFilter_->text().toStdString() == listedName_ &&
        titleFilter_->text().toStdString() == listedTitle_)
        return;
    // The question takes the focus from the field, which finishes editing
    // once more; settling_ keeps that from asking again.
    settling_ = true;
    bool relist = false;
    Guarded([&] { relist = manager_.SettleUnsavedChanges(prompt_, bf_); });
    settling_ = false;
    // When the user keeps the changes or an error occurs, the fields go back to the listed filters
    // so they match the rows shown.
    if (!relist) {
        nameFilter_->setText(Q(listedName_));
        titleFilter_->setText(Q(listedTitle_));
        return;
    }
    ListDocuments();
}

void TFrmStateManager::keyPressEvent(QKeyEvent* event) {
    // Return in a filter field lists again (editingFinished); it must not
    // also press OK.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return in a filter field is swallowed so the default button is not pressed; editingFinished
    // still lists again. Other keys, Escape included, go to QDialog.
    if (enter && (focusWidget() == nameFilter_ || focusWidget() == titleFilter_)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmora
