/*
 * Implements the "photos" commands on top of TGeoDB and the import, date, rename, rotate and
 * thumbnail helpers. Each runner checks its options and file arguments before opening the existing
 * database. It then hands the work to one helper and prints the result as "key: value" lines, with
 * progress and stop reasons on err. The commands that change photo payloads (import, rotate) load
 * the thumbnail index and make a TWorkFolder first, then pass both to the helper so thumbnails
 * follow the change. BringThumbnailsUpToDate and PhotoCommandGroup are the two functions outside
 * the anonymous namespaces.
 */
#include "PhotoCommands.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "CliDatabase.h"
#include "CliWorkFolder.h"
#include "DocumentKinds.h"
#include "KVL_Error.h"
#include "GpsXmlCommands.h"
#include "KVL_GeoDB.h"
#include "PhotoDates.h"
#include "PhotoDuplicates.h"
#include "PhotoImport.h"
#include "PhotoImportList.h"
#include "PhotoInfoCommands.h"
#include "PhotoRename.h"
#include "PhotoRotate.h"
#include "ShellFiles.h"
#include "ThumbnailIndex.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Positional 0 is the DB; the remaining ones go through RequireFiles, which the group notes say
// requires every file to exist.
std::vector<std::string> FileArgs(const TCliArgs& a) {
    return RequireFiles(std::vector<std::string>(a.Positionals.begin() + 1, a.Positionals.end()));
}

// A missing option leaves the default that TImportOptions sets, except ReadMetadata, which is
// always assigned.
TImportOptions ParseImportOptions(const TCliArgs& a) {
    TImportOptions options;
    if (auto scaled = a.Option("scaled")) {
        int32_t pixels = 0;
        // The size must parse and be one of kImportPixelSizes, so "--scaled 900" is refused. With
        // --originals, both the copies and the originals are stored.
        const bool offered = ParseInt32(*scaled, pixels) &&
                             std::find(std::begin(kImportPixelSizes), std::end(kImportPixelSizes), pixels) !=
                                 std::end(kImportPixelSizes);
        if (!offered)
            throw ECliUsage("--scaled must be 600, 800, 1000, 1200 or 1400, not " + Quoted(*scaled));
        options.PixelSize = pixels;
        options.Scaling = a.Flag("originals") ? isScaledAndOriginals : isScaledCopies;
    } else if (a.Flag("originals")) {
        throw ECliUsage("--originals needs --scaled: the originals are kept beside scaled copies");
    }
    if (auto naming = a.Option("naming")) {
        static const std::pair<const char*, TImportNaming> kNamings[] = {{"original", inOriginal},
                                                                         {"prefix", inPrefixOriginal},
                                                                         {"date", inPrefixDate},
                                                                         {"counter", inPrefixCounter}};
        // Looks the rule up by exact text in kNamings; "Date" does not match "date".
        const auto it = std::find_if(std::begin(kNamings), std::end(kNamings),
                                     [&](const auto& n) { return *naming == n.first; });
        if (it == std::end(kNamings))
            throw ECliUsage("--naming must be original, prefix, date or counter, not " + Quoted(*naming));
        options.Naming = it->second;
    }
    if (auto prefix = a.Option("prefix")) {
        // The store keeps only the part of a name behind its last "/".
        if (prefix->find('/') != std::string::npos) throw ECliUsage("--prefix must not contain \"/\"");
        options.Prefix = *prefix;
    }
    if (auto counter = a.Option("counter")) {
        int32_t n = 0;
        // The range 1 to 9999 fits the four digits that the counter naming uses.
        if (!ParseInt32(*counter, n) || n < 1 || n > 9999)
            throw ECliUsage("--counter must be a whole number from 1 to 9999, not " + Quoted(*counter));
        options.Counter = n;
    }
    options.ReadMetadata = !a.Flag("no-metadata");
    return options;
}

