/*
 * Checks and converts the command-line arguments that name databases, entries, files and folders,
 * raising ECliUsage for malformed text and ECliFailure for a well-formed name of something
 * missing. A TDbName from ParseDbName is the input of RequireExisting, OpenExisting,
 * OpenOtherDatabase and the output-file guards IsDatabaseFile and RefuseDatabaseFile. Entry
 * arguments go through ParseSelector and then FindSelected on an opened TGeoDB. The remaining
 * helpers parse and format numbers without regard to the locale and split comma-separated option
 * values.
 */
#include "CliDatabase.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "CliCommand.h"
#include "KVL_GeoDB.h"
#include "LayoutUpgrade.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Only "/" separates folders: "a/b" gives "b", "a/" gives "".
std::string FileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// fs::equivalent fails when either file does not exist yet, so the comparison falls back to the
// normalized paths; an output file about to be created is still recognized. Any error in
// normalizing counts as a different file.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;  // links included
    const auto ca = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const auto cb = fs::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

}  // namespace

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

TDbName ParseDbName(const std::string& arg) {
    if (arg.empty()) throw ECliUsage("DB must not be empty");
    TDbName db{arg, GeoDBBaseName(arg)};
    // A Base whose file-name part is empty (it ends in "/") names no database file.
    if (FileNamePart(db.Base).empty())
        throw ECliUsage(Quoted(arg) + " names no database: its file name is empty before the first dot");
    return db;
}

void RequireExisting(const TDbName& db) {
    if (!fs::is_regular_file(db.EntryFile())) throw ECliFailure("no database " + db.EntryFile());
}

void OpenExisting(const TDbName& db, TGeoDB& geo) {
    RequireExisting(db);
    geo.SetDBName(db.Arg);
    // An upgrade is attempted only when NeedsLayoutUpgrade says so; the report goes through
    // CliNotice to the running command's error stream.
    if (!NeedsLayoutUpgrade(geo)) return;
    // As the desktop program does at every open; it says so, since it
    // deletes the old thumbnails.
    const TLayoutUpgradeResult r = UpgradeLayout(geo);
    CliNotice(UpgradeReport(db, r));
}

void OpenOtherDatabase(const TDbName& db, const std::string& otherArg, TGeoDB& other) {
    const TDbName from = ParseDbName(otherArg);
    // The same-database check comes before the existence check, so naming DB twice is a usage
    // error even when the file is missing.
    if (std::filesystem::weakly_canonical(db.EntryFile()) == std::filesystem::weakly_canonical(from.EntryFile()))
        throw ECliUsage("DB and OTHERDB are the same database");
    // Only read from: an older layout stays as it is.
    RequireExisting(from);
    other.SetDBName(from.Arg);
}

std::string UpgradeReport(const TDbName& db, const TLayoutUpgradeResult& r) {
    std::string text = "the document layout of " + Quoted(db.EntryFile()) + " was upgraded to revision " +
                       std::to_string(kLayoutRevision) + ": " + std::to_string(r.ThumbnailsDeleted) +
                       " old thumbnails" + (r.IndexDeleted ? " and the old thumbnail index" : "") + " removed";
    // The hint to rebuild is added only when something was removed. Example: 3 thumbnails and the
    // index deleted gives "...: 3 old thumbnails and the old thumbnail index removed; ...".
    if (r.ThumbnailsDeleted > 0 || r.IndexDeleted)
        text += "; \"velmora-cli photos thumbnails\" (or opening the database in Velmora) makes them anew";
    return text;
}

