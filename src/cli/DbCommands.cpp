#include "DbCommands.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "GeoDBCheck.h"
#include "KVL_GeoDB.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Every file that belongs to a database, including the leftovers of an
// interrupted compaction: opening a database renames or deletes those, so an
// output written under such a name would replace the entry file later.
constexpr const char* kDatabaseSuffixes[] = {".kvlgds",      ".kvlgdd",     ".kvlgi0", ".kvlgi1",
                                             ".kvlgi2",      ".kvlgi3",     ".kvlgi4", ".kvlgds_$aux",
                                             ".kvlgdd_$aux", ".kvlgds_$new"};

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A database as named on the command line. The store keeps the folder and
// cuts the file name at its first dot; the files share that base.
struct TDbName {
    std::string Arg;
    std::string Base;
    std::string EntryFile() const { return Base + ".kvlgds"; }
};

TDbName ParseDbName(const std::string& arg) {
    if (arg.empty()) throw ECliUsage("DB must not be empty");
    TDbName db{arg, velmora::GeoDBBaseName(arg)};
    if (FileNamePart(db.Base).empty())
        throw ECliUsage(Quoted(arg) + " names no database: its file name is empty before the first dot");
    return db;
}

// Only "create" makes databases: opening a missing one would create it.
void RequireExisting(const TDbName& db) {
    if (!fs::is_regular_file(db.EntryFile())) throw ECliFailure("no database " + db.EntryFile());
}

// Opens a database that must already exist (the store would create it).
void OpenExisting(const TDbName& db, TGeoDB& geo) {
    RequireExisting(db);
    geo.SetDBName(db.Arg);
}

bool ParseInt32(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// NAME (exact, ignoring the case of A-Z) or #ITEMID.
struct TEntrySelector {
    bool ById = false;
    int32_t ItemId = 0;
    std::string Name;

    std::string Text() const {
        return ById ? "with ItemId " + std::to_string(ItemId) : "named " + Quoted(Name);
    }
};

TEntrySelector ParseSelector(const std::string& arg) {
    TEntrySelector sel;
    if (arg.empty()) throw ECliUsage("the entry name must not be empty");
    if (arg[0] == '#') {
        const std::string digits = arg.substr(1);
        const bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
        if (!allDigits || !ParseInt32(digits, sel.ItemId) || sel.ItemId < 1)
            throw ECliUsage(Quoted(arg) + " is no ItemId: # must be followed by a positive whole number");
        sel.ById = true;
    } else {
        sel.Name = arg;
    }
    return sel;
}

int FindSelected(TGeoDB& db, const TEntrySelector& sel) {
    const int n = sel.ById ? db.FindItemId(sel.ItemId) : db.FindEntry("=" + sel.Name);
    if (n < 1) throw ECliFailure("no entry " + sel.Text());
    return n;
}

void RequireFolder(const fs::path& folder) {
    if (!folder.empty() && !fs::is_directory(folder))
        throw ECliFailure("folder " + Quoted(folder.string()) + " does not exist");
}

// An output file must be creatable: its folder exists and it is no folder.
void CheckOutputFile(const std::string& out) {
    if (out.empty()) throw ECliUsage("OUT must not be empty");
    if (fs::is_directory(out)) throw ECliFailure(Quoted(out) + " is a folder");
    RequireFolder(fs::path(out).parent_path());
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;  // links included
    const auto ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const auto cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

// Writing a dump or a payload over one of the database's own files would
// destroy the database.
void RefuseDatabaseFile(const TDbName& db, const std::string& target) {
    for (const char* suffix : kDatabaseSuffixes)
        if (SameFile(target, db.Base + suffix))
            throw ECliFailure(Quoted(target) + " belongs to the database " + db.EntryFile() +
                              "; choose another OUT");
}

// The file name that an entry is written to inside a folder: the same
// characters that the store keeps, everything else becomes "_".
std::string SafeFileName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          (u != 0 && std::strchr("!#$%&'()-.@^_`{}~", u) != nullptr);
        if (!keep) c = '_';
    }
    if (safe.empty() || safe == "." || safe == "..")
        throw ECliFailure("the entry name " + Quoted(name) + " is no file name; give OUT as a file");
    return safe;
}

