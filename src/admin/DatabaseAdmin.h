#pragma once
// The commands that act on whole databases and on sets of documents: new,
// open, close, save as, delete, photos from another database, deleting
// documents, clean-up, export with metadata files, the diagnostic listing and
// renaming an entry. They ask through the prompt seams and leave the views
// to the caller: after a command that returns true the window rebuilds what
// it shows.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EntrySelection.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "StateFlags.h"
#include "TBabelfish2000.h"

namespace velmora {

class TGeoDB;

struct TAdminContext {
    TGeoDB& Db;
    IPrompt& Prompt;
    ISelectPrompt& Select;
    TBabelfish2000& Bf;
    ISettingsStore& Store;
    std::string HomeDir;  // with a trailing separator
    // The working directory, where exports start.
    std::function<std::string()> WorkDir;
    // The flag names in force (the program options').
    TStateFlagNames* FlagNames = nullptr;
    // Progress in percent of long commands.
    std::function<void(int percent)> OnProgress;
    // The layout upgrade of databases below revision 2.
    std::function<void(TGeoDB&)> UpgradeLayout;
};

// The import filters a new database receives: (entry name, file) for every
// "importflt_*.vlmipf" of `homeDir`, in name order. The entry name is the text
// of the first "[nicename=...]" of the file, else the file name.
std::vector<std::pair<std::string, std::string>> ImportFilterFiles(const std::string& homeDir);

class TDatabaseAdmin {
public:
    explicit TDatabaseAdmin(TAdminContext context) : c_(std::move(context)) {}

    // Asks for a new database's name (never an existing one), creates it with
    // revision 2 and the import filters, and opens it. False when cancelled.
    bool NewDatabase();
    // Creates and opens `file` (cut at its first dot) without asking.
    void CreateDatabase(const std::string& file);
    // Asks for a database and opens it. False when cancelled.
    bool OpenDatabase();
    // Opens `file` as the open and reopen commands do: reopen list,
    // LastDBDir, layout upgrade, flag names from the database. A database
    // that no longer exists is reported (not created anew); false then.
    bool OpenFile(const std::string& file);
    void CloseDatabase();
    // Copies the seven files under a new name; the open database stays open.
    bool SaveAs();
    // Deletes the files of a database that is not open.
    bool DeleteDatabase();
    // Compaction and index rebuild with the report of what was saved.
    bool CleanUp();
    // The store's diagnostic listing into a chosen file.
    bool DiagnosticExport();
    // Gives entry `n` a new name; thumbnails refuse.
    bool RenameEntry(int n);

private:
    std::optional<std::string> AskNewDatabaseFile(const std::string& captionKey, const std::string& proposed,
                                                  const std::string& filter);
    void AddImportFilters();
    std::string Tr(std::string_view key, const std::vector<std::string>& params = {});

    TAdminContext c_;
};

}  // namespace velmora
