#pragma once
// The commands that act on whole databases and on sets of documents: new,
// open, close, save as, delete, photos from another database, deleting
// documents, clean-up, export with metadata files, the diagnostic listing and
// renaming an entry. They ask through the prompt seams and leave the views
// to the caller: after a command that returns true the window rebuilds what
// it shows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DocumentDeletion.h"
#include "EntrySelection.h"
#include "PhotoPositionExport.h"
#include "StoredMaps.h"
#include "Prompt.h"
#include "SettingsStore.h"
#include "StateFlags.h"
#include "TBabelfish2000.h"

namespace velmora {

class TGeoDB;

// The filter of the dialogs that pick another database; it names the files
// as older versions did.
inline constexpr const char* kOtherDatabaseFilter = "Trevanto Databases|*.kvlgds";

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
    // The program version ("0.1.0") for the metadata files.
    std::string Version;
    // Progress in percent of long commands.
    std::function<void(int percent)> OnProgress;
};

// The import filters a new database receives: (entry name, file) for every
// "importflt_*.vlmipf" of `homeDir`, in name order, named by
// ImportFilterEntryName.
std::vector<std::pair<std::string, std::string>> ImportFilterFiles(const std::string& homeDir);
// Stores those import filters in `db`, dated `now`.
void AddImportFilters(TGeoDB& db, const std::string& homeDir, double now);

// What compacting a database did: the data file's size before and after.
struct TCompactResult {
    uint64_t SizeBefore = 0;
    uint64_t SizeAfter = 0;
};
// Compacts the data file and rebuilds the indexes; progress 0 and 100.
TCompactResult CompactDatabase(TGeoDB& db, const std::function<void(int percent)>& onProgress = {});

// Copies the seven files of the database `fromBase` (a base name without
// extension) to `toBase`, replacing files of that name.
void CopyDatabaseFiles(const std::string& fromBase, const std::string& toBase);

// Copies the photo entries `entries` of `other` into `db`: name, flags, date,
// position and header, not their thumbnails or originals. Reports each copy
// (done, total); returns the number copied.
int CopyPhotosFromOtherDb(TGeoDB& db, TGeoDB& other, const std::vector<int>& entries,
                          const std::function<void(int done, int total)>& onCopied = {});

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

    // Copies photos chosen in another database (name, flags, date, position
    // and header; not their thumbnails or originals). Returns the number
    // copied.
    int PhotosFromOtherDatabase();
    // Copies maps chosen in another database with their images; problems
    // and the number copied are reported. The window shows LastCalEntry.
    TMapCopyResult MapsFromOtherDatabase();
    // Copies landmark sets (position data) chosen in another database and
    // reports it. Returns the new entry numbers.
    std::vector<int> LandmarksFromOtherDatabase();
    // Deletes documents chosen in the selector (kinds 1, 2, 3, 4, 5, 8, 9)
    // with the cascade rules, after asking once with the number and kinds
    // that will go. Returns the number deleted, cascade included.
    int DeleteDocuments();
    // Deletes these entries (rows of the database view) the same way, asking
    // also before a map image goes. Returns the number deleted.
    int DeleteEntries(const std::vector<int>& entries,
                      std::function<void(const std::string&)> releaseMapImage = {});
    // Writes documents chosen in the selector and their metadata files into a
    // chosen folder. After the folder, `askPositions` (given the choice of
    // last time, kept in the settings as ExportPositions) picks whether each
    // photo's position goes into its file's EXIF GPS tags or an XMP sidecar;
    // nullopt cancels before anything is written. Without it no positions
    // are written. Returns the number of documents written.
    using TAskPositionExport = std::function<std::optional<TPositionExport>(TPositionExport last)>;
    int ExportDocuments(const TAskPositionExport& askPositions = {});
    // Writes entry `n` and its metadata file into `folder` (with a trailing
    // separator); false when its payload can't be retrieved.
    bool ExportEntry(int n, const std::string& folder);

    // True after a command that added, deleted or changed photos (the
    // thumbnails must be brought up to date); reset by the caller.
    bool PhotosChanged = false;

private:
    std::optional<std::string> AskNewDatabaseFile(const std::string& captionKey, const std::string& proposed,
                                                  const std::string& filter);
    // Asks for another database (starting at LastExtDBDir, which follows the
    // choice) and opens it into `other`; false when cancelled or missing.
    bool OpenOtherDatabase(TGeoDB& other);
    std::string Tr(std::string_view key, const std::vector<std::string>& params = {});
    int ConfirmAndDelete(const std::vector<int32_t>& itemIds, TDeleteOptions options);
    std::string FlagTextOf(uint32_t flags) const;
    void ReportProgress(int done, int total);

    TAdminContext c_;
};

}  // namespace velmora
