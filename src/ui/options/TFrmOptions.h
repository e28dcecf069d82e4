#pragma once
// The options dialog: general and photo options, map options, external
// programs and the state flag names. It edits a TOptionsForm (OptionsForm.h)
// and writes it into the program options only when OK is pressed.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "OptionsForm.h"
#include "Prompt.h"
#include "TBabelfish2000.h"
#include "TFrmEditStateFlag.h"
#include "ViewSettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTabWidget;

namespace velmora {

inline constexpr const char* kOptionsHelpTopic = "_prog_options.htm";

struct TOptionsHooks {
    // Runs after OK has written the values into the program options.
    std::function<void()> OnAccepted = {};
    // Receives the help topic when Help is pressed; Help is disabled without.
    std::function<void(const std::string&)> OnHelp = {};
    // The map page's display controls act on these at once and then call
    // OnMapDisplayChanged, OK or not; without them the controls are absent.
    TMapDisplaySettings* MapDisplay = nullptr;
    std::function<void()> OnMapDisplayChanged = {};
};

class TFrmOptions : public QDialog {
    Q_OBJECT
public:
    // `bf`, `prompt`, `options` and the hooks' display settings must outlive
    // the dialog.
    TFrmOptions(TBabelfish2000& bf, IPrompt& prompt, TProgramOptions& options, TOptionsHooks hooks = {},
                QWidget* parent = nullptr);

    // What the widgets hold now.
    TOptionsForm Form() const;

    // Renames the flag of `row` through TFrmEditStateFlag (what a double
    // click does); whether the name was changed.
    bool EditFlagName(int row);
    void ResetFlagNames();
    void ReloadFlagNames();

    QTabWidget* Pages() const { return pages_; }
    QTableWidget* FlagTable() const { return flags_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowForm(const TOptionsForm& form);
    void ShowFlagNames();
    void BrowseProgram(QLineEdit* edit, const char* title);
    void BrowseFolder();
    void Accept();

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    TProgramOptions& options_;
    TOptionsHooks hooks_;
    // Values not shown by a widget alone: the flag names (kept apart from the
    // table so that translating the window never touches them) and a
    // thumbnail marking the list doesn't offer.
    TOptionsForm form_;

    QTabWidget* pages_;
    QCheckBox* photoHint_;
    QComboBox* markThumbnails_;
    QLineEdit* defAuthor_;
    QComboBox* mapCacheLimit_;
    QCheckBox* panAfterZoom_;
    QLineEdit* blueMarbleDir_;
    QLineEdit* webMapAddress_;
    QLineEdit *mapService_, *mapLayer_, *mapRepository_;
    QLineEdit* imgEditor_;
    QLineEdit* imgEdParams_;
    QLineEdit* txtEditor_;
    QLineEdit* txtEdParams_;
    QTableWidget* flags_;
    QComboBox* flagDisplayMode_;
};

}  // namespace velmora
