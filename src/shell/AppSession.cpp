/*
 * Runs the desktop program's start and exit without its window. The home directory is filled from
 * the support files before any window exists. Create then loads the active language, and Show
 * loads the settings, makes sure there is a working directory and reopens the last database. The
 * flags shown_, aborted_ and closed_ record how far the start got. CloseQuery and Close read them,
 * so settings are saved only after Show has loaded them, and Close runs its work only once.
 */
#include "AppSession.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "ShellFiles.h"
#include "WorkingDirectory.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Passed as the argument of translated messages that name the program.
constexpr const char* kAppTitle = "Velmora";
// One literal each: the language-file check reads them as keys.
// clang-format off
constexpr const char* kLanguageUndefined = Tr("The working language of Velmora is currently undefined. Please select a language in the dialog which is displayed after you click OK.");
constexpr const char* kLanguageMissing = Tr("Cannot start Velmora because the file \"velmora.itl\" is missing. Please copy this file to the Velmora home directory, or re-install Velmora");
// clang-format on

}  // namespace

// The installed layout wins over the build tree. For example, programDir "/opt/velmora/bin" is
// tried as "/opt/velmora/bin/../share/velmora/", and the joined path is returned as is, with a
// trailing separator.
std::string SupportFilesSource(const std::string& programDir, const std::string& buildDataDir) {
    if (!programDir.empty()) {
        const std::string installed = WithTrailingSeparator(programDir) + "../share/velmora";
        if (DirectoryExists(installed)) return WithTrailingSeparator(installed);
    }
    if (!buildDataDir.empty() && DirectoryExists(buildDataDir)) return WithTrailingSeparator(buildDataDir);
    return {};
}

int FillHomeDirectory(const std::string& homeDir, const std::string& sourceDir) {
    int copied = 0;
    std::error_code ec;
    const fs::path source(sourceDir);
    const fs::path home(homeDir);
    // Errors go to ec instead of throwing, and any iteration error ends the loop. A source folder
    // that can't be opened therefore copies nothing and returns 0.
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        // Keeps the sub-folder layout: source "maps/a.xml" lands at home "maps/a.xml".
        const fs::path target = home / it->path().lexically_relative(source);
        // symlink_status does not follow links, so a link at the target, even a dangling one,
        // counts as the user's file and is left alone.
        if (fs::exists(fs::symlink_status(target, fileEc))) continue;
        // A failure here is ignored; the copy below then fails and that file is skipped.
        fs::create_directories(target.parent_path(), fileEc);
        // skip_existing: a file that appeared meanwhile is still the user's.
        if (fs::copy_file(it->path(), target, fs::copy_options::skip_existing, fileEc) && !fileEc) ++copied;
    }
    return copied;
}

void PrepareHomeDirectory(ISettingsStore& store, const std::string& homeDir, const std::string& sourceDir) {
    // The copy count is not used; HomeDir is written even when nothing was copied.
    if (!sourceDir.empty()) FillHomeDirectory(homeDir, sourceDir);
    store.Write("HomeDir", homeDir);
}

TAppSession::TAppSession(ISettingsStore& store, IPrompt& prompt, TBabelfish2000& bf, TGeoDB& db,
                         std::string homeDir)
    : store_(store), prompt_(prompt), bf_(bf), db_(db), homeDir_(WithTrailingSeparator(std::move(homeDir))) {}

