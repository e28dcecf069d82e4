/*
 * Carries out TDatabaseAdmin's whole-database commands (create, open, close, copy, delete,
 * compact, list and rename an entry), asking the user through c_.Prompt and reporting through
 * translated message boxes. A database is known by its base name from GeoDBBaseName and consists
 * of the files in kDatabaseFiles, but only the ".kvlgds" file decides whether one exists. New
 * databases get revision 2 and every matching import filter from the home directory as blobs,
 * while opening upgrades older revisions and reloads flag names. Both creating and opening push
 * the file onto the reopen list.
 */
#include "DatabaseAdmin.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "LayoutUpgrade.h"
#include "OleDate.h"
#include "ProgramSettings.h"
#include "ReopenList.h"
#include "ShellFiles.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseFilter = "Velmora Databases|*.kvlgds";
// The extensions that make up one database; SaveAs copies and DeleteDatabase removes exactly
// these.
constexpr const char* kDatabaseFiles[] = {".kvlgds", ".kvlgdd", ".kvlgi0", ".kvlgi1",
                                          ".kvlgi2", ".kvlgi3", ".kvlgi4"};
// Entry tags: import filter blobs are stored with 5, and RenameEntry refuses blobs tagged 6.
constexpr int32_t kImportFilterKind = 5;
constexpr int32_t kThumbnailKind = 6;

// Dates the import filters as a local OLE date; duration_cast truncates to whole seconds.
double Now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return UnixToOleLocal(seconds.count());
}

// Each byte is cast to unsigned char so bytes above 127 reach tolower as non-negative values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Matching ignores case, so "ImportFlt_x.VLMIPF" passes; the strict length test needs at least one
// byte between prefix and suffix, so the 17-byte "importflt_.vlmipf" is refused.
bool MatchesFilterName(const std::string& name) {
    constexpr std::string_view prefix = "importflt_", suffix = ".vlmipf";
    return name.size() > prefix.size() + suffix.size() && Lower(name).starts_with(prefix) &&
           Lower(name).ends_with(suffix);
}

}  // namespace

// Lists only the top level of homeDir; a directory that can't be opened gives an empty list
// instead of an exception. Sorting by full path gives name order, since all paths share the
// directory.
std::vector<std::pair<std::string, std::string>> ImportFilterFiles(const std::string& homeDir) {
    std::vector<std::pair<std::string, std::string>> filters;
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(homeDir, ec)) {
        const std::string name = item.path().filename().string();
        if (!item.is_regular_file(ec) || !MatchesFilterName(name)) continue;
        // The entry name comes from both the file name and the file's content, so each file is
        // read here and read again when stored.
        filters.emplace_back(ImportFilterEntryName(name, ReadWholeFile(item.path().string())), item.path().string());
    }
    std::sort(filters.begin(), filters.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return filters;
}

std::string TDatabaseAdmin::Tr(std::string_view key, const std::vector<std::string>& params) {
    return c_.Bf.Translate(key, params);
}

std::optional<std::string> TDatabaseAdmin::AskNewDatabaseFile(const std::string& captionKey,
                                                              const std::string& proposed,
                                                              const std::string& filter) {
    // Repeats until a name without an existing ".kvlgds" is chosen, the dialog is cancelled, or
    // the overwrite warning is cancelled; OK on that warning asks again.
    for (;;) {
        TFileRequest request;
        request.Title = Tr(captionKey);
        request.StartDir = TShellSettings(c_.Store, c_.HomeDir).LastDBDir();
        request.FileName = proposed;
        request.Filter = filter;
        const std::optional<std::string> chosen = c_.Prompt.AskSaveFile(request);
        // An empty choice counts as a cancel.
        if (!chosen || chosen->empty()) return std::nullopt;
        // The extension is always the entry file's: the name is cut at its
        // first dot.
        const std::string base = GeoDBBaseName(*chosen);
        if (!FileExists(base + ".kvlgds")) return base;
        if (ShowMessageBox(c_.Prompt, Tr("MSG_DB_ALREADY_EXISTS", {base + ".kvlgds"}), mtWarning,
                           {mbOK, mbCancel}) != mrOk)
            return std::nullopt;
    }
}