// Options and files are checked before the database is opened, so a usage error or a missing file
// leaves the database untouched.
int Import(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TImportOptions options = ParseImportOptions(a);
    const std::vector<std::string> files = FileArgs(a);
    TGeoDB geo;
    OpenExisting(db, geo);
    std::vector<TImportRow> rows;
    AddImportFiles(rows, files, options);
    const TWorkFolder work;
    TPhotoProgress progress;
    // Progress goes to err as "NN% NAME", keeping out for the results.
    progress.OnStep = [&](int percent, const std::string& name) { err << percent << "% " << name << "\n"; };
    std::vector<TThumbRecord> records = LoadThumbnailIndex(geo);
    const bool skipDuplicates = a.Flag("skip-duplicates");
    // The duplicate callback gives the same answer, skipDuplicates, for every check, so either all
    // duplicates are skipped or none.
    const TPhotoImportWithHashes done = ImportPhotosCheckingDuplicates(
        geo, rows, options, work.Path(), records, [&](const TDuplicateCheck&) { return skipDuplicates; }, progress);
    const TPhotoImportReport& report = done.Report;
    const TImportResult& result = report.Import;
    geo.SetDBName("");
    // Skipped and SkippedAs are read in parallel by index: each skipped file's path beside the
    // name it matched.
    for (size_t k = 0; k < done.Skipped.size(); ++k)
        out << "skipped duplicate: " << done.Skipped[k].Path() << " (the same as " << done.SkippedAs[k] << ")\n";
    // Photos without metadata of their own print what they always printed.
    for (const TPhotoBrought& b : result.Brought)
        if (!b.Metadata.Empty()) out << "metadata: " << b.Name << ": " << OwnMetadataText(b.Metadata) << "\n";
    out << "imported: " << result.Imported << "\n"
        << "thumbnails made: " << report.Thumbnails.Made << "\n";
    for (const std::string& name : report.Thumbnails.Failed) out << "no thumbnail: " << name << "\n";
    // An empty StoppedAt means the import ran to its end. Otherwise the stop is printed on out and
    // its reason on err, and the photos imported before it stay.
    if (result.StoppedAt.empty()) return kExitOk;
    out << "stopped at: " << result.StoppedAt << "\n";
    err << CliMessagePrefix("photos import") << "stopped at " << result.StoppedAt << ": " << result.Error
        << "\n";
    return kExitError;
}

// fromExif chooses between DatesFromExif and DatesFromFiles and sets the label of the missing
// lines. Files without a date and files that match no entry are only listed, so the exit status
// stays kExitOk.
int Dates(const TCliArgs& a, std::ostream& out, bool fromExif) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::vector<std::string> files = FileArgs(a);
    TGeoDB geo;
    OpenExisting(db, geo);
    const TDatesResult result = fromExif ? DatesFromExif(geo, files) : DatesFromFiles(geo, files);
    geo.SetDBName("");
    out << "changed: " << result.Changed << "\n";
    for (const auto& f : result.Missing) out << (fromExif ? "no EXIF date: " : "no file date: ") << f << "\n";
    for (const auto& f : result.NotInDatabase) out << "not in database: " << f << "\n";
    return kExitOk;
}

int RefreshIndex(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    // Uses the same BringThumbnailsUpToDate defined below. "index:" tells whether the index was
    // saved.
    const TThumbnailRefresh thumbs = BringThumbnailsUpToDate(geo);
    geo.SetDBName("");
    out << "records kept: " << thumbs.Kept << "\n"
        << "records dropped: " << thumbs.Dropped << "\n"
        << "thumbnails made: " << thumbs.Made << "\n"
        << "index: " << (thumbs.Saved ? "saved" : "unchanged") << "\n";
    return kExitOk;
}

int Rotate(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& direction = a.Positionals[2];
    // The direction is checked before the database is opened; "cw" is passed on as true and "ccw"
    // as false.
    if (direction != "cw" && direction != "ccw")
        throw ECliUsage("the direction must be cw or ccw, not " + Quoted(direction));
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, ParseSelector(a.Positionals[1]));
    // Only a BLOB entry tagged btPhoto is turned; any other selected entry is a failure that names
    // it.
    if (geo.GetEntry(n).ItemType != itBLOB || geo.GetEntry(n).Tag != btPhoto)
        throw ECliFailure(Quoted(geo.GetEntry(n).Name) + " is no photo");
    const TWorkFolder work;
    std::vector<TThumbRecord> records = LoadThumbnailIndex(geo);
    const TRotateResult result = RotatePhotoEntry(geo, n, direction == "cw", records, work.Path());
    out << "turned: " << (result.Lossless ? "lossless" : "re-encoded") << "\n"
        << "size: " << result.Width << " x " << result.Height << "\n";
    CloseAndPrintStored(geo, n, out);
    return kExitOk;
}

