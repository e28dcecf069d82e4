/*
 * Implements the "db" command group. Each handler parses DB, checks its arguments and output paths
 * before opening anything, does its work and prints "key: value" lines on the out stream. Delete,
 * new, export and rename go through application code. They hand it a TCliPrompt on the error
 * stream and a TCliSelect, so questions get their non-committal answers and dialogs are cancelled.
 * Errors are thrown as ECliUsage or ECliFailure. MakeDbGroup lists the handlers with their help,
 * and RunDbCommand dispatches through RunCliGroup.
 */
#include "DbCommands.h"
#include "MetaCommands.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "CliDatabase.h"
#include "PhotoPositionExport.h"
#include "CliHome.h"
#include "CliPrompt.h"
#include "DatabaseAdmin.h"
#include "DbTransferCommands.h"
#include "DocumentDeletion.h"
#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "GeoDBCheck.h"
#include "KVL_GeoDB.h"
#include "ShellFiles.h"
#include "TGrep.h"

#ifndef VELMORA_VERSION
// Used as the version handed to TAdminContext when the build defines none.
#define VELMORA_VERSION "0.0.0"
#endif

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The file name that an entry is written to inside a folder: the same
// characters that the store keeps, everything else becomes "_".
std::string SafeFileName(const std::string& name) {
    // Works byte by byte, so "a b/c.jpg" becomes "a_b_c.jpg". A two-byte UTF-8 letter becomes
    // "__".
    std::string safe = name;
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        // The u != 0 test matters because strchr also finds the terminating NUL, which would
        // otherwise keep a 0 byte.
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          (u != 0 && std::strchr("!#$%&'()-.@^_`{}~", u) != nullptr);
        if (!keep) c = '_';
    }
    // An empty name, "." or ".." would name the folder itself or its parent, so no file can be
    // written under it.
    if (safe.empty() || safe == "." || safe == "..")
        throw ECliFailure("the entry name " + Quoted(name) + " is no file name; give OUT as a file");
    return safe;
}

// ---------------------------------------------------------------- commands

int Create(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    // The folder that is to hold the database files must already exist.
    RequireFolder(fs::path(db.Base).parent_path());
    // An existing entry file is kept as it is, but anything there that is not a regular file, such
    // as a folder, is refused.
    const bool existed = fs::exists(db.EntryFile());
    if (existed && !fs::is_regular_file(db.EntryFile()))
        throw ECliFailure(Quoted(db.EntryFile()) + " exists and is no database file");
    TGeoDB geo;
    geo.SetDBName(db.Arg);
    // Only a database created just now gets revision 2 and an empty description; an existing one
    // keeps both.
    if (!existed) {
        // The application's current document layout.
        geo.SetDescription("");
        geo.SetRevision(2);
    }
    // The name is cleared once the work is done, as in the other commands.
    geo.SetDBName("");
    out << "database: " << db.EntryFile() << "\n"
        << "created: " << (existed ? "no" : "yes") << "\n";
    return kExitOk;
}

int Info(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    // Each value is read from the open database; nothing is written.
    out << "database: " << db.EntryFile() << "\n"
        << "entries: " << geo.NumEntries() << "\n"
        << "item counter: " << geo.ItemCounter() << "\n"
        << "revision: " << geo.Revision() << "\n"
        << "description: " << geo.Description() << "\n"
        << "data file size: " << geo.DataFileSize() << "\n";
    return kExitOk;
}

int Dump(const TCliArgs& a, std::ostream&, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& target = a.Positionals[1];
    // The target is checked before the database is opened, and one of the database's own files is
    // refused so the dump cannot overwrite it.
    CheckOutputFile(target);
    RefuseDatabaseFile(db, target);
    TGeoDB geo;
    OpenExisting(db, geo);
    geo.DumpToText(target);
    return kExitOk;
}

