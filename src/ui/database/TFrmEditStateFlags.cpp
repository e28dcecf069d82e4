/*
 * A check-list dialog with one row per state flag, where row i is flag i and is checked when bit i
 * of `flags` is set; Flags() packs the boxes back into a mask. A rename goes through
 * TFrmEditStateFlag and writes straight into options_.StateFlagNames. It then updates the row text
 * and calls onRenamed_. EditStateFlags builds the dialog, runs it through the hook or exec(), and
 * copies the mask out only on accept.
 */
#include "TFrmEditStateFlags.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "TFrmEditStateFlag.h"
#include "TranslateComponent.h"

namespace velmora {

TFrmEditStateFlags::TFrmEditStateFlags(TBabelfish2000& bf, TProgramOptions& options, uint32_t flags,
                                       const std::string& entryName, TFlagRenamedEvent onRenamed,
                                       QWidget* parent)
    : QDialog(parent), bf_(bf), options_(options), onRenamed_(std::move(onRenamed)) {
    setObjectName("FrmEditStateFlags");
    list_ = new QListWidget(this);
    list_->setObjectName("FlagList");
    // Names are not edited in place, only through the rename dialog.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(280, 360);

    auto* rename = new QAction("BF_Rename Document State", list_);
    rename->setObjectName("ActRenameFlag");
    rename->setShortcut(Qt::Key_F2);
    // F2 fires only while the list or one of its children has focus.
    rename->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(rename, &QAction::triggered, this, [this] {
        // Needs a selected current item; a current row that is not selected does nothing.
        if (list_->currentItem() != nullptr && list_->currentItem()->isSelected())
            RenameFlag(list_->currentRow());
    });
    list_->addAction(rename);
    // A right click shows the list's own actions, which here is the rename action.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("BF_OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("OK");
    ok->setDefault(true);
    buttons->addButton("BF_Cancel", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    TranslateComponent(bf_, this);

    // After translating: the names are the user's texts, even one that
    // begins with "BF_".
    setWindowTitle(QString::fromStdString(bf_.Translate(Tr("Document States")) + ": " + entryName));
    // Rows are added in flag order, so row index equals flag number, which Flags and RenameFlag
    // rely on.
    for (int flag = 0; flag < kStateFlagCount; ++flag) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(options_.StateFlagNames[static_cast<size_t>(flag)]), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // For example, flags 0x5 checks rows 0 and 2 and leaves the others unchecked.
        item->setCheckState(flags & (uint32_t(1) << flag) ? Qt::Checked : Qt::Unchecked);
    }
}

uint32_t TFrmEditStateFlags::Flags() const {
    uint32_t flags = 0;
    for (int flag = 0; flag < kStateFlagCount; ++flag)
        if (list_->item(flag)->checkState() == Qt::Checked) flags |= uint32_t(1) << flag;
    return flags;
}

bool TFrmEditStateFlags::RenameFlag(int row) {
    // Rejects rows outside the flags, including -1 for no current row.
    if (row < 0 || row >= kStateFlagCount) return false;
    // A reference into the options, so an accepted rename takes effect at once, even if this
    // dialog is later cancelled.
    std::string& name = options_.StateFlagNames[static_cast<size_t>(row)];
    TFrmEditStateFlag edit(bf_, row, name, this);
    if (edit.exec() != QDialog::Accepted) return false;
    name = edit.Identifier();
    list_->item(row)->setText(QString::fromStdString(name));
    // Runs after the options and the row text already hold the new name.
    if (onRenamed_) onRenamed_(row, name);
    return true;
}

bool EditStateFlags(TBabelfish2000& bf, TProgramOptions& options, uint32_t& flags,
                    const std::string& entryName, const TEditStateFlagsHooks& hooks, QWidget* parent) {
    TFrmEditStateFlags dialog(bf, options, flags, entryName, hooks.OnFlagRenamed, parent);
    // Run lets a caller drive the dialog in place of the modal exec().
    const int result = hooks.Run ? hooks.Run(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    // The mask is copied only on accept; on cancel `flags` is untouched, but renames made
    // meanwhile remain in the options.
    flags = dialog.Flags();
    return true;
}

}  // namespace velmora