// Returns false when the user cancels the language dialog, and also when any read or selection
// step throws.
bool TAppSession::LoadActiveLanguage() {
    const std::string active = homeDir_ + kActiveLanguageFile;
    try {
        if (!FileExists(active)) {
            ShowMessageBox(prompt_, bf_.Translate(kLanguageUndefined), mtInformation, {mbOK});
            // Loads the chosen language as the language command does.
            return SelectLanguage(bf_, homeDir_, prompt_);
        }
        LoadLanguageFile(bf_, active);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TAppSession::Create() {
    // The fatal message is translated with whatever translations bf_ holds after the failed load.
    if (!LoadActiveLanguage()) {
        ShowMessageBox(prompt_, bf_.Translate(kLanguageMissing), mtError, {mbOK});
        return false;
    }
    // The state flag names are set after the language is loaded so they come out in that language;
    // the lambda keeps this, so bf_ must outlive the options' use of it.
    SetDefaultStateFlagNames(options_, [this](std::string_view s) { return bf_.Translate(s); });
    return true;
}

bool TAppSession::Show() {
    // shown_ is set before the settings load, and a missing working directory marks the start
    // aborted below. CloseQuery and Close then skip their work.
    shown_ = true;
    LoadProgramSettings(store_, options_);

    TShellSettings settings(store_, homeDir_);
    std::string dir = settings.WorkDir();
    if (dir.empty() || !DirectoryExists(dir)) {
        // aborted_ is set before the dialogs, so every early return below leaves the start marked
        // aborted. It is cleared only once the chosen folder exists and is stored.
        aborted_ = true;
        TFolderRequest request;
        request.Title = bf_.Translate("MSG_ENTER_WORKING_DIRECTORY", {kAppTitle});
        request.StartDir = homeDir_ + "workdir";
        const std::optional<std::string> chosen = prompt_.AskFolder(request);
        // Cancelling returns without a message; an empty choice gets the undefined-directory
        // error.
        if (!chosen) return false;
        if (chosen->empty()) {
            ShowMessageBox(prompt_, bf_.Translate("MSG_UNDEFINED_WORKING_DIR"), mtError, {mbOK});
            return false;
        }
        dir = WithTrailingSeparator(*chosen);
        if (!MakeWorkingDirectory(dir)) return false;
        settings.SetWorkDir(dir);
        aborted_ = false;
    }
    // A stored WorkDir may lack the separator, so it is added again here.
    workDir_ = WithTrailingSeparator(dir);

    OpenLastDatabase();
    return true;
}

bool TAppSession::MakeWorkingDirectory(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Success needs both no error from create_directories and the folder being present afterwards.
    // An existing folder passes.
    if (!ec && DirectoryExists(dir)) return true;
    ShowMessageBox(prompt_, bf_.Translate("MSG_CANNOT_CREATE_WORKING_DIR", {dir, ec.message()}), mtError,
                   {mbOK});
    return false;
}

bool TAppSession::ChangeWorkingDirectory() {
    TFolderRequest request;
    request.Title = bf_.Translate(Tr("Select Working Directory"));
    request.StartDir = workDir_;
    const std::optional<std::string> chosen = prompt_.AskFolder(request);
    // Cancel and an empty choice both leave the working directory unchanged, with no message.
    if (!chosen || chosen->empty()) return false;
    const std::string dir = WithTrailingSeparator(*chosen);
    if (!MakeWorkingDirectory(dir)) return false;
    workDir_ = dir;
    TShellSettings(store_, homeDir_).SetWorkDir(dir);
    ShowMessageBox(prompt_, bf_.Translate("MSG_NEW_WORKDIR_OK", {dir}), mtInformation, {mbOK});
    return true;
}

void TAppSession::OpenLastDatabase() {
    const std::string base = TShellSettings(store_, homeDir_).LastDB();
    // A database that moved away is forgotten silently; LastDB is rewritten
    // at exit.
    if (base.empty() || !FileExists(base + ".kvlgds")) return;
    try {
        db_.SetDBName(base);
        if (AfterLastDatabaseOpened) AfterLastDatabaseOpened();
    } catch (const std::exception& e) {
        ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
    }
}

bool TAppSession::CloseQuery(std::optional<int> left, std::optional<int> top) {
    // An aborted or never-shown start closes without asking. Otherwise only a Yes answer lets the
    // program close.
    if (aborted_ || !shown_) return true;
    return ShowMessageBox(prompt_, bf_.Translate("MSG_QUIT_PROGRAM", {kAppTitle}), mtConfirmation,
                          {mbYes, mbNo}, left, top) == mrYes;
}

void TAppSession::Close() {
    // Without a finished start the stored settings were never loaded: writing
    // them now would replace the user's with presets.
    if (closed_ || aborted_ || !shown_) return;
    // closed_ is set before any work, so a second call does nothing even if this one fails
    // part-way.
    closed_ = true;
    try {
        // With no open database an empty LastDB is stored, and the next start then opens nothing.
        TShellSettings(store_, homeDir_).SetLastDB(db_.IsOpen() ? db_.DBName() : std::string());
        SaveProgramSettings(store_, options_);
    } catch (const std::exception& e) {
        // The message box has its own guard so a failure while reporting does not escape from
        // Close.
        try {
            ShowMessageBox(prompt_, e.what(), mtError, {mbOK});
        } catch (const std::exception&) {
        }
    }
    try {
        // The empty name closes the database; this runs even when saving the settings failed.
        db_.SetDBName(std::string());
    } catch (const std::exception&) {
        // Every change was written when it was made; nothing is lost here.
    }
    CleanWorkingDirectory(workDir_);
}

void TAppSession::SwitchMode() {
    // Saved at once, so the new mode is kept even if Close never saves.
    options_.ExpertMode = !options_.ExpertMode;
    SaveProgramSettings(store_, options_);
}

const char* TAppSession::SwitchModeCaption() const {
    // Returns an untranslated key; the caller translates it.
    return options_.ExpertMode ? Tr("Switch to Beginner's Mode") : Tr("Switch to Expert Mode");
}

}  // namespace velmora