int Add(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    int32_t tag = 0;
    // --tag must parse as a 32-bit integer; without it the Tag stays 0.
    if (auto t = a.Option("tag"); t && !ParseInt32(*t, tag))
        throw ECliUsage("--tag needs a whole number, not " + Quoted(*t));
    // The stored name comes from this path or from --name, and the store keeps only its part after
    // the last "/".
    std::string nameSource = file;
    if (auto name = a.Option("name")) {
        if (name->empty()) throw ECliUsage("--name must not be empty");
        // The store keeps only the part behind the last "/".
        if (name->find('/') != std::string::npos) throw ECliUsage("--name must not contain \"/\"");
        nameSource = *name;
    }
    // The file is checked before the database is opened, so a bad FILE leaves the database
    // untouched.
    if (file.empty()) throw ECliUsage("FILE must not be empty");
    if (!fs::exists(file)) throw ECliFailure("file " + Quoted(file) + " does not exist");
    if (!fs::is_regular_file(file)) throw ECliFailure(Quoted(file) + " is no regular file");
    // Opening a stream is the test for readability; the stream is closed again at once.
    if (!std::ifstream(file, std::ios::binary)) throw ECliFailure("cannot read " + Quoted(file));

    TGeoDB geo;
    OpenExisting(db, geo);
    TEntryFields fields;
    fields.Tag = tag;
    TBlobHeader header;
    header.Clear();
    // The returned entry number is what CloseAndPrintStored reports.
    const int n = geo.AddBlobFromFileNamed(file, nameSource, fields, header);
    CloseAndPrintStored(geo, n, out);
    return kExitOk;
}

int Get(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    const std::string& outArg = a.Positionals[2];
    if (outArg.empty()) throw ECliUsage("OUT must not be empty");
    // OUT may be a folder: the payload then gets the entry's name.
    const bool intoFolder = outArg.back() == '/' || fs::is_directory(outArg);
    if (intoFolder) {
        RequireFolder(outArg);
    } else {
        // A file target is checked now, while a folder target's file name is known only after the
        // entry is found.
        CheckOutputFile(outArg);
        RefuseDatabaseFile(db, outArg);
    }

    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, sel);
    const TGeoDBEntry e = geo.GetEntry(n);
    // Only BLOB entries carry a payload to write out.
    if (e.ItemType != itBLOB) throw ECliFailure("the entry " + sel.Text() + " holds no BLOB");
    std::string target = outArg;
    if (intoFolder) {
        if (target.back() != '/') target += '/';
        // The entry's name made file-safe, so the entry "a b" is written to "OUT/a_b".
        target += SafeFileName(e.Name);
        if (fs::is_directory(target)) throw ECliFailure(Quoted(target) + " is a folder");
        // The derived name may itself be one of the database's files, so the check is repeated
        // here.
        RefuseDatabaseFile(db, target);
    }
    TBlobHeader header;
    // A failed read is reported by the selector text the user gave.
    if (!geo.RetrieveBLOB(n, target, header))
        throw ECliFailure("the entry " + sel.Text() + " could not be read");
    geo.SetDBName("");
    out << "ItemId: " << e.ItemId << "\n"
        << "file: " << target << "\n"
        << "size: " << e.Size << "\n";
    return kExitOk;
}

int Delete(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    TGeoDB geo;
    OpenExisting(db, geo);
    const TGeoDBEntry e = geo.GetEntry(FindSelected(geo, sel));
    // Documents are BLOB entries; the application leaves other entries alone.
    if (e.ItemType != itBLOB)
        throw ECliFailure("the entry " + sel.Text() + " is no document (no BLOB); nothing deleted");
    TCliHome home;
    TCliPrompt prompt(err, CliMessagePrefix("db delete"));
    // Named on the command line like a document chosen in the selection
    // dialog: a calibration's map image goes without a question.
    const TDeleteResult result = DeleteDocuments(geo, {e.ItemId}, prompt, home.Bf());
    geo.SetDBName("");
    // An empty result is a refusal. When the prompt printed the reason, only the error status is
    // returned; a silent refusal gets its own message.
    if (result.Deleted.empty()) {
        // A thumbnail or an original alone: the prompt has said why.
        if (prompt.MessagesShown() == 0) throw ECliFailure("the entry " + sel.Text() + " was not deleted");
        return kExitError;
    }
    for (const TDeletedDocument& d : result.Deleted) {
        // Cascaded documents go on "also deleted" lines, while the chosen document gets the ItemId
        // and name lines.
        if (d.Cascaded)
            out << "also deleted: #" << d.ItemId << " " << d.Name << "\n";
        else
            out << "ItemId: " << d.ItemId << "\n"
                << "name: " << d.Name << "\n";
    }
    return kExitOk;
}

