#pragma once
// The life cycle of the desktop program without its window: preparing the
// home directory, the language at window creation, settings, working
// directory and last database at the first showing, and the exit. The main
// window calls these steps; tests run them with a scripted prompt.
#include <functional>
#include <optional>
#include <string>

#include "ProgramSettings.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "TBabelfish2000.h"

namespace velmora {

class TGeoDB;

// The folder the home directory is filled from: the installed share/velmora
// beside `programDir`'s parent, else `buildDataDir` (the repository's data/
// in a build tree). Empty when neither exists.
std::string SupportFilesSource(const std::string& programDir, const std::string& buildDataDir);

// Copies every file of `sourceDir` (with its sub-folders) that is missing in
// `homeDir`; the user's files are never replaced. Files that can't be copied
// are skipped: their users report them missing. Returns the number copied.
int FillHomeDirectory(const std::string& homeDir, const std::string& sourceDir);

// Process start, before any window: fills the home directory from
// `sourceDir` (when not empty) and writes HomeDir.
void PrepareHomeDirectory(ISettingsStore& store, const std::string& homeDir, const std::string& sourceDir);

class TAppSession {
public:
    // Everything must outlive the session. `homeDir` has a trailing separator.
    TAppSession(ISettingsStore& store, IPrompt& prompt, TBabelfish2000& bf, TGeoDB& db, std::string homeDir);

    // Window creation: the active language file (asked for when missing) and
    // the default state flag names. False when no language file can be read:
    // the fatal message has been shown and the program must end.
    bool Create();

    // First showing: program settings, working directory, last database.
    // False when no working directory was given: the window closes without
    // the exit question.
    bool Show();

    // The exit question; true when the program may close. Asks nothing when
    // the start was aborted.
    bool CloseQuery(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt);
    // Remembers the open database, saves the program options, closes the
    // database and empties the working directory. Never throws.
    void Close();

    // The change-working-directory command: asks for a folder starting at the
    // current one; the chosen folder (created when missing) becomes the
    // working directory and WorkDir. Files in the old one stay there. False
    // when cancelled or the folder can't be made.
    bool ChangeWorkingDirectory();

    // The mode command: toggles expert mode and saves the program options.
    void SwitchMode();
    // The caption of the mode command in the current mode (an English key).
    const char* SwitchModeCaption() const;

    // Runs after the first showing opened the last database (the window
    // upgrades an old layout there).
    std::function<void()> AfterLastDatabaseOpened;

    TProgramOptions& Options() { return options_; }
    const std::string& WorkDir() const { return workDir_; }
    bool ExpertMode() const { return options_.ExpertMode; }
    bool StartAborted() const { return aborted_; }

private:
    bool LoadActiveLanguage();
    // Creates `dir` with its parents; false (and the message shown) on failure.
    bool MakeWorkingDirectory(const std::string& dir);
    void OpenLastDatabase();

    ISettingsStore& store_;
    IPrompt& prompt_;
    TBabelfish2000& bf_;
    TGeoDB& db_;
    std::string homeDir_;
    TProgramOptions options_;
    std::string workDir_;
    bool shown_ = false;
    bool aborted_ = false;
    bool closed_ = false;
};

}  // namespace velmora