// ---------------------------------------------------------------- commands

int Create(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    RequireFolder(fs::path(db.Base).parent_path());
    const bool existed = fs::exists(db.EntryFile());
    if (existed && !fs::is_regular_file(db.EntryFile()))
        throw ECliFailure(Quoted(db.EntryFile()) + " exists and is no database file");
    TGeoDB geo;
    geo.SetDBName(db.Arg);
    if (!existed) {
        // The application's current document layout.
        geo.SetDescription("");
        geo.SetRevision(2);
    }
    geo.SetDBName("");
    out << "database: " << db.EntryFile() << "\n"
        << "created: " << (existed ? "no" : "yes") << "\n";
    return kExitOk;
}

int Info(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    out << "database: " << db.EntryFile() << "\n"
        << "entries: " << geo.NumEntries() << "\n"
        << "item counter: " << geo.ItemCounter() << "\n"
        << "revision: " << geo.Revision() << "\n"
        << "description: " << geo.Description() << "\n"
        << "data file size: " << geo.DataFileSize() << "\n";
    return kExitOk;
}

int Dump(const TCliArgs& a, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& target = a.Positionals[1];
    CheckOutputFile(target);
    RefuseDatabaseFile(db, target);
    TGeoDB geo;
    OpenExisting(db, geo);
    geo.DumpToText(target);
    return kExitOk;
}

int Add(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    int32_t tag = 0;
    if (auto t = a.Option("tag"); t && !ParseInt32(*t, tag))
        throw ECliUsage("--tag needs a whole number, not " + Quoted(*t));
    std::string nameSource = file;
    if (auto name = a.Option("name")) {
        if (name->empty()) throw ECliUsage("--name must not be empty");
        // The store keeps only the part behind the last "/".
        if (name->find('/') != std::string::npos) throw ECliUsage("--name must not contain \"/\"");
        nameSource = *name;
    }
    if (file.empty()) throw ECliUsage("FILE must not be empty");
    if (!fs::exists(file)) throw ECliFailure("file " + Quoted(file) + " does not exist");
    if (!fs::is_regular_file(file)) throw ECliFailure(Quoted(file) + " is no regular file");
    if (!std::ifstream(file, std::ios::binary)) throw ECliFailure("cannot read " + Quoted(file));

    TGeoDB geo;
    OpenExisting(db, geo);
    TEntryFields fields;
    fields.Tag = tag;
    TBlobHeader header;
    header.Clear();
    const int n = geo.AddBlobFromFileNamed(file, nameSource, fields, header);
    const TGeoDBEntry e = geo.GetEntry(n);
    geo.SetDBName("");
    out << "entry: " << n << "\n"
        << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n"
        << "size: " << e.Size << "\n";
    return kExitOk;
}

int Get(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    const std::string& outArg = a.Positionals[2];
    if (outArg.empty()) throw ECliUsage("OUT must not be empty");
    // OUT may be a folder: the payload then gets the entry's name.
    const bool intoFolder = outArg.back() == '/' || fs::is_directory(outArg);
    if (intoFolder) {
        RequireFolder(outArg);
    } else {
        CheckOutputFile(outArg);
        RefuseDatabaseFile(db, outArg);
    }

    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, sel);
    const TGeoDBEntry e = geo.GetEntry(n);
    if (e.ItemType != itBLOB) throw ECliFailure("the entry " + sel.Text() + " holds no BLOB");
    std::string target = outArg;
    if (intoFolder) {
        if (target.back() != '/') target += '/';
        target += SafeFileName(e.Name);
        if (fs::is_directory(target)) throw ECliFailure(Quoted(target) + " is a folder");
        RefuseDatabaseFile(db, target);
    }
    TBlobHeader header;
    if (!geo.RetrieveBLOB(n, target, header))
        throw ECliFailure("the entry " + sel.Text() + " could not be read");
    geo.SetDBName("");
    out << "ItemId: " << e.ItemId << "\n"
        << "file: " << target << "\n"
        << "size: " << e.Size << "\n";
    return kExitOk;
}