// --map is required and must exist. Its content is parsed before the database is opened, so a
// malformed map changes nothing.
int Rename(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::optional<std::string> map = a.Option("map");
    if (!map) throw ECliUsage("--map FILE is required");
    const std::vector<std::string> files = RequireFiles({*map});
    std::vector<TRenamePair> pairs;
    try {
        pairs = ParseRenameMap(ReadWholeFile(files.front()));
    } catch (const EKVLError& e) {
        // An EKVLError from reading or parsing becomes a failure that names the map file.
        throw ECliFailure(Quoted(*map) + ": " + e.what());
    }
    TGeoDB geo;
    OpenExisting(db, geo);
    std::vector<TThumbRecord> records = LoadThumbnailIndex(geo);
    // Renames are applied among the photo entries only, with the thumbnail index passed along.
    const std::vector<TRenameResult> results = ApplyPhotoRenames(geo, PhotoEntries(geo), pairs, records);
    geo.SetDBName("");
    int renamed = 0, problems = 0;
    // rnUnchanged counts neither as renamed nor as a problem. Not-found and refused pairs are
    // printed on out, not err, and make the exit status kExitFound, which the notes give as 1.
    for (const TRenameResult& r : results) {
        const std::string pair = Quoted(r.Pair.OldName) + " -> " + Quoted(r.Pair.NewName);
        switch (r.Outcome) {
            case rnRenamed: ++renamed; break;
            case rnUnchanged: break;
            case rnNotFound:
                ++problems;
                out << "no such photo: " << Quoted(r.Pair.OldName) << "\n";
                break;
            case rnRefused:
                ++problems;
                out << "refused: " << pair << ": " << RenameRefusalText(r.Refusal) << "\n";
                break;
        }
    }
    out << "renamed: " << renamed << "\n";
    return problems == 0 ? kExitOk : kExitFound;
}

}  // namespace

// Loads the index, keeps a work folder alive during the update and returns what
// UpdateThumbnailIndex reports.
TThumbnailRefresh BringThumbnailsUpToDate(TGeoDB& geo) {
    const TWorkFolder work;
    std::vector<TThumbRecord> records = LoadThumbnailIndex(geo);
    return UpdateThumbnailIndex(geo, records, work.Path());
}

