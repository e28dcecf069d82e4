#pragma once
// The arguments that name databases, entries, folders and output files, as
// every command group of velmora-cli reads them. Each check raises ECliUsage
// (a malformed argument) or ECliFailure (a well-formed one naming something
// missing) before anything is written.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TGeoDB;
struct TLayoutUpgradeResult;

// `s` in double quotes, for messages.
std::string Quoted(const std::string& s);

// Every file that belongs to a database, including the leftovers of an
// interrupted compaction: opening a database renames or deletes those, so an
// output written under such a name would replace the entry file later.
inline constexpr const char* kDatabaseSuffixes[] = {".kvlgds",      ".kvlgdd",     ".kvlgi0", ".kvlgi1",
                                                    ".kvlgi2",      ".kvlgi3",     ".kvlgi4", ".kvlgds_$aux",
                                                    ".kvlgdd_$aux", ".kvlgds_$new"};

// A database as named on the command line. The store keeps the folder and
// cuts the file name at its first dot; the files share that base.
struct TDbName {
    std::string Arg;
    std::string Base;
    std::string EntryFile() const { return Base + ".kvlgds"; }
};

TDbName ParseDbName(const std::string& arg);
// Only the commands that create databases may open a missing one: the store
// would create it.
void RequireExisting(const TDbName& db);
// Opens the database; one below the current document layout is upgraded,
// as the desktop program does, and CliNotice says what went.
void OpenExisting(const TDbName& db, TGeoDB& geo);
// Opens OTHERDB, the database entries are copied from, without upgrading
// its layout: ECliUsage when it is `db` itself.
void OpenOtherDatabase(const TDbName& db, const std::string& otherArg, TGeoDB& other);
// The line that says what an upgrade did.
std::string UpgradeReport(const TDbName& db, const TLayoutUpgradeResult& r);

// A whole decimal number that fits: no blanks, no sign but "-".
bool ParseInt32(const std::string& text, int32_t& value);
// A finite decimal number, "." as decimal point whatever the locale.
bool ParseDouble(const std::string& text, double& value);

// NAME (exact, ignoring the case of A-Z) or #ITEMID.
struct TEntrySelector {
    bool ById = false;
    int32_t ItemId = 0;
    std::string Name;

    // "with ItemId 12" or "named \"x.jpg\"".
    std::string Text() const;
};

TEntrySelector ParseSelector(const std::string& arg);
// The entry number; ECliFailure when there is no such entry.
int FindSelected(TGeoDB& db, const TEntrySelector& sel);

// Closes `db` and prints the stored entry `n` (read before closing) as
// "entry:", "ItemId:", "name:" and "size:" lines.
void CloseAndPrintStored(TGeoDB& db, int n, std::ostream& out);

// `value` through a printf format of one double ("%.2f"); results are
// written with "." as decimal point, as velmora-cli never sets a locale.
std::string FormatNumber(const char* format, double value);
// State flags as eight upper-case hexadecimal digits.
std::string Hex8(uint32_t flags);
// A coordinate with six decimals.
inline std::string Fixed6(double value) { return FormatNumber("%.6f", value); }
// The `count` comma-separated fields of an option such as "X,Y,W,H"; empty
// when it has more or fewer.
std::vector<std::string> CommaFields(const std::string& text, size_t count);

// FILES must all be readable files before anything is written; returns them.
std::vector<std::string> RequireFiles(const std::vector<std::string>& files);

// ECliFailure unless `folder` is empty (the current one) or an existing folder.
void RequireFolder(const std::filesystem::path& folder);
// An output file must be creatable: its folder exists and it is no folder.
void CheckOutputFile(const std::string& out);
// Writing over one of the database's own files would destroy the database.
bool IsDatabaseFile(const TDbName& db, const std::string& target);
// ECliFailure when `target` is one of them.
void RefuseDatabaseFile(const TDbName& db, const std::string& target);

}  // namespace velmora