int Delete(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, sel);
    const TGeoDBEntry e = geo.GetEntry(n);
    geo.DeleteEntry(n);
    geo.SetDBName("");
    out << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n";
    return kExitOk;
}

int Compact(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    const uint64_t before = geo.DataFileSize();
    geo.CompactData();
    geo.RebuildIndexes();
    const uint64_t after = geo.DataFileSize();
    geo.SetDBName("");
    out << "data file size before: " << before << "\n"
        << "data file size after: " << after << "\n";
    return kExitOk;
}

int Check(const TCliArgs& a, std::ostream& out) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    RequireExisting(db);
    const auto problems = CheckGeoDBFiles(db.Arg);
    for (const auto& p : problems) out << p << "\n";
    out << "problems: " << problems.size() << "\n";
    return problems.empty() ? kExitOk : kExitFound;
}

TCliGroup MakeDbGroup() {
    TCliGroup g;
    g.Name = "db";
    g.Summary = "Create, inspect and change database files.";
    g.Notes =
        "DB names a database with or without its extension. The file name is cut at\n"
        "its first dot: trip, trip.kvlgds and trip.2006.kvlgds all mean the files\n"
        "trip.kvlgds, trip.kvlgdd and trip.kvlgi0 to trip.kvlgi4. Only \"create\" makes\n"
        "a new database; the other commands refuse a missing one.\n"
        "NAME is an entry name, matched whole but ignoring the case of A-Z (the first\n"
        "such entry wins); #ITEMID picks an entry by its ItemId, for example #12.\n"
        "\n"
        "Exit status: 0 done, 1 \"check\" found problems, 2 error.\n";
    g.Commands = {
        {"create",
         {"DB"},
         {},
         "create a database (nothing happens when it exists)",
         "A new database gets revision 2 and an empty description.\n"
         "Prints \"database:\" (the entry file) and \"created:\" (yes or no).\n",
         Create},
        {"info",
         {"DB"},
         {},
         "show entries, item counter, revision, description, data file size",
         "Prints one \"key: value\" line each.\n",
         Info},
        {"dump",
         {"DB", "OUT"},
         {},
         "write the diagnostic listing to the file OUT",
         "OUT is replaced when it exists; it may not be one of the database's files.\n",
         Dump},
        {"add",
         {"DB", "FILE"},
         {{"name", "NAME"}, {"tag", "N"}},
         "store FILE as a BLOB entry",
         "NAME defaults to the file name of FILE (names are cut to 59 bytes); N is the\n"
         "entry's Tag, 0 by default. The entry's date is the file's modification time.\n"
         "Prints \"entry:\" (entry number), \"ItemId:\", \"name:\" and \"size:\".\n",
         Add},
        {"get",
         {"DB", "NAME|#ITEMID", "OUT"},
         {},
         "write an entry's payload to the file OUT",
         "When OUT is a folder (or ends with \"/\"), the file in it is named after the\n"
         "entry, with \"_\" for characters that are unsafe in file names.\n"
         "Prints \"ItemId:\", \"file:\" (the file written) and \"size:\".\n",
         Get},
        {"delete",
         {"DB", "NAME|#ITEMID"},
         {},
         "delete an entry",
         "The last entry takes the deleted entry's number; ItemIds stay.\n"
         "Prints the deleted entry's \"ItemId:\" and \"name:\".\n",
         Delete},
        {"compact",
         {"DB"},
         {},
         "reclaim the space of deleted payloads, rebuild the indexes",
         "Prints \"data file size before:\" and \"data file size after:\".\n",
         Compact},
        {"check",
         {"DB"},
         {},
         "check the files without changing them",
         "Prints one line per inconsistency, then \"problems:\" with their number;\n"
         "exit status 1 when there is any. Every other command opens the database,\n"
         "which completes interrupted operations and rebuilds damaged indexes.\n",
         Check},
    };
    return g;
}

}  // namespace

const TCliGroup& DbCommandGroup() {
    static const TCliGroup group = MakeDbGroup();
    return group;
}

int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunCliGroup(DbCommandGroup(), args, out, err);
}

}  // namespace velmora
