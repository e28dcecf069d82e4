/*
 * Implements the GPX and KML commands. Import reads a file with ReadGpsXmlFile, rejects it if the
 * detected format is not the command's, and stores the table as a position-data entry. Export
 * finds a position-data entry by name and writes its text to a file. ExportPhotoPositions writes
 * the chosen photos' positions as waypoints. Every command checks its arguments, and the file it
 * reads or the target it writes, before opening the database. Every command clears the database
 * name before printing or writing the file.
 */
#include "GpsXmlCommands.h"

#include <filesystem>

#include "CliDatabase.h"
#include "CliHome.h"
#include "CliTrack.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "GeoDBTypes.h"
#include "GpsXml.h"
#include "KVL_GeoDB.h"
#include "PosDataEntry.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

// Any format other than Gpx is reported as "KML".
const char* FormatName(TGpsXmlFormat format) { return format == TGpsXmlFormat::Gpx ? "GPX" : "KML"; }

int Import(const TCliArgs& a, std::ostream& out, TGpsXmlFormat wanted) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    // An empty path is a usage error. A missing path or a directory is a failure, reported before
    // anything is parsed.
    if (file.empty()) throw ECliUsage("FILE must not be empty");
    if (!std::filesystem::is_regular_file(file)) throw ECliFailure(Quoted(file) + " is no readable file");
    // The entry name defaults to the file-name part of FILE. An explicit empty --name is refused
    // rather than falling back to that default.
    std::string name = std::string(FileNamePart(file));
    if (auto given = a.Option("name")) {
        if (given->empty()) throw ECliUsage("--name must not be empty");
        name = *given;
    }
    TCliHome home;
    TGpsXmlStats stats;
    std::string why;
    TGpsXmlFormat format{};
    // On failure this returns nullopt and puts the reason in why. The format out-parameter reports
    // which format the file turned out to be.
    std::optional<TPosDataTable> table =
        ReadGpsXmlFile(file, home.Bf().Translate("Converted Position Data"), &stats, &format, &why);
    if (!table) throw ECliFailure(Quoted(file) + ": " + why + "; nothing stored");
    // The format is checked only after parsing, so import-gpx on a KML file fails with "is a KML
    // file, not GPX". The database has not been opened yet, so nothing is stored.
    if (format != wanted)
        throw ECliFailure(Quoted(file) + " is a " + FormatName(format) + " file, not " + FormatName(wanted) +
                          "; nothing stored");
    TGeoDB geo;
    OpenExisting(db, geo);
    // The table is moved in and stamped with PosDataNow(). saved.Replaced tells whether an
    // existing entry of that name was overwritten.
    const TPosDataSaved saved = SavePosDataEntry(geo, name, std::move(*table), home.Bf(), PosDataNow());
    // The printed name is read back from the stored entry rather than taken from the requested
    // name.
    const TGeoDBEntry e = geo.GetEntry(saved.Entry);
    geo.SetDBName("");
    out << "entry: " << saved.Entry << "\n"
        << "name: " << e.Name << "\n"
        << "replaced: " << (saved.Replaced ? "yes" : "no") << "\n"
        << "points: " << stats.Points << "\n"
        << "waypoints: " << stats.Waypoints << "\n"
        << "routes: " << stats.Routes << "\n"
        << "tracks: " << stats.Tracks << "\n"
        << "segments: " << stats.Segments << "\n"
        << "skipped points: " << stats.Skipped << "\n";
    return kExitOk;
}

// Shared by both exports. It refuses an empty path, then runs the output-file and database-file
// checks, all before the database is opened.
void CheckTarget(const TDbName& db, const std::string& file) {
    if (file.empty()) throw ECliUsage("FILE must not be empty");
    CheckOutputFile(file);
    RefuseDatabaseFile(db, file);
}

int Export(const TCliArgs& a, std::ostream& out, TGpsXmlFormat format) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    const std::string& file = a.Positionals[2];
    if (name.empty()) throw ECliUsage("NAME must not be empty");
    CheckTarget(db, file);
    TGeoDB geo;
    OpenExisting(db, geo);
    // Only entries of the position-data kind are searched; zero or less means none was found.
    const int entry = FindDocument(geo, name, btPositionData);
    if (entry <= 0) throw ECliFailure("no position data named " + Quoted(name));
    TCliHome home;
    std::string why;
    size_t points = 0;
    // Returns nullopt with a reason in why when no text can be made. points receives the number of
    // points written.
    const std::optional<std::string> text = PosDataEntryAsGpsXml(geo, entry, format, home.Bf(), &why, &points);
    // The name is cleared before the possible throw below, so the database is released on both
    // paths.
    geo.SetDBName("");
    if (!text) throw ECliFailure(Quoted(name) + ": " + why);
    // The file is written only after the full text exists, so a failed conversion leaves any
    // existing FILE untouched.
    WriteFileReplacing(file, *text);
    out << "written: " << file << "\n"
        << "points: " << points << "\n";
    return kExitOk;
}

