/*
 * Implements two read-only photo commands. The first lists the photos nearest to one photo of an
 * existing database; the second prints what the image reader finds in each given file. Neighbours
 * checks the database name and --count, opens the database, looks up the photo entry and prints
 * the rows that NeighbourRows returns. Exif runs PrintExif once per file. The two factory
 * functions at the end bind each handler to its command name, arguments, options and help texts.
 */
#include "PhotoInfoCommands.h"

#include "CliDatabase.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "ExifPosition.h"
#include "ImgData.h"
#include "KVL_GeoDB.h"
#include "NeighbourList.h"

namespace velmora {
namespace {

// Strips blanks only, not tabs; empty or all-blank text gives "". Example: " ab " has first 1 and
// last 2, so the length is 2 and the result is "ab".
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int Neighbours(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    int32_t count = 10;
    // --count defaults to 10; a value that does not parse or is below 1 is a usage error.
    if (const auto text = a.Option("count"); text && (!ParseInt32(*text, count) || count < 1))
        throw ECliUsage("--count must be a whole number of at least 1, not " + Quoted(*text));
    TGeoDB geo;
    OpenExisting(db, geo);
    // Any result of 0 or below counts as "not found".
    const int entry = FindDocument(geo, name, btPhoto);
    if (entry <= 0) throw ECliFailure("no photo named " + Quoted(name));
    const std::vector<TNeighbourRow> rows = NeighbourRows(geo, entry);
    // An empty row list is read as the photo having no position.
    if (rows.empty()) throw ECliFailure(Quoted(name) + " has no position: it has no neighbours");
    // The photo itself comes first, marked "*"; then the nearest others.
    for (size_t i = 0; i < rows.size() && i <= static_cast<size_t>(count); ++i) {
        // The distance text is trimmed so that padded column text prints cleanly; only the photo's
        // own row carries "*" and gets no " km" suffix.
        const std::string distance = Trimmed(rows[i].Distance);
        out << (distance == "*" ? "*" : distance + " km") << "\t" << geo.GetEntry(rows[i].Entry).Name << "\t"
            << rows[i].Title << "\n";
    }
    return kExitOk;
}

void PrintExif(const std::string& file, std::ostream& out) {
    TimgData reader(kListTags);
    reader.ProcessFile(file);
    out << "file: " << file << "\n";
    const TImageInfo* info = reader.ImageInfo();
    const std::string date = reader.DateTimeText();
    // The capture-time line is printed for every file, even when ImageInfo gives null; the camera,
    // size and position lines need the info block.
    out << "capture time: " << (date.empty() ? "none" : date) << "\n";
    if (info) {
        // Make and model are trimmed one by one, joined by a blank and trimmed again, so a missing
        // make or model leaves no stray blank; when both are missing the line reads "none".
        const std::string camera = Trimmed(Trimmed(info->CameraMake) + " " + Trimmed(info->CameraModel));
        out << "camera: " << (camera.empty() ? "none" : camera) << "\n";
        // The size is printed only when both dimensions are positive.
        if (info->Width > 0 && info->Height > 0) out << "size: " << info->Width << " x " << info->Height << "\n";
        if (const std::optional<TExifPosition> gps = ExifGpsPosition(*info)) {
            out << "position: " << Fixed6(gps->Lat) << ", " << Fixed6(gps->Long);
            if (gps->Altitude) out << ", " << FormatNumber("%.1f", *gps->Altitude) << " m";
            out << "\n";
        } else {
            out << "position: none\n";
        }
    }
    // "<none>" when the file read cleanly.
    out << "reader: " << (reader.ErrorText().empty() ? std::string(kExifErrNotExif) : reader.ErrorText()) << "\n";
}

int Exif(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const std::vector<std::string> files = RequireFiles(a.Positionals);
    for (size_t i = 0; i < files.size(); ++i) {
        // Puts an empty line between files but none before the first.
        if (i > 0) out << "\n";
        PrintExif(files[i], out);
    }
    return kExitOk;
}

}  // namespace

TCliCommand PhotoNeighboursCommand() {
    return {"neighbours",
            {"DB", "NAME"},
            {{"count", "N"}},
            "list the photos nearest to a photo",
            "Prints the photo NAME itself (distance \"*\"), then its N nearest photos\n"
            "(10 by default), nearest first, as the neighbour list shows them: distance\n"
            "in km, entry name and caption (or the name in brackets). Photos without a\n"
            "position are left out; a photo without one has no neighbours (status 2).\n",
            Neighbours};
}

TCliCommand PhotoExifCommand() {
    return {"exif",
            {"FILES..."},
            {},
            "show what the EXIF reader finds in photo files",
            "For each file: \"file:\", \"capture time:\" (the text the date commands take,\n"
            "or none), and when the file has an EXIF block \"camera:\", \"size:\" (when\n"
            "the block gives one) and \"position:\" (latitude, longitude and altitude\n"
            "from the GPS tags, or none); last \"reader:\", \"<none>\" or what was wrong\n"
            "with the file. Files are separated by an empty line.\n",
            Exif};
}

}  // namespace velmora