int New(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    RequireFolder(fs::path(db.Base).parent_path());
    // Any file of the name may hold what is left of a database (a data file
    // whose entry file was lost, an interrupted compaction); opening would
    // take it over.
    for (const char* suffix : kDatabaseSuffixes) {
        std::error_code ec;
        // symlink_status counts a link even when its target is missing; an error leaves the test
        // false.
        if (fs::exists(fs::symlink_status(db.Base + suffix, ec)))
            throw ECliFailure(suffix == std::string_view(".kvlgds")
                                  ? "the database " + db.EntryFile() + " already exists"
                                  : Quoted(db.Base + suffix) + " exists; the database " + db.EntryFile() +
                                        " is not created over it");
    }
    TCliHome home;
    TCliPrompt prompt(err, CliMessagePrefix("db new"));
    TCliSelect select;
    TGeoDB geo;
    // The admin context shares this command's database, prompt, selector and home directory; no
    // flag names are passed.
    TDatabaseAdmin admin(TAdminContext{
        geo, prompt, select, home.Bf(), home.Store(), home.Dir(), {}, nullptr, VELMORA_VERSION, {}});
    admin.CreateDatabase(db.Arg);
    out << "database: " << db.EntryFile() << "\n"
        << "revision: " << geo.Revision() << "\n";
    // Entry numbers run from 1 to NumEntries. Every BLOB tagged as an import filter is listed, and
    // these are the ones CreateDatabase added.
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        if (e.ItemType == itBLOB && e.Tag == btImportFilter) out << "import filter: " << e.Name << "\n";
    }
    geo.SetDBName("");
    return kExitOk;
}

int Export(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& folderArg = a.Positionals[1];
    if (folderArg.empty()) throw ECliUsage("DIR must not be empty");
    int32_t kind = btPhoto;
    // --kind must be a whole number from 0 to kBlobTypeCount - 1. A value outside that range is
    // refused rather than masked.
    if (auto k = a.Option("kind"); k && (!ParseInt32(*k, kind) || kind < 0 || kind >= kBlobTypeCount))
        throw ECliUsage("--kind needs a document kind from 0 to " + std::to_string(kBlobTypeCount - 1) +
                        ", not " + Quoted(*k));
    const std::string pattern = a.Option("pattern").value_or("");
    TPositionExport gps = TPositionExport::None;
    if (const std::optional<std::string> word = a.Option("gps")) {
        const std::optional<TPositionExport> mode = PositionExportFromWord(*word);
        // A word that maps to None is refused too, so --gps always means writing positions.
        if (!mode || *mode == TPositionExport::None)
            throw ECliUsage("--gps must be exif or xmp, not " + Quoted(*word));
        gps = *mode;
    }
    {
        // The pattern is compiled up front so a bad one is a usage error before any folder or
        // database work. This compiler is scoped and then discarded.
        TGrep grep;
        grep.SetStopOnError(false);
        if (const int code = grep.Compile(pattern); code != geNone)
            throw ECliUsage("--pattern " + Quoted(pattern) +
                            " is no valid pattern: " + std::string(TGrep::ErrorText(code)));
    }
    RequireFolder(folderArg);
    const std::string folder = WithTrailingSeparator(folderArg);

    TGeoDB geo;
    OpenExisting(db, geo);
    TSelectorRequest request;
    request.Db = &geo;
    // Only entries of the chosen kind are offered to the pattern.
    request.TypeMask = KindBit(kind);
    const std::vector<TSelectorRow> rows = SelectorRows(request, pattern, {});

    // Every target is checked before the first file is written, so that a
    // refused one leaves nothing half exported.
    struct TTarget {
        int Entry;
        std::string File, Meta;
    };
    std::vector<TTarget> targets;
    // Names need not be unique, and different names can give the same file
    // ("a b.jpg" and "a_b.jpg", or "a.jpg" and "a.png" for the metadata): a
    // later document would silently replace an earlier one's file.
    std::map<std::string, std::string> claimed;  // file -> entry name
    // The first entry to claim a file keeps it, and a second claim stops the export, naming both
    // entries.
    const auto claim = [&](const std::string& file, const std::string& name) {
        const auto [it, fresh] = claimed.emplace(file, name);
        if (!fresh)
            throw ECliFailure("the entries " + Quoted(it->second) + " and " + Quoted(name) +
                              " would both be written to " + Quoted(file) +
                              "; rename one (db rename) or narrow the choice (--pattern)");
    };
    for (const TSelectorRow& row : rows) {
        // The export names files with SafeEntryFileName, not this file's SafeFileName.
        const std::string safe = SafeEntryFileName(row.Name);
        if (safe.empty() || safe == "." || safe == "..")
            throw ECliFailure("the entry " + Quoted(row.Name) +
                              " has no name usable as a file name; nothing exported");
        // The metadata name cuts at the first dot, so "trip.2006.jpg" gives "trip_tvmeta.xml".
        TTarget t{row.Entry, folder + safe, folder + safe.substr(0, safe.find('.')) + "_tvmeta.xml"};
        // Neither the payload nor the metadata file may be one of the database's own files.
        for (const std::string* file : {&t.File, &t.Meta})
            if (IsDatabaseFile(db, *file))
                throw ECliFailure(Quoted(*file) + " belongs to the database " + db.EntryFile() +
                                  "; choose another DIR");
        if (fs::is_directory(t.File)) throw ECliFailure(Quoted(t.File) + " is a folder; nothing exported");
        // The payload is written through an existing file; a link there must
        // not carry it out of DIR. The metadata file replaces what is there.
        if (!StaysInside(folder, t.File))
            throw ECliFailure(Quoted(t.File) + " leads out of " + Quoted(folderArg) + "; nothing exported");
        // Both files are claimed, so "a.jpg" and "a.png" clash on "a_tvmeta.xml" before anything
        // is written.
        claim(t.File, row.Name);
        claim(t.Meta, row.Name);
        targets.push_back(std::move(t));
    }

    TCliHome home;
    // The flag names come from this database and are handed to the admin, unlike in new and
    // rename.
    TStateFlagNames flagNames = home.FlagNames(geo);
    TCliPrompt prompt(err, CliMessagePrefix("db export"));
    TCliSelect select;
    TDatabaseAdmin admin(TAdminContext{
        geo, prompt, select, home.Bf(), home.Store(), home.Dir(), {}, &flagNames, VELMORA_VERSION, {}});
    int exported = 0, positioned = 0;
    for (const TTarget& t : targets) {
        // An entry the admin does not export is skipped and not counted, and no position is tried
        // for it.
        if (!admin.ExportEntry(t.Entry, folder)) continue;
        ++exported;
        out << "file: " << t.File << "\n"
            << "meta: " << t.Meta << "\n";
        const std::optional<TPositionWrite> w = WriteExportedPhotoPosition(geo.GetEntry(t.Entry), t.File, gps);
        // No result means no position line for this file.
        if (!w) continue;
        if (w->Written) {
            out << "position: " << w->Target << "\n";
            ++positioned;
        } else {
            // A failed position write is reported on standard error, but the export goes on and
            // the command still ends with success.
            err << CliMessagePrefix("db export") << "no position written into " << w->Target << ": " << w->Error
                << "\n";
        }
    }
    geo.SetDBName("");
    out << "exported: " << exported << "\n";
    if (gps != TPositionExport::None) out << "positions written: " << positioned << "\n";
    return kExitOk;
}

