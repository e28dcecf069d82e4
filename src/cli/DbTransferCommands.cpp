/*
 * Implements four "db" commands: "list" prints the database view as text, "copy" copies a
 * database's files under a new name, "import-photos" brings photos over from a second database,
 * and "upgrade" raises an older document layout. Each handler checks its arguments before it opens
 * a database, so a usage error leaves the files untouched. Each Db...Command function pairs a
 * handler with its name, positional arguments, options, summary and help text in a TCliCommand.
 * Copy, import-photos and upgrade end by calling SetDBName with an empty name on their TGeoDB.
 */
#include "DbTransferCommands.h"

#include <filesystem>

#include "CliDatabase.h"
#include "CliHome.h"
#include "CliTrack.h"
#include "DatabaseAdmin.h"
#include "DatabaseView.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "LayoutUpgrade.h"
#include "PhotoCommands.h"
#include "TBabelfish2000.h"
#include "TGrep.h"
#include "ViewSort.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Reads --kind as a view selection filter; when the option is absent the result is 0. Text that is
// not a number, or a number outside 0..kSelectionFilterCount-1, is refused with a usage error, so
// "--kind 3" yields 3 and "--kind -1" throws.
int KindOption(const TCliArgs& a) {
    const std::optional<std::string> text = a.Option("kind");
    int32_t kind = 0;
    if (text && (!ParseInt32(*text, kind) || kind < 0 || kind >= kSelectionFilterCount))
        throw ECliUsage("--kind must be a selection filter from 0 to " + std::to_string(kSelectionFilterCount - 1) +
                        ", not " + Quoted(*text));
    return kind;
}

// A column by its number (1..15) or its header, ignoring case.
int SortColumn(const std::string& text) {
    // A number is tried before any header, so digit-only text is never matched against a header
    // name. Column 0 is left out of both paths, which keeps the hidden entry number column from
    // being chosen for sorting.
    int32_t number = 0;
    if (ParseInt32(text, number) && number >= 1 && number < kViewColumnCount) return number;
    for (int c = 1; c < kViewColumnCount; ++c)
        if (CompareCellTexts(kViewColumnHeaders[static_cast<size_t>(c)], text) == 0) return c;
    throw ECliUsage("--sort takes a column number from 1 to " + std::to_string(kViewColumnCount - 1) +
                    " or a column header such as Name, not " + Quoted(text));
}

// The sort options and the --search pattern are all checked before OpenExisting, so a bad pattern
// fails before any file is opened.
int List(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const int kind = KindOption(a);
    TViewSort sort;
    if (const auto column = a.Option("sort")) sort.Column = SortColumn(*column);
    sort.Descending = a.Flag("descending");
    TGrep grep;
    grep.SetIgnoreCase(true);
    // With stop-on-error set, a pattern that does not compile raises EKVLError. The catch below
    // rethrows it as ECliFailure, naming the pattern.
    grep.SetStopOnError(true);
    const std::string pattern = a.Option("search").value_or("");
    try {
        grep.Compile(pattern);
    } catch (const EKVLError& e) {
        throw ECliFailure("--search " + Quoted(pattern) + ": " + e.what());
    }
    TCliHome home;
    TGeoDB geo;
    OpenExisting(db, geo);
    TViewContext context;
    // The lambda captures `home` by reference. It stays valid because `home` outlives `context`,
    // which is used only in BuildViewRows within this function.
    context.Translate = [&home](std::string_view key) { return home.Bf().Translate(key); };
    context.FlagDisplayMode = 1;
    context.FlagNames = home.FlagNames(geo);
    const std::vector<TViewRow> rows = BuildViewRows(geo, kind, context, grep);
    // The header, then the rows in the view's order; the hidden entry number
    // column stays hidden.
    for (int c = 1; c < kViewColumnCount; ++c)
        out << kViewColumnHeaders[static_cast<size_t>(c)] << (c + 1 < kViewColumnCount ? "\t" : "\n");
    // ViewSortOrder returns indices into `rows` rather than reordering them, and each printed line
    // follows the header's layout: tabs between columns 1..kViewColumnCount-1, then a newline.
    for (size_t i : ViewSortOrder(rows, sort))
        for (int c = 1; c < kViewColumnCount; ++c) out << rows[i][static_cast<size_t>(c)] << (c + 1 < kViewColumnCount ? "\t" : "\n");
    return kExitOk;
}

// Refuses a target any of whose files exists: a copy never replaces a
// database.
void RequireNewDatabase(const TDbName& target) {
    // The parent folder must exist. Then every database suffix is tried, and one existing file is
    // enough to refuse the copy.
    RequireFolder(fs::path(target.Base).parent_path());
    for (const char* suffix : kDatabaseSuffixes)
        if (fs::exists(target.Base + suffix))
            throw ECliFailure(Quoted(target.Base + suffix) + " exists; give the copy a new name");
}

