#pragma once
// The check-list dialog that sets the 32 state flags of one entry, and
// EditStateFlags, through which the commands use it. A flag can be renamed
// from here too (context menu "Rename Document State" or F2).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "ProgramSettings.h"
#include "TBabelfish2000.h"

class QListWidget;

namespace velmora {

// Runs after a flag got a new name here; the name is already in the program
// options. The caller makes it last (settings and the database's copy).
using TFlagRenamedEvent = std::function<void(int flag, const std::string& name)>;

class TFrmEditStateFlags : public QDialog {
    Q_OBJECT
public:
    // `bf` and `options` must outlive the dialog.
    TFrmEditStateFlags(TBabelfish2000& bf, TProgramOptions& options, uint32_t flags,
                       const std::string& entryName, TFlagRenamedEvent onRenamed = {},
                       QWidget* parent = nullptr);

    // Bit i set where box i is checked.
    uint32_t Flags() const;
    // Renames flag `row` through TFrmEditStateFlag; whether it was renamed.
    bool RenameFlag(int row);
    QListWidget* FlagList() const { return list_; }

private:
    TBabelfish2000& bf_;
    TProgramOptions& options_;
    TFlagRenamedEvent onRenamed_;
    QListWidget* list_;
};

struct TEditStateFlagsHooks {
    TFlagRenamedEvent OnFlagRenamed = {};
    // Runs the dialog and returns its result (QDialog::Accepted or not);
    // exec() when empty. Tests drive the dialog here.
    std::function<int(TFrmEditStateFlags&)> Run = {};
};

// The check-list dialog for one entry, titled "Document States: " + the
// entry name. OK: true and `flags` set from the boxes; otherwise false and
// `flags` unchanged.
bool EditStateFlags(TBabelfish2000& bf, TProgramOptions& options, uint32_t& flags,
                    const std::string& entryName, const TEditStateFlagsHooks& hooks = {},
                    QWidget* parent = nullptr);

}  // namespace velmora
