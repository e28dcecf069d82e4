/*
 * Implements the "meta" commands and the two "db" commands that replace payloads, all on top of
 * TGeoDB. Each runner parses the DB and selector positionals, opens the existing database and
 * finds the entry. It then reads, changes and writes the entry, printing "key: value" lines to out
 * and problems to err. The Parse* helpers turn option texts into metadata values and throw
 * ECliUsage, so a bad option stops the command before anything is written. Update and UpdateMany
 * share RunUpdates, which hands the thumbnail index and a work folder to UpdateEntriesFromFiles
 * and reports through ReportUpdates.
 */
#include "MetaCommands.h"

#include <sstream>

#include "CliDatabase.h"
#include "CliWorkFolder.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntryBatchCommands.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "KVL_Math1.h"
#include "MetadataEdit.h"
#include "OleDate.h"
#include "PhotoDataXml.h"
#include "PhotoImport.h"
#include "ThumbnailIndex.h"

namespace velmora {
namespace {

// Prints the fields in a fixed order. A negative KindPosition prints "(none)", and the
// kDateUnknown value prints "date unknown" instead of a formatted date. The text lines follow only
// when the entry has a BLOB header, so entries without one end at the altitude line.
void PrintMetadata(std::ostream& out, const TMetadata& m) {
    out << "ItemId: " << m.ItemId << "\n"
        << "name: " << m.Name << "\n"
        << "kind: " << (m.KindPosition >= 0 ? std::string(KindListName(m.KindPosition)) : "(none)") << "\n"
        << "date: " << (m.DateTime == kDateUnknown ? std::string("date unknown") : FormatOleDate(m.DateTime))
        << "\n"
        << "flags: " << Hex8(m.StateFlags) << "\n"
        << "lower left: " << Fixed6(m.LowLat) << " " << Fixed6(m.LowLong) << "\n"
        << "upper right: " << Fixed6(m.HighLat) << " " << Fixed6(m.HighLong) << "\n"
        << "altitude: " << Fixed6(m.Altitude) << "\n";
    if (!m.HasHeader) return;
    out << "caption: " << m.Caption << "\n"
        << "keywords: " << m.Keywords << "\n"
        << "comment: " << m.Comment << "\n"
        << "author: " << m.Author << "\n"
        << "source: " << m.SourcePath << "\n";
}

// "0,5,31": the flags set, all others clear; "none" clears every flag.
uint32_t ParseFlagList(const std::string& text) {
    // "none" is the only way to clear every flag, because an empty list is refused below.
    if (text == "none") return 0;
    uint32_t flags = 0;
    std::stringstream items(text);
    std::string item;
    int count = 0;
    while (std::getline(items, item, ',')) {
        int32_t bit = -1;
        // The digit check rejects signs, spaces and any other non-digit before ParseInt32 runs.
        // Only plain numbers up to 31 pass, which keeps the shift below within 32 bits.
        if (item.find_first_not_of("0123456789") != std::string::npos || !ParseInt32(item, bit) || bit > 31)
            throw ECliUsage("--flags takes flag numbers 0 to 31 separated by commas, or none; not " +
                            Quoted(text));
        // Bits are ORed, so a repeated number is harmless. "0,5,31" gives 0x1 | 0x20 | 0x80000000
        // = 0x80000021.
        flags |= uint32_t(1) << bit;
        ++count;
    }
    // An empty text gives getline no item at all and so reaches this error.
    if (count == 0) throw ECliUsage("--flags must not be empty");
    return flags;
}

double ParseDate(const std::string& text) {
    if (text == "unknown") return kDateUnknown;
    for (const char* pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        // A pattern is tried only when the text has exactly its length: 19 characters with the
        // time, 10 without. So "2024-7-15" matches neither pattern.
        if (std::string_view(pattern).size() != text.size()) continue;
        int error = 0;
        // A thrown EConvertError and a nonzero error are treated alike: the next pattern is tried,
        // and when both fail the usage error below quotes the text.
        try {
            const double value = ScanDateTime(text, pattern, 1, error);
            if (error == 0) return value;
        } catch (const EConvertError&) {
        }
    }
    throw ECliUsage("--date takes \"YYYY-MM-DD\", \"YYYY-MM-DD HH:MM:SS\" or unknown, not " + Quoted(text));
}

// Splits at commas and needs two or three numbers. The negated range test also refuses NaN, since
// every comparison with NaN is false. "47.5,8.25,410" sets LowLat 47.5, LowLong 8.25 and Altitude
// 410. The upper-right corner is left as it was, and without a third value the altitude stays too.
void ParsePosition(const std::string& text, TMetadata& m) {
    std::stringstream items(text);
    std::string item;
    std::vector<double> v;
    while (std::getline(items, item, ',')) {
        double d = 0;
        if (!ParseDouble(item, d)) throw ECliUsage("--position takes LAT,LON[,ALT], not " + Quoted(text));
        v.push_back(d);
    }
    if (v.size() < 2 || v.size() > 3 || !(v[0] >= -90 && v[0] <= 90) || !(v[1] >= -180 && v[1] <= 180))
        throw ECliUsage("--position takes LAT,LON[,ALT] within -90..90 and -180..180, not " + Quoted(text));
    m.LowLat = v[0];
    m.LowLong = v[1];
    if (v.size() == 3) m.Altitude = v[2];
}

int Show(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    TGeoDB geo;
    OpenExisting(db, geo);
    PrintMetadata(out, ReadMetadata(geo, FindSelected(geo, sel)));
    return kExitOk;
}

// Every given option is applied to the copy m, which is then written once. A bad --date,
// --position or --flags therefore throws before WriteMetadata, and nothing is stored.
int Set(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, sel);
    TMetadata m = ReadMetadata(geo, n);
    const bool texts =
        a.Option("caption") || a.Option("keywords") || a.Option("comment") || a.Option("author");
    // Text options need a BLOB header to hold them. This is checked before any field changes.
    if (texts && !m.HasHeader)
        throw ECliFailure("the entry " + sel.Text() + " has no texts (no BLOB header)");
    // Tested on the option's presence, so an empty --author is refused for system data as well.
    if (a.Option("author") && m.AuthorReadOnly) throw ECliFailure("the author of system data stays as it is");
    if (auto v = a.Option("caption")) m.Caption = *v;
    if (auto v = a.Option("keywords")) m.Keywords = *v;
    if (auto v = a.Option("comment")) m.Comment = *v;
    if (auto v = a.Option("author")) m.Author = *v;
    if (auto v = a.Option("date")) m.DateTime = ParseDate(*v);
    if (auto v = a.Option("position")) ParsePosition(*v, m);
    if (auto v = a.Option("flags")) m.StateFlags = ParseFlagList(*v);
    WriteMetadata(geo, n, m);
    // Reading the entry back prints what was stored rather than what was asked for.
    PrintMetadata(out, ReadMetadata(geo, n));
    return kExitOk;
}

// A selector context whose flag text is empty for every flag value, used by SetAuthor to list
// rows.
TSelectorContext NoFlagText() {
    TSelectorContext context;
    context.FlagText = [](uint32_t) { return std::string(); };
    return context;
}

int SetAuthor(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    // Requests photo entries (btPhoto) and filters their rows by --pattern. A missing --pattern
    // counts as an empty pattern, which the help describes as matching every photo.
    TSelectorRequest request = FixedKindRequest(geo, "", btPhoto, true);
    std::vector<int> entries;
    for (const TSelectorRow& row : SelectorRows(request, a.Option("pattern").value_or(""), NoFlagText()))
        entries.push_back(row.Entry);
    // The "changed:" lines name every selected entry, while the final count is the number
    // SetAuthorOfEntries returns.
    const int changed = SetAuthorOfEntries(geo, entries, a.Positionals[1]);
    for (int n : entries) out << "changed: " << geo.GetEntry(n).Name << "\n";
    out << "entries changed: " << changed << "\n";
    return kExitOk;
}

int ImportXml(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::vector<std::string> files(a.Positionals.begin() + 1, a.Positionals.end());
    TGeoDB geo;
    OpenExisting(db, geo);
    const auto results = ImportPhotoData(geo, files);
    int applied = 0, failed = 0;
    // Added and updated files count as applied. A pdNotFound result without a Problem text is only
    // a notice on out, not a failure. One with a Problem text, and every refusal, goes to err and
    // makes the exit status kExitError.
    for (const TPhotoDataResult& r : results) {
        switch (r.Outcome) {
            case pdAdded:
                out << "added: " << r.Entry << " (" << r.XmlFile << ")\n";
                ++applied;
                break;
            case pdUpdated:
                out << "updated: " << r.Entry << " (" << r.XmlFile << ")\n";
                ++applied;
                break;
            case pdNotFound:
                if (r.Problem.empty()) {
                    out << "no record: " << r.XmlFile << "\n";
                } else {
                    err << CliMessagePrefix("meta import-xml") << r.XmlFile
                        << ": file not found in database: " << r.Problem << "\n";
                    ++failed;
                }
                break;
            case pdRefused:
                err << CliMessagePrefix("meta import-xml") << r.XmlFile << ": refused: " << r.Problem << "\n";
                ++failed;
                break;
        }
    }
    // The thumbnail index is brought up to date after the import whatever the outcomes were.
    TWorkFolder work;
    std::vector<TThumbRecord> records = LoadThumbnailIndex(geo);
    UpdateThumbnailIndex(geo, records, work.Path());
    out << "files: " << files.size() << "\n"
        << "applied: " << applied << "\n";
    return failed == 0 ? kExitOk : kExitError;
}

int ListNames(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string file = a.Positionals[1];
    // OUT is checked against the database file and for writing before the database is opened, so a
    // bad OUT fails without reading anything.
    RefuseDatabaseFile(db, file);
    CheckOutputFile(file);
    std::vector<int> kinds(std::begin(kNameListKinds), std::end(kNameListKinds));
    // --kind narrows the list to one value, which must be in kNameListKinds. "--kind 6" is
    // refused; "--kind 2" leaves kinds = {2}.
    if (auto v = a.Option("kind")) {
        int32_t kind = -1;
        if (!ParseInt32(*v, kind) || std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
            throw ECliUsage("--kind takes one of 1, 2, 3, 4, 5, 8, 9, not " + Quoted(*v));
        kinds = {kind};
    }
    TGeoDB geo;
    OpenExisting(db, geo);
    std::vector<int> entries;
    // Entries are numbered from 1 to NumEntries. Only BLOB entries whose Tag is in kinds are
    // collected, in ascending order.
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        if (e.ItemType == itBLOB && std::find(kinds.begin(), kinds.end(), e.Tag) != kinds.end())
            entries.push_back(n);
    }
    out << "listed: " << WriteNameList(geo, entries, file) << "\n"
        << "file: " << file << "\n";
    return kExitOk;
}

// Updated results go to out. Any other outcome counts as failed and goes to err under the
// command's prefix: a fixed text for uoNoHeader, the quoted file for uoNoFile, and the result's
// own Problem otherwise. One failure is enough for kExitError.
int ReportUpdates(const std::vector<TUpdateResult>& results, std::ostream& out, std::ostream& err,
                  std::string_view command) {
    int failed = 0;
    for (const TUpdateResult& r : results) {
        if (r.Outcome == uoUpdated) {
            out << "updated: " << r.Entry << " (" << r.File << ")\n";
            continue;
        }
        ++failed;
        err << CliMessagePrefix(command) << r.Entry << ": "
            << (r.Outcome == uoNoHeader ? "cannot update document - cannot retrieve meta information"
                : r.Outcome == uoNoFile ? "no such file " + Quoted(r.File)
                                        : r.Problem)
            << "\n";
    }
    return failed == 0 ? kExitOk : kExitError;
}

// Keeps the work folder alive for the whole UpdateEntriesFromFiles call. takeFileName decides
// whether the entry takes its file's name.
int RunUpdates(TGeoDB& geo, const std::vector<std::pair<int, std::string>>& jobs, bool takeFileName,
               std::ostream& out, std::ostream& err, std::string_view command) {
    TWorkFolder work;
    std::vector<TThumbRecord> records = LoadThumbnailIndex(geo);
    return ReportUpdates(UpdateEntriesFromFiles(geo, jobs, takeFileName, records, work.Path()), out, err,
                         command);
}

int Update(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    TGeoDB geo;
    OpenExisting(db, geo);
    // A single job, with takeFileName true so the entry is renamed after FILE.
    return RunUpdates(geo, {{FindSelected(geo, sel), a.Positionals[2]}}, true, out, err, "db update");
}

// Every photo is found before RunUpdates starts, so a file whose name part matches no photo
// (FindDocument answers 0 or less) throws before any payload is replaced. takeFileName stays false
// because the names already match.
int UpdateMany(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    std::vector<std::pair<int, std::string>> jobs;
    for (size_t i = 1; i < a.Positionals.size(); ++i) {
        const std::string& file = a.Positionals[i];
        const std::string name(FileNamePart(file));
        const int n = FindDocument(geo, name, btPhoto);
        if (n <= 0)
            throw ECliFailure("no photo is named " + Quoted(name) + " (" + file + "); nothing was updated");
        jobs.emplace_back(n, file);
    }
    return RunUpdates(geo, jobs, false, out, err, "db update-many");
}

TCliGroup MakeMetaGroup() {
    TCliGroup g;
    g.Name = "meta";
    g.Summary = "Show and change the metadata of entries; XML photo data.";
    g.Notes =
        "DB, NAME and #ITEMID are given as for the \"db\" commands.\n"
        "\n"
        "Exit status: 0 done, 2 error (for import-xml: some file was not applied).\n";
    g.Commands = {
        {"show",
         {"DB", "NAME|#ITEMID"},
         {},
         "show the metadata of an entry",
         "Prints ItemId, name, kind, date, flags (8 hex digits), the corners and the\n"
         "altitude, and for documents with texts caption, keywords, comment, author\n"
         "and source, one \"key: value\" line each.\n",
         Show},
        {"set",
         {"DB", "NAME|#ITEMID"},
         {{"caption", "T"},
          {"keywords", "T"},
          {"comment", "T"},
          {"author", "T"},
          {"date", "D"},
          {"position", "LAT,LON[,ALT]"},
          {"flags", "LIST"}},
         "change the metadata of an entry",
         "D is \"YYYY-MM-DD\", \"YYYY-MM-DD HH:MM:SS\" or unknown. The position sets the\n"
         "lower-left corner (a photo's position) and, with ALT, the altitude. LIST is\n"
         "the flag numbers 0 to 31 to set, separated by commas (the others are\n"
         "cleared), or none. An empty author removes it. Texts are cut to their\n"
         "fields (caption 127 bytes, the others 255). Prints the result as \"show\".\n",
         Set},
        {"set-author",
         {"DB", "AUTHOR"},
         {{"pattern", "P"}},
         "set the author of every photo whose name matches P",
         "P is a pattern as in the data selector (every photo when missing); an empty\n"
         "AUTHOR removes the author. Prints \"changed:\" per photo and \"entries changed:\".\n",
         SetAuthor},
        {"import-xml",
         {"DB", "FILE..."},
         {},
         "import XML photo data files",
         "Each file's record names a photo relative to the file's folder (absolute\n"
         "names and \"..\" are refused). A photo on disk becomes a new entry; else the\n"
         "entry whose name contains the name gets the record's data. Each file is\n"
         "applied whole or not at all; files larger than 10 MB, not well formed or\n"
         "naming an entry twice are refused. Thumbnails are brought up to date.\n"
         "Prints \"added:\" or \"updated:\" per file, then \"files:\" and \"applied:\".\n",
         ImportXml},
        {"list-names",
         {"DB", "OUT"},
         {{"kind", "N"}},
         "write the names of documents to the text file OUT",
         "Lists the kinds 1 to 5, 8 and 9 (or only kind N), one name per line, from\n"
         "the last entry to the first. Prints \"listed:\" and \"file:\".\n",
         ListNames},
    };
    return g;
}

}  // namespace

// Built on the first call and kept for the program's lifetime; later calls return the same group.
const TCliGroup& MetaCommandGroup() {
    static const TCliGroup group = MakeMetaGroup();
    return group;
}

// Unlike the meta group, a new vector is built on every call.
std::vector<TCliCommand> DbUpdateCommands() {
    return {
        {"update",
         {"DB", "NAME|#ITEMID", "FILE"},
         {},
         "replace an entry's payload from FILE",
         "The entry takes FILE's name, its date becomes FILE's modification time and\n"
         "its source path FILE; kind, flags, position and texts stay. A photo's\n"
         "thumbnail is made anew. Prints \"updated:\".\n",
         Update},
        {"update-many",
         {"DB", "FILE..."},
         {},
         "replace the payloads of the photos named like the files",
         "Each FILE replaces the photo of the same name (ignoring the case of A-Z);\n"
         "a file without such a photo stops the command before anything changes.\n"
         "Dates become the files' modification times; thumbnails are made anew.\n"
         "Prints \"updated:\" per photo.\n",
         UpdateMany},
    };
}

}  // namespace velmora