int ExportPhotoPositions(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    const bool gpx = a.Flag("gpx"), kml = a.Flag("kml");
    // Equal flags cover both cases that are refused: neither flag given, or both given.
    if (gpx == kml) throw ECliUsage("give one of --gpx and --kml");
    CheckTarget(db, file);
    TGeoDB geo;
    OpenExisting(db, geo);
    // An absent --photos passes the empty string as the pattern.
    const std::vector<int> photos = ChosenPhotos(geo, a.Option("photos").value_or(""));
    size_t placed = 0;
    const std::string text = PhotoPositionsAsGpsXml(geo, photos, gpx ? TGpsXmlFormat::Gpx : TGpsXmlFormat::Kml,
                                                    FileNamePart(file), &placed);
    geo.SetDBName("");
    WriteFileReplacing(file, text);
    out << "written: " << file << "\n"
        << "photos: " << photos.size() << "\n"
        << "with a position: " << placed << "\n";
    return kExitOk;
}

}  // namespace

std::vector<TCliCommand> PosDataGpsXmlCommands() {
    // Shared by both imports; the KML command prefixes its own paragraph.
    const std::string importDetails =
        "Waypoints, routes and tracks with their segments become the rows of one\n"
        "entry: Latitude, Longitude, Height (when given), Time (UTC, when given),\n"
        "Symbol, Name, and Part (\"waypoint\", \"route N\" or \"track N/M\", segment M of\n"
        "track N), which an export turns back into the same structure. Points without\n"
        "a readable position are left out and counted as \"skipped points:\". Prints\n"
        "\"entry:\", \"name:\", \"replaced:\", \"points:\", \"waypoints:\", \"routes:\",\n"
        "\"tracks:\", \"segments:\" and \"skipped points:\".\n";
    const std::string exportDetails =
        "Writes the entry's points (rows without a readable position left out) to\n"
        "FILE, replacing it. A table with a Part column keeps its waypoints, routes\n"
        "and track segments; any other table is one track. Times are written as UTC.\n"
        "Prints \"written:\" and \"points:\".\n";
    // Each lambda fixes the format for Import or Export and ignores the error stream.
    return {
        {"import-gpx",
         {"DB", "FILE"},
         {{"name", "NAME"}},
         "import the waypoints, routes and tracks of a GPX 1.0 or 1.1 file",
         importDetails,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Import(a, out, TGpsXmlFormat::Gpx); }},
        {"import-kml",
         {"DB", "FILE"},
         {{"name", "NAME"}},
         "import the placemarks (points, lines, gx:Tracks) of a KML file",
         "A Placemark's Point is a waypoint named like the Placemark; its LineStrings\n"
         "and gx:Tracks are the segments of one track.\n" + importDetails,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Import(a, out, TGpsXmlFormat::Kml); }},
        {"export-gpx",
         {"DB", "NAME", "FILE"},
         {},
         "write a position-data entry as a GPX 1.1 file",
         exportDetails,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Export(a, out, TGpsXmlFormat::Gpx); }},
        {"export-kml",
         {"DB", "NAME", "FILE"},
         {},
         "write a position-data entry as a KML file",
         exportDetails,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Export(a, out, TGpsXmlFormat::Kml); }},
    };
}

TCliCommand PhotoExportPositionsCommand() {
    return {"export-positions",
            {"DB", "FILE"},
            {{"gpx", ""}, {"kml", ""}, {"photos", "PATTERN"}},
            "write the photos' positions as GPX or KML waypoints",
            "Each photo (all, or those whose name matches PATTERN as the entry chooser\n"
            "matches) that has a position becomes a waypoint named like the photo, with\n"
            "its altitude when it has one. No time is written: capture times are the\n"
            "camera's clock, not UTC. One of --gpx and --kml is required. Prints\n"
            "\"written:\", \"photos:\" and \"with a position:\".\n",
            ExportPhotoPositions};
}

}  // namespace velmora
