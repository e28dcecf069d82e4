#pragma once
// The editor of script import filters: a plain text editor for a new data
// import script, with the template file of the home directory at hand. OK
// saves the text as an import filter entry through the entry name dialog
// and closes the editor; when no name is given the text stays for more work.
#include <QDialog>
#include <functional>
#include <string>

#include "EntrySelection.h"
#include "Prompt.h"
#include "TBabelfish2000.h"

class QPlainTextEdit;

namespace velmora {

class TGeoDB;

inline constexpr const char* kImportScriptHelpTopic = "importdata_script.htm";
// The template offered first, in the home directory.
inline constexpr const char* kImportScriptTemplate = "importscript_template.txt";

struct TImportScriptHooks {
    std::function<void()> OnSaved = {};
    std::function<void(const std::string& topic)> OnHelp = {};
    // The current time as a day count (tests fix it); empty: the clock.
    std::function<double()> Now = {};
};

class TFrmImportScript : public QDialog {
    Q_OBJECT
public:
    // Everything must outlive the dialog. `homeDir` has a trailing separator.
    TFrmImportScript(TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select, TGeoDB& db,
                     std::string homeDir, TImportScriptHooks hooks = {}, QWidget* parent = nullptr);

    std::string Script() const;
    void SetScript(const std::string& text);
    // Asks for a template file and loads it into the editor (asking first
    // when the editor holds text); false when nothing was loaded.
    bool SBTemplateClick();
    // Saves the script as a filter entry; false when nothing was saved.
    bool SaveScript();
    // OK: saves, and closes when saved.
    void accept() override;
    QPlainTextEdit* Editor() const { return editor_; }

private:
    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    TGeoDB& db_;
    std::string homeDir_;
    TImportScriptHooks hooks_;
    QPlainTextEdit* editor_;
};

}  // namespace velmora