// The target is checked first, so a name clash fails before the source is even opened.
int Copy(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TDbName target = ParseDbName(a.Positionals[1]);
    RequireNewDatabase(target);
    TGeoDB geo;
    // Opening completes what an interrupted run left, so the copy is whole.
    OpenExisting(db, geo);
    // The entry count is taken while the source is open, and that is the count printed for the
    // copy.
    const int entries = geo.NumEntries();
    // The name is cleared before CopyDatabaseFiles runs, not at the end as in the other handlers,
    // so the files are copied after `geo` has let them go.
    geo.SetDBName("");
    CopyDatabaseFiles(db.Base, target.Base);
    out << "database: " << target.EntryFile() << "\n"
        << "entries: " << entries << "\n";
    return kExitOk;
}

// The second database is opened under the name "GeoDB2", and its photos are chosen by --pattern
// before the target database is opened.
int CopyPhotos(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB other("GeoDB2");
    OpenOtherDatabase(db, a.Positionals[1], other);
    const std::vector<int> chosen = ChosenPhotos(other, a.Option("pattern").value_or(""), "--pattern");
    TGeoDB geo;
    OpenExisting(db, geo);
    // The names are read from the other database and printed before the copy runs.
    for (int n : chosen) out << "photo: " << other.GetEntry(n).Name << "\n";
    const int copied = CopyPhotosFromOtherDb(geo, other, chosen);
    // The copied photos get their thumbnails made in the target database after the copy.
    const TThumbnailRefresh thumbs = BringThumbnailsUpToDate(geo);
    geo.SetDBName("");
    out << "copied: " << copied << "\n"
        << "thumbnails made: " << thumbs.Made << "\n";
    return kExitOk;
}

// This handler sets the name directly instead of calling OpenExisting, which according to the help
// text upgrades on open. That way "revision before" reports the revision the files carry.
int Upgrade(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    RequireExisting(db);
    TGeoDB geo;
    geo.SetDBName(db.Arg);
    out << "revision before: " << geo.Revision() << "\n";
    const TLayoutUpgradeResult r = UpgradeLayout(geo);
    out << "revision: " << geo.Revision() << "\n"
        << "upgraded: " << (r.Upgraded ? "yes" : "no") << "\n";
    // The removal counts and a thumbnail rebuild appear only when UpgradeLayout actually upgraded;
    // otherwise BringThumbnailsUpToDate is never called here.
    if (r.Upgraded) {
        out << "old thumbnails removed: " << r.ThumbnailsDeleted << "\n"
            << "old thumbnail index removed: " << (r.IndexDeleted ? "yes" : "no") << "\n"
            << "thumbnails made: " << BringThumbnailsUpToDate(geo).Made << "\n";
    }
    geo.SetDBName("");
    return kExitOk;
}

}  // namespace

// The fields are, in order: the command word, the positional arguments, the options as name and
// placeholder (an empty placeholder, as for "descending", marks a flag read with Flag), the
// summary, the help text and the handler.
TCliCommand DbListCommand() {
    return {"list",
            {"DB"},
            {{"kind", "N"}, {"search", "PATTERN"}, {"sort", "COLUMN"}, {"descending", ""}},
            "print the rows of the database view, tab-separated",
            "N is the view's selection filter: 0 every entry (the default), 1 to 8 the\n"
            "documents of that kind (3 photos, 4 position data), 10 to 16 borders, towns,\n"
            "cities, lakes, roads, rivers and routes. PATTERN keeps the entries in whose\n"
            "name, flag names, caption, keywords or comment it occurs, as the view's\n"
            "search field does (ignoring case). COLUMN is a column's number (1 to 15) or\n"
            "header (ItemId, Name, Date/Time...); the rows are sorted by its text as a\n"
            "header click sorts them, --descending reversed. The first line holds the\n"
            "column headers.\n",
            List};
}

TCliCommand DbCopyCommand() {
    return {"copy",
            {"DB", "NEWDB"},
            {},
            "copy a database's files under a new name",
            "NEWDB is named as DB is; a database with that name is never replaced.\n"
            "Prints \"database:\" and \"entries:\".\n",
            Copy};
}

TCliCommand DbImportPhotosCommand() {
    return {"import-photos",
            {"DB", "OTHERDB"},
            {{"pattern", "P"}},
            "copy photos from another database",
            "Copies the photos of OTHERDB (all, or those whose name matches P as the\n"
            "entry chooser matches) with their name, flags, date, position and header;\n"
            "their thumbnails are made anew, originals stay behind. Prints one \"photo:\"\n"
            "line per photo, then \"copied:\" and \"thumbnails made:\".\n",
            CopyPhotos};
}

TCliCommand DbUpgradeCommand() {
    return {"upgrade",
            {"DB"},
            {},
            "bring a database of an older document layout up to date",
            "A database below revision 2 loses its old thumbnails and thumbnail index\n"
            "and gets them anew. Every other command does the same when it opens such a\n"
            "database, and says so. Prints \"revision before:\", \"revision:\",\n"
            "\"upgraded:\" and, after an upgrade, what was removed and made.\n",
            Upgrade};
}

}  // namespace velmora