bool TDatabaseAdmin::NewDatabase() {
    const std::optional<std::string> base =
        AskNewDatabaseFile("MSG_NAME_NEWDB", "new_velmora_database.kvlgds", kDatabaseFilter);
    if (!base) return false;
    CreateDatabase(*base);
    return true;
}

// The name, revision and description are set before the filters are added, so the filters land in
// the new database; revision 2 also keeps OpenFile from upgrading it later.
void TDatabaseAdmin::CreateDatabase(const std::string& file) {
    const std::string base = GeoDBBaseName(file);
    c_.Db.SetDBName(base);
    c_.Db.SetRevision(2);
    c_.Db.SetDescription("");
    PushReopenList(c_.Store, base + ".kvlgds");
    AddImportFilters(c_.Db, c_.HomeDir, Now());
}

// All filters get the same date, and each header records the file it came from.
void AddImportFilters(TGeoDB& db, const std::string& homeDir, double now) {
    for (const auto& [name, file] : ImportFilterFiles(homeDir)) {
        const std::string bytes = ReadWholeFile(file);
        TMemoryStream stream;
        stream.Data.assign(bytes.begin(), bytes.end());
        TBlobHeader header;
        header.SetSourcePath(file);
        TEntryFields fields;
        fields.Tag = kImportFilterKind;
        fields.DateTime = now;
        db.AddBlobFromStream(name, stream, fields, header);
    }
}

bool TDatabaseAdmin::OpenDatabase() {
    TFileRequest request;
    request.Title = Tr("MSG_SELECT_DB", {"Velmora"});
    request.StartDir = TShellSettings(c_.Store, c_.HomeDir).LastDBDir();
    request.FileName = "*.kvlgds";
    request.Filter = kDatabaseFilter;
    const std::optional<std::string> file = c_.Prompt.AskOpenFile(request);
    if (!file) return false;
    return OpenFile(*file);
}

bool TDatabaseAdmin::OpenFile(const std::string& file) {
    const std::string base = GeoDBBaseName(file);
    // A database that went away is not created anew as an empty one.
    if (!FileExists(base + ".kvlgds")) {
        ShowMessageBox(c_.Prompt, Tr("MSG_DB_NOT_FOUND", {file}), mtError, {mbOK});
        return false;
    }
    // The reopen list gets the file as chosen, not its base name.
    PushReopenList(c_.Store, file);
    TShellSettings(c_.Store, c_.HomeDir).SetLastDBDir(fs::path(file).parent_path().string());
    c_.Db.SetDBName(base);
    // The upgrade runs after SetDBName so it acts on the database just opened, and only for
    // revisions below 2.
    if (c_.Db.Revision() < 2) UpgradeLayout(c_.Db);
    // Flag names are loaded only when the context supplies a place for them.
    if (c_.FlagNames != nullptr) LoadFlagNamesFromDatabase(c_.Db, *c_.FlagNames);
    return true;
}

void TDatabaseAdmin::CloseDatabase() {
    // An empty name closes the current database.
    c_.Db.SetDBName("");
}

bool TDatabaseAdmin::SaveAs() {
    if (!c_.Db.IsOpen()) return false;
    const std::optional<std::string> base =
        AskNewDatabaseFile("MSG_DB_NEWNAME", "new_trevanto_database.kvlgds", kOtherDatabaseFilter);
    if (!base) return false;
    // The copy is made from the open database's files, and the open database stays the current
    // one.
    CopyDatabaseFiles(c_.Db.DBName(), *base);
    return true;
}

// Without an error_code, a missing source file throws fs::filesystem_error, and the files copied
// before it stay in place.
void CopyDatabaseFiles(const std::string& fromBase, const std::string& toBase) {
    for (const char* ext : kDatabaseFiles)
        fs::copy_file(fromBase + ext, toBase + ext, fs::copy_options::overwrite_existing);
}