bool ParseInt32(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    // from_chars accepts a leading "-" but no "+" or blanks; ptr == end rejects trailing text such
    // as "12a", and a value out of range sets ec, so it fails too.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // isfinite rejects "inf" and "nan", which from_chars accepts.
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

std::string TEntrySelector::Text() const {
    return ById ? "with ItemId " + std::to_string(ItemId) : "named " + Quoted(Name);
}

TEntrySelector ParseSelector(const std::string& arg) {
    TEntrySelector sel;
    if (arg.empty()) throw ECliUsage("the entry name must not be empty");
    if (arg[0] == '#') {
        const std::string digits = arg.substr(1);
        // The digit test comes first because ParseInt32 alone would accept "#-3"; "#", "#0", "#+3"
        // and a number beyond int32 are all refused.
        const bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
        if (!allDigits || !ParseInt32(digits, sel.ItemId) || sel.ItemId < 1)
            throw ECliUsage(Quoted(arg) + " is no ItemId: # must be followed by a positive whole number");
        sel.ById = true;
    } else {
        // Any text not starting with "#" is taken verbatim as a name.
        sel.Name = arg;
    }
    return sel;
}

int FindSelected(TGeoDB& db, const TEntrySelector& sel) {
    const int n = sel.ById ? db.FindItemId(sel.ItemId) : db.FindEntry("=" + sel.Name);
    // A result below 1 from either lookup means no such entry.
    if (n < 1) throw ECliFailure("no entry " + sel.Text());
    return n;
}

void RequireFolder(const fs::path& folder) {
    if (!folder.empty() && !fs::is_directory(folder))
        throw ECliFailure("folder " + Quoted(folder.string()) + " does not exist");
}

void CheckOutputFile(const std::string& out) {
    // parent_path of a bare file name such as "out.txt" is empty, which RequireFolder accepts as
    // the current folder.
    if (out.empty()) throw ECliUsage("OUT must not be empty");
    if (fs::is_directory(out)) throw ECliFailure(Quoted(out) + " is a folder");
    RequireFolder(fs::path(out).parent_path());
}

bool IsDatabaseFile(const TDbName& db, const std::string& target) {
    // Each suffix in kDatabaseSuffixes is compared through SameFile, so links and not yet existing
    // files are caught too.
    for (const char* suffix : kDatabaseSuffixes)
        if (SameFile(target, db.Base + suffix)) return true;
    return false;
}

void RefuseDatabaseFile(const TDbName& db, const std::string& target) {
    if (IsDatabaseFile(db, target))
        throw ECliFailure(Quoted(target) + " belongs to the database " + db.EntryFile() +
                          "; choose another OUT");
}

void CloseAndPrintStored(TGeoDB& db, int n, std::ostream& out) {
    // The entry is copied before SetDBName("") closes the database, so the lines print from that
    // copy.
    const TGeoDBEntry e = db.GetEntry(n);
    db.SetDBName("");
    out << "entry: " << n << "\n"
        << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n"
        << "size: " << e.Size << "\n";
}

std::string FormatNumber(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::vector<std::string> CommaFields(const std::string& text, size_t count) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // Each field but the last ends at the next comma; the last takes the rest of the text.
        // Example: "10,20,30,40" with count 4 gives four fields; "10,20" finds no second comma and
        // returns an empty vector.
        const size_t comma = i + 1 < count ? text.find(',', start) : text.size();
        if (comma == std::string::npos) return {};
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

std::string Hex8(uint32_t flags) {
    char text[16];
    // Example: 255 gives "000000FF".
    std::snprintf(text, sizeof text, "%08X", flags);
    return text;
}

std::vector<std::string> RequireFiles(const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    // Files are checked in order; the first that fails raises, so nothing is written when any one
    // is bad. The readability test opens each file once and closes it again.
    for (const auto& file : files) {
        if (file.empty()) throw ECliUsage("FILES must not be empty");
        if (!fs::exists(file)) throw ECliFailure("file " + Quoted(file) + " does not exist");
        if (!fs::is_regular_file(file)) throw ECliFailure(Quoted(file) + " is no regular file");
        if (!std::ifstream(file, std::ios::binary)) throw ECliFailure("cannot read " + Quoted(file));
    }
    return files;
}

}  // namespace velmora