int Rename(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    const std::string& newName = a.Positionals[2];
    if (newName.empty()) throw ECliUsage("NEWNAME must not be empty");
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, sel);
    const TGeoDBEntry before = geo.GetEntry(n);
    TCliHome home;
    TCliPrompt prompt(err, CliMessagePrefix("db rename"));
    // The admin's text prompt for the new name receives NEWNAME through this field.
    prompt.TextAnswer = newName;
    TCliSelect select;
    TDatabaseAdmin admin(TAdminContext{
        geo, prompt, select, home.Bf(), home.Store(), home.Dir(), {}, nullptr, VELMORA_VERSION, {}});
    // A false result is a refusal. When the prompt explained it, only the error status is
    // returned; a silent refusal gets its own message.
    if (!admin.RenameEntry(n)) {
        // A thumbnail: the prompt has said why.
        if (prompt.MessagesShown() == 0) throw ECliFailure("the entry " + sel.Text() + " was not renamed");
        return kExitError;
    }
    // The entry is read again because the stored name can differ from NEWNAME, since names are cut
    // to 59 bytes.
    const TGeoDBEntry after = geo.GetEntry(n);
    geo.SetDBName("");
    out << "ItemId: " << after.ItemId << "\n"
        << "old name: " << before.Name << "\n"
        << "name: " << after.Name << "\n";
    return kExitOk;
}

int Compact(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    // The sizes before and after come from CompactDatabase itself.
    const TCompactResult sizes = CompactDatabase(geo);
    geo.SetDBName("");
    out << "data file size before: " << sizes.SizeBefore << "\n"
        << "data file size after: " << sizes.SizeAfter << "\n";
    return kExitOk;
}

int Check(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    // Only existence is checked and the database is never opened, because opening completes
    // interrupted operations and rebuilds indexes, which would hide what check should report.
    RequireExisting(db);
    const auto problems = CheckGeoDBFiles(db.Arg);
    for (const auto& p : problems) out << p << "\n";
    out << "problems: " << problems.size() << "\n";
    // Problems give kExitFound (status 1) rather than an error status, so a script can tell damage
    // from a failed run.
    return problems.empty() ? kExitOk : kExitFound;
}