bool TDatabaseAdmin::DeleteDatabase() {
    TFileRequest request;
    request.Title = Tr("MSG_SELECT_DB", {"Velmora"});
    request.StartDir = TShellSettings(c_.Store, c_.HomeDir).LastDBDir();
    request.FileName = "*.kvlgds";
    request.Filter = kOtherDatabaseFilter;
    const std::optional<std::string> file = c_.Prompt.AskOpenFile(request);
    if (!file) return false;
    const std::string base = GeoDBBaseName(*file);
    // The names are compared ignoring case, so the open database is refused even under a name that
    // differs only in letter case.
    if (c_.Db.IsOpen() && Lower(base) == Lower(c_.Db.DBName())) {
        ShowMessageBox(c_.Prompt, Tr("MSG_CANNOT_DELETE_OPENDB", {base}), mtError, {mbOK});
        return false;
    }
    if (ShowMessageBox(c_.Prompt, Tr("MSG_CONFIRM_DELETE", {base}), mtConfirmation, {mbYes, mbCancel}) != mrYes)
        return false;
    for (const char* ext : kDatabaseFiles) {
        std::error_code ec;
        fs::remove(base + ext, ec);  // a file that can't go stays, silently
    }
    ShowMessageBox(c_.Prompt, Tr("MSG_DBDELETED", {base}), mtInformation, {mbOK});
    return true;
}

// Progress is reported only at 0 and 100, around the compaction and the index rebuild.
TCompactResult CompactDatabase(TGeoDB& db, const std::function<void(int percent)>& onProgress) {
    TCompactResult result;
    result.SizeBefore = db.DataFileSize();
    if (onProgress) onProgress(0);
    db.CompactData();
    db.RebuildIndexes();
    if (onProgress) onProgress(100);
    result.SizeAfter = db.DataFileSize();
    return result;
}

bool TDatabaseAdmin::CleanUp() {
    if (!c_.Db.IsOpen()) return false;
    if (ShowMessageBox(c_.Prompt, Tr("MSG_CLEANUP_DOIT"), mtConfirmation, {mbYes, mbCancel}) != mrYes)
        return false;
    const TCompactResult sizes = CompactDatabase(c_.Db, c_.OnProgress);
    const uint64_t before = sizes.SizeBefore;
    const uint64_t after = sizes.SizeAfter;
    // Saved space is clamped to 0 when the file grew. Example: 10485760 bytes before and 7864320
    // after give 2621440 saved, shown as "2.500" MB and "25" percent.
    const double saved = before > after ? static_cast<double>(before - after) : 0.0;
    char megabytes[32], percent[32];
    std::snprintf(megabytes, sizeof megabytes, "%.3f", saved / 1024.0 / 1024.0);
    // A zero size before avoids the division and shows "0" percent.
    std::snprintf(percent, sizeof percent, "%.0f", before > 0 ? saved * 100.0 / static_cast<double>(before) : 0.0);
    ShowMessageBox(c_.Prompt, Tr("MSG_CLEANUP_DONE", {megabytes, percent}), mtInformation, {mbOK});
    return true;
}

bool TDatabaseAdmin::DiagnosticExport() {
    if (!c_.Db.IsOpen()) return false;
    TFileRequest request;
    // The caption passes through the namespace-level Tr and then through the member Tr, which
    // looks the result up as a key.
    request.Title = Tr(::velmora::Tr("Export Database Listing"));
    // The proposed file is the database's base name plus ".txt".
    request.FileName = fs::path(c_.Db.DBName()).filename().string() + ".txt";
    request.Filter = Tr(::velmora::Tr("Text files")) + "|*.txt";
    const std::optional<std::string> file = c_.Prompt.AskSaveFile(request);
    if (!file) return false;
    c_.Db.DumpToText(*file);
    return true;
}

bool TDatabaseAdmin::RenameEntry(int n) {
    // Entry numbers are 1-based, so valid values run from 1 to NumEntries.
    if (!c_.Db.IsOpen() || n < 1 || n > c_.Db.NumEntries()) return false;
    TGeoDBEntry entry = c_.Db.GetEntry(n);
    // Only blobs tagged as thumbnails are refused; every other entry can be renamed.
    if (entry.ItemType == itBLOB && entry.Tag == kThumbnailKind) {
        ShowMessageBox(c_.Prompt, Tr("MSG_MUSTNOT_REN_THUMBNAIL"), mtWarning, {mbOK});
        return false;
    }
    TTextRequest request;
    request.Title = Tr(::velmora::Tr("Please enter new name"));
    request.Initial = entry.Name;
    const std::optional<std::string> name = c_.Prompt.AskText(request);
    if (!name) return false;
    // The name is taken as typed, even when empty, and the whole record is written back.
    entry.Name = *name;
    c_.Db.UpdateEntryRecord(n, entry);
    return true;
}

}  // namespace velmora
