/*
 * Builds the update window and drives it from start to end. The first show schedules RunCheck
 * after 500 ms; RunCheck fetches the update definition through CheckForUpdate, keeps it in check_
 * and fills the file table from its rows. The user's ticks go back into those rows, and the Update
 * button hands the definition to ApplyUpdate, whose outcome stays in result_ for the controller.
 * busy_ is true during both transfers; it keeps the Update button off, and it makes closing the
 * window abort the transport instead of closing it.
 */
#include "TFrmUpdate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Prompt.h"
#include "QtText.h"
#include "TBabelfish2000.h"

namespace velmora {

TFrmUpdate::TFrmUpdate(TBabelfish2000& bf, IPrompt& prompt, TUpdateContext context, IHttpTransport& transport,
                       std::function<void()> onHelp, QWidget* parent)
    : QDialog(parent),
      bf_(bf),
      prompt_(prompt),
      context_(std::move(context)),
      transport_(transport),
      onHelp_(std::move(onHelp)) {
    setObjectName("FrmUpdate");
    setWindowTitle("BF_Automatic Update");
    auto* versions = new QGridLayout;
    versions->addWidget(new QLabel("BF_Current Velmora Version:", this), 0, 0);
    current_ = new QLabel(this);
    current_->setObjectName("LblCurrentVersion");
    versions->addWidget(current_, 0, 1);
    versions->addWidget(new QLabel("BF_Latest release ready for download:", this), 1, 0);
    latest_ = new QLabel("BF_(unknown)", this);
    latest_->setObjectName("LblLatestVersion");
    versions->addWidget(latest_, 1, 1);
    versions->setColumnStretch(1, 1);

    files_ = new QTableWidget(0, 3, this);
    files_->setObjectName("FileList");
    files_->setSelectionBehavior(QAbstractItemView::SelectRows);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    files_->verticalHeader()->hide();
    files_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // itemChanged also fires for changes made in code, so FillList and the RowDone hook block the
    // table's signals and only the user's ticks reach ItemChanged.
    connect(files_, &QTableWidget::itemChanged, this, &TFrmUpdate::ItemChanged);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressUpdate");
    progress_->setRange(0, 100);
    progress_->setFormat("%p%");
    status_ = new QLabel(this);
    status_->setObjectName("LblStatus");
    status_->setWordWrap(true);

    update_ = new QPushButton("BF_Update", this);
    update_->setObjectName("BtnUpdate");
    // Enabled only by RunCheck or ItemChanged, once at least one row is ticked.
    update_->setEnabled(false);
    abort_ = new QPushButton("BF_Abort", this);
    abort_->setObjectName("BtnAbort");
    // Visible only while SetBusy(true) is in effect, that is, during ApplyUpdate.
    abort_->hide();
    cancel_ = new QPushButton("BF_cancel", this);
    cancel_->setObjectName("BtnCancel");
    auto* help = new QPushButton("BF_&Help", this);
    help->setObjectName("BtnHelp");
    // The platform's help key clicks the Help button, so both reach onHelp_ the same way.
    new QShortcut(QKeySequence::HelpContents, this, [help] { help->click(); });
    connect(update_, &QPushButton::clicked, this, &TFrmUpdate::BtnUpdateClick);
    connect(abort_, &QPushButton::clicked, this, &TFrmUpdate::BtnAbortClick);
    // Goes through the overridden reject, which aborts rather than closes while busy.
    connect(cancel_, &QPushButton::clicked, this, &TFrmUpdate::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (onHelp_) onHelp_();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(update_);
    buttons->addWidget(abort_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addWidget(files_, 1);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(560, 420);
}

void TFrmUpdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // checkStarted_ makes the check run once per window, even if the window is hidden and shown
    // again.
    if (checkStarted_) return;
    checkStarted_ = true;
    // The single shot returns to the event loop first, so the window is on screen before the check
    // runs to completion inside RunCheck.
    QTimer::singleShot(500, this, &TFrmUpdate::RunCheck);
}

void TFrmUpdate::ShowProgress(int percent) {
    progress_->setValue(percent);
}

// Never re-enables Update; each caller sets it afterwards from the ticked count.
void TFrmUpdate::SetBusy(bool busy) {
    busy_ = busy;
    abort_->setVisible(busy);
    cancel_->setEnabled(!busy);
    files_->setEnabled(!busy);
    if (busy) update_->setEnabled(false);
}

void TFrmUpdate::RunCheck() {
    ShowProgress(0);
    current_->setText(Q(context_.CurrentVersion));
    files_->setRowCount(0);
    files_->setHorizontalHeaderLabels(
        {Q(bf_.Translate(Tr("File"))), Q(bf_.Translate(Tr("Size"))), Q(bf_.Translate(Tr("CRC")))});
    status_->setText(Q(bf_.Translate(Tr("Checking the update folder..."))));
    // Set directly rather than through SetBusy, so the Abort button stays hidden during the check;
    // closing the window still aborts the transport through reject.
    busy_ = true;
    check_ = CheckForUpdate(context_, transport_, [this](int percent) { ShowProgress(percent); });
    busy_ = false;
    status_->clear();
    // The bar is for the files; the definition's own transfer is done.
    ShowProgress(0);
    // Both early exits call QDialog::reject directly; busy_ is already false here, so the override
    // would close anyway.
    if (check_.Aborted()) {
        QDialog::reject();
        return;
    }
    if (check_.Failed()) {
        update_->setEnabled(false);
        ShowMessageBox(prompt_, CheckFailureText(check_, bf_), mtError, {mbOK});
        QDialog::reject();
        return;
    }
    latest_->setText(Q(check_.Definition.Version));
    FillList();
    // Refused rows are still listed, greyed, besides this warning.
    if (const std::string refused = RefusedRowsText(check_, bf_); !refused.empty())
        ShowMessageBox(prompt_, bf_.Translate("MSG_UPDATE_ROWS_REFUSED", {refused}), mtWarning, {mbOK});
    // With no ticked row the button stays off and the user is told the copy is up to date.
    update_->setEnabled(check_.TickedCount() > 0);
    if (check_.TickedCount() == 0)
        ShowMessageBox(prompt_, bf_.Translate(Tr("Your Velmora copy is already up to date.")), mtInformation, {mbOK});
}

// Table row i always matches Definition.Rows[i]; ItemChanged and the RowDone hook rely on that.
void TFrmUpdate::FillList() {
    const QSignalBlocker block(files_);
    const auto& rows = check_.Definition.Rows;
    files_->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TUpdateRow& row = rows[i];
        auto* name = new QTableWidgetItem(Q(row.Name));
        if (row.Refusal.empty()) {
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            name->setCheckState(row.Ticked ? Qt::Checked : Qt::Unchecked);
        } else {
            // Without ItemIsEnabled and ItemIsUserCheckable the row shows greyed with no check
            // box, and its tooltip gives the translated refusal.
            name->setFlags(Qt::ItemIsSelectable);
            name->setToolTip(Q(bf_.Translate(row.Refusal, {row.Name})));
        }
        files_->setItem(int(i), 0, name);
        files_->setItem(int(i), 1, new QTableWidgetItem(Q(row.Size)));
        files_->setItem(int(i), 2, new QTableWidgetItem(Q(row.Crc)));
    }
    files_->resizeColumnToContents(1);
    files_->resizeColumnToContents(2);
}

void TFrmUpdate::ItemChanged(QTableWidgetItem* item) {
    if (item->column() != 0) return;
    auto& rows = check_.Definition.Rows;
    const size_t row = size_t(item->row());
    // Ignores items beyond the definition and refused rows, so a refused row's Ticked is never
    // changed here.
    if (row >= rows.size() || !rows[row].Refusal.empty()) return;
    rows[row].Ticked = item->checkState() == Qt::Checked;
    // While busy the button stays off whatever is ticked.
    update_->setEnabled(!busy_ && check_.TickedCount() > 0);
}

void TFrmUpdate::BtnUpdateClick() {
    // Repeats the button's state for direct calls.
    if (busy_ || check_.TickedCount() == 0) return;
    // When the offered version is not greater than the current one, for example the same version
    // again, the user must confirm; any answer but Yes returns before anything is fetched.
    if (!VersionGreater(check_.Definition.Version, context_.CurrentVersion) &&
        ShowMessageBox(prompt_, bf_.Translate("MSG_DOWNGRADE", {check_.Definition.Version, context_.CurrentVersion}),
                       mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    SetBusy(true);
    TApplyHooks hooks;
    // Selects and scrolls to the row being fetched and restarts the bar for that file.
    hooks.RowStarted = [this](size_t row) {
        files_->selectRow(int(row));
        files_->scrollToItem(files_->item(int(row), 0));
        ShowProgress(0);
    };
    hooks.RowDone = [this](size_t row, const TRowResult& r) {
        // Only updated rows and the saved program file lose their check box; every other outcome
        // keeps its tick. Signals are blocked, so ItemChanged does not run for this.
        if (r.Outcome != roUpdated && r.Outcome != roProgramSaved) return;
        const QSignalBlocker block(files_);
        files_->item(int(row), 0)->setCheckState(Qt::Unchecked);
    };
    hooks.Progress = [this](int percent) { ShowProgress(percent); };
    result_ = ApplyUpdate(context_, check_.Definition, transport_, bf_, hooks);
    SetBusy(false);
    ShowProgress(0);
    files_->clearSelection();
    // After an abort the window stays open with the status text and the Update button following
    // the remaining ticks; otherwise accept closes it and the controller reads Result().
    if (result_->Aborted) {
        status_->setText(Q(bf_.Translate("MSG_UPDATE_ABORTED")));
        update_->setEnabled(check_.TickedCount() > 0);
        return;
    }
    accept();
}

void TFrmUpdate::BtnAbortClick() {
    // Only asks the transport to stop; the running ApplyUpdate then returns and BtnUpdateClick
    // handles the abort.
    transport_.Abort();
}

void TFrmUpdate::reject() {
    // Closing while files arrive stops the transfer first; the window closes
    // once the update has come back.
    if (busy_) {
        transport_.Abort();
        return;
    }
    QDialog::reject();
}

}  // namespace velmora