TCliGroup MakeDbGroup() {
    TCliGroup g;
    g.Name = "db";
    g.Summary = "Create, inspect and change database files.";
    g.Notes =
        "DB names a database with or without its extension. The file name is cut at\n"
        "its first dot: trip, trip.kvlgds and trip.2006.kvlgds all mean the files\n"
        "trip.kvlgds, trip.kvlgdd and trip.kvlgi0 to trip.kvlgi4. Only \"create\" and\n"
        "\"new\" make a new database; the other commands refuse a missing one.\n"
        "NAME is an entry name, matched whole but ignoring the case of A-Z (the first\n"
        "such entry wins); #ITEMID picks an entry by its ItemId, for example #12.\n"
        "Messages and the answers given to questions go to standard error; no command\n"
        "waits for input.\n"
        "\n"
        "Exit status: 0 done, 1 \"check\" found problems, 2 error.\n";
    // The order here is the order of the group's commands; the list, copy, import-photos and
    // upgrade commands come from their own files.
    g.Commands = {
        {"create",
         {"DB"},
         {},
         "create a database (nothing happens when it exists)",
         "A new database gets revision 2 and an empty description.\n"
         "Prints \"database:\" (the entry file) and \"created:\" (yes or no).\n",
         Create},
        {"new",
         {"DB"},
         {},
         "create a new database with the import filters of the home directory",
         "Refuses a database that exists (or any of its files). The new database gets\n"
         "revision 2 and one import filter entry (kind 5) per \"importflt_*.vlmipf\" file\n"
         "of the home directory, named by the file's \"[nicename=\" line.\n"
         "Prints \"database:\", \"revision:\" and one \"import filter:\" line per filter.\n",
         New},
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
        {"rename",
         {"DB", "NAME|#ITEMID", "NEWNAME"},
         {},
         "give an entry a new name",
         "NEWNAME is cut to 59 bytes. Thumbnails (kind 6) are named after their photo\n"
         "and refuse. Names derived from ItemIds stay valid; a renamed map image is no\n"
         "longer found by its calibration.\n"
         "Prints \"ItemId:\", \"old name:\" and \"name:\" (as stored).\n",
         Rename},
        {"delete",
         {"DB", "NAME|#ITEMID"},
         {},
         "delete a document and the documents that belong to it",
         "A photo (kind 3) takes its thumbnail and its original along, a map calibration\n"
         "(kind 1) its map image. A thumbnail (kind 6) or an original (kind 17) is not\n"
         "deleted on its own (status 2), nor is an entry that holds no BLOB.\n"
         "The last entry takes a deleted entry's number; ItemIds stay.\n"
         "Prints the deleted entry's \"ItemId:\" and \"name:\", then one\n"
         "\"also deleted: #ITEMID NAME\" line per document that went along.\n",
         Delete},
        {"export",
         {"DB", "DIR"},
         {{"kind", "N"}, {"pattern", "P"}, {"gps", "exif|xmp"}},
         "write documents and their metadata files into the folder DIR",
         "Exports the documents of kind N (3, photos, by default; 0 every document)\n"
         "whose name contains the pattern P (ignoring case; every name by default).\n"
         "Each document is written under its name with \"_\" for unsafe characters,\n"
         "with NAME_tvmeta.xml beside it (NAME cut at its first dot); files of these\n"
         "names are replaced; two documents that would give the same file are refused.\n"
         "Prints \"file:\" and \"meta:\" per document, then \"exported:\" with their\n"
         "number.\n"
         "--gps exif writes each exported photo's position (and altitude, when not 0)\n"
         "into the file's EXIF GPS tags, every other tag kept; --gps xmp writes it into\n"
         "an XMP sidecar FILE.xmp instead. A \"position:\" line names each file written,\n"
         "\"positions written:\" ends the summary.\n",
         Export},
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
        DbListCommand(),
        DbCopyCommand(),
        DbImportPhotosCommand(),
        DbUpgradeCommand(),
    };
    // The update commands are appended after every command listed above.
    for (TCliCommand& command : DbUpdateCommands()) g.Commands.push_back(std::move(command));
    return g;
}

}  // namespace

const TCliGroup& DbCommandGroup() {
    // Built on the first call and reused by every later call.
    static const TCliGroup group = MakeDbGroup();
    return group;
}

int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Passes the arguments to RunCliGroup with this group; the group's exit status is returned as
    // is.
    return RunCliGroup(DbCommandGroup(), args, out, err);
}

}  // namespace velmora