namespace {

TCliGroup MakePhotoGroup() {
    TCliGroup g;
    g.Name = "photos";
    g.Summary = "Import, turn and rename photos, set their dates, keep their thumbnails up to date, show neighbours and EXIF data.";
    g.Notes =
        "DB is given as for the \"db\" commands; FILES are one or more photo files,\n"
        "all of which must exist.\n"
        "\n"
        "Exit status: 0 done, 1 a rename pair not applied, 2 error (an import that\n"
        "stopped at a bad file included).\n";
    // The last three commands come from their own builder functions rather than from this file.
    g.Commands = {
        {"import",
         {"DB", "FILES..."},
         {{"scaled", "PIXELS"},
          {"originals", ""},
          {"naming", "RULE"},
          {"prefix", "P"},
          {"counter", "N"},
          {"skip-duplicates", ""},
          {"no-metadata", ""}},
         "import photos and make their thumbnails",
         "The files are imported in the order of their names, as they are or, with\n"
         "--scaled, as JPEG copies whose longer edge is at most PIXELS (600, 800,\n"
         "1000, 1200 or 1400); --originals stores the original files beside the\n"
         "copies. The entries are named by RULE: original (the file name, the\n"
         "default), prefix (P and the file name), date (P and the file's date and\n"
         "time) or counter (P and four digits counting from N, 1 to 9999). P is\n"
         "\"country_\" unless given.\n"
         "Progress goes to standard error as \"NN% NAME\" lines. Then the thumbnails\n"
         "of the new photos are made and the thumbnail index is saved.\n"
         "Prints \"imported:\" and \"thumbnails made:\". A file that can't be scaled\n"
         "stops the import: the photos before it stay imported, \"stopped at:\" names\n"
         "the file, the reason goes to standard error and the exit status is 2.\n"
         "Each imported file's content hash (SHA-256) is kept in the database's\n"
         "catalogue; with --skip-duplicates a file whose content a photo of the\n"
         "database (or an earlier file of the list) already has is not imported and\n"
         "is listed as \"skipped duplicate: FILE (the same as NAME)\".\n"
         "Each photo's own metadata goes into its entry: the EXIF capture time (as\n"
         "dates-from-exif reads it) as its date, the EXIF GPS position and altitude\n"
         "(else XMP's) as its position, the IPTC and XMP keywords and the IPTC\n"
         "caption (else XMP's description) as its keywords and caption. A line\n"
         "\"metadata: NAME: ...\" says what each photo that brought any got from it.\n"
         "--no-metadata imports the files without it, as before: dated by their\n"
         "modification times, without position, keywords or caption.\n",
         Import},
        {"dates-from-exif",
         {"DB", "FILES..."},
         {},
         "set photo dates from the capture time in the files' EXIF data",
         "The entry named like each file (case ignored) gets the file's EXIF capture\n"
         "time as its date. Prints \"changed:\", then a \"no EXIF date:\" line for each\n"
         "file without a usable capture time and a \"not in database:\" line for each\n"
         "file that no entry is named like.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Dates(a, out, true); }},
        {"dates-from-file",
         {"DB", "FILES..."},
         {},
         "set photo dates from the files' modification times",
         "As dates-from-exif, with the files' modification times; a file whose time\n"
         "can't be read is listed as \"no file date:\".\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Dates(a, out, false); }},
        {"thumbnails",
         {"DB"},
         {},
         "bring the thumbnails and their index up to date",
         "Drops the index records of photos that are gone and makes the thumbnails\n"
         "of JPEG photos that have none. Prints \"records kept:\", \"records dropped:\",\n"
         "\"thumbnails made:\" and \"index:\" (saved or unchanged).\n",
         RefreshIndex},
        {"rotate",
         {"DB", "NAME", "DIRECTION"},
         {},
         "turn a photo by 90 degrees and make its thumbnail anew",
         "NAME is the photo's name (case of A-Z ignored) or #ITEMID; DIRECTION is cw\n"
         "(clockwise) or ccw, as the photo shows. The turn is lossless when the\n"
         "photo is made of whole JPEG blocks, else the photo is encoded anew at\n"
         "quality 95 with its EXIF data kept. Its date, position, flags and texts\n"
         "stay, and so does the original kept beside a scaled copy. Prints\n"
         "\"turned:\" (lossless or re-encoded), \"size:\" and the stored entry.\n",
         Rotate},
        {"rename",
         {"DB"},
         {{"map", "FILE"}},
         "rename photos after a map of old and new names",
         "FILE holds one \"old=new\" pair per line (split at the first \"=\"; empty\n"
         "lines and lines starting with \"#\" are skipped). Every new name is checked\n"
         "before anything is renamed: it may not be empty, hold \"/\", \"\\\", \"..\" or\n"
         "control characters, be longer than 59 bytes, be given twice or be the\n"
         "name of another entry (letter case ignored). A refused pair leaves its\n"
         "photo alone. Prints \"no such photo:\" and \"refused:\" lines, then\n"
         "\"renamed:\"; exit status 1 when a pair was not applied.\n"
         "Example line: IMG_0001.jpg=Lake_2024-07-15_001.jpg\n",
         Rename},
        PhotoNeighboursCommand(),
        PhotoExifCommand(),
        PhotoExportPositionsCommand(),
    };
    return g;
}

}  // namespace

// Built on the first call and kept for the program's lifetime; every call returns the same group.
const TCliGroup& PhotoCommandGroup() {
    static const TCliGroup group = MakePhotoGroup();
    return group;
}

}  // namespace velmora
