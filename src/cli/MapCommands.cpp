/*
 * Builds the "maps" command group and the helpers that other map commands share. Each command
 * parses its arguments, opens an existing database as a TGeoDB and works through the stored-map
 * functions: import, export, lookup by position, and copy from another database. It prints each
 * resulting map with PrintMap, which reads the calibration entry again and takes the corner box
 * from the entry. Outcomes reported as a TMapMessage are translated into the home directory's
 * language before printing. MapCommandGroup builds the group once and returns the same object
 * afterwards.
 */
#include "MapCommands.h"

#include <cstdio>
#include <filesystem>

#include "CliDatabase.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "GeneratedMapCommands.h"
#include "MapCalibrationCommands.h"
#include "MapPrintCommand.h"
#include "MapRenderCommand.h"
#include "PhotoPositions.h"
#include "StoredMaps.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

bool ParseDegrees(const std::string& text, double limit, double& value) {
    size_t used = 0;
    try {
        // std::stod skips leading whitespace, reports how many characters it used, and throws when
        // there is no number or the value is out of range. Both throws land in the catch.
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    // Requiring every character to be used refuses trailing text such as "45N". The range test
    // also refuses NaN, for which both comparisons are false.
    return used == text.size() && value >= -limit && value <= limit;
}

}  // namespace

// One line per map: entry number, name, model, corner box, caption.
void PrintMap(std::ostream& out, TGeoDB& geo, int n) {
    TCalibData data;
    int model = 0;
    bool read = false;
    try {
        // A calibration that throws while being read is treated like one that does not read, and
        // the line ends in "(no calibration)".
        read = ReadStoredMap(geo, n, data, model);
    } catch (const EKVLGeoMapError&) {
    }
    const TGeoDBEntry e = geo.GetEntry(n);
    char number[16];
    // Zero-pads the entry number to six digits, so entry 42 gives "[000042] ".
    std::snprintf(number, sizeof number, "[%06d] ", n);
    out << number << e.Name;
    if (!read) {
        out << "\t(no calibration)\n";
        return;
    }
    // Model numbers 0..3 are printed by name and any other number as "unknown". The corner box
    // comes from the entry's LowLat/HighLat and LowLong/HighLong, not from the calibration data.
    out << '\t' << (model >= 0 && model <= 3 ? CalibModelFileName(static_cast<TCalibModel>(model)) : "unknown")
        << '\t' << Degrees(e.LowLat) << ".." << Degrees(e.HighLat) << '\t' << Degrees(e.LowLong) << ".."
        << Degrees(e.HighLong) << '\t' << data.Caption << '\t'
        << (FindMapImageEntry(geo, data.MapName) > 0 ? "image" : "no image") << "\n";
}

void SayMapMessage(std::ostream& stream, TCliHome& home, const TMapMessage& m) {
    // A message with an empty key prints nothing.
    if (!m.Key.empty()) stream << home.Bf().Translate(m.Key, m.Params) << "\n";
}

namespace {

int ListCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    TGeoDB geo;
    OpenExisting(ParseDbName(a.Positionals[0]), geo);
    for (int n : StoredMapEntries(geo)) PrintMap(out, geo, n);
    geo.SetDBName("");
    return kExitOk;
}

int ImportCmd(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    if (!fs::is_regular_file(file)) throw ECliFailure("file " + Quoted(file) + " does not exist");
    TGeoDB geo;
    OpenExisting(db, geo);
    const TMapImportResult r = ImportMapFile(geo, file, MapNow());
    TCliHome home;
    // A CalEntry of 0 is the failure case. Only its message is shown, on the error stream, and the
    // command returns the error status.
    if (r.CalEntry == 0) {
        SayMapMessage(err, home, r.Message);
        geo.SetDBName("");
        return kExitError;
    }
    out << "calibration entry: " << r.CalEntry << "\n"
        << "image entry: " << r.ImageEntry << "\n";
    PrintMap(out, geo, r.CalEntry);
    geo.SetDBName("");
    return kExitOk;
}

int ExportCmd(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& base = a.Positionals[2];
    if (base.empty()) throw ECliUsage("OUTBASE must not be empty");
    // Both output paths are checked before the database opens, so a refused .xml or .jpg path
    // stops the export before anything is read.
    for (const char* ext : {".xml", ".jpg"}) {
        CheckOutputFile(base + ext);
        RefuseDatabaseFile(db, base + ext);
    }
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindStoredMap(geo, a.Positionals[1]);
    const TMapExportResult r = ExportMap(geo, n, base);
    geo.SetDBName("");
    TCliHome home;
    // Success depends only on the message key. MSG_MAPEXPORT_COMPLETE goes to out with kExitOk;
    // any other key goes to err with kExitError.
    const bool complete = r.Message.Key == "MSG_MAPEXPORT_COMPLETE";
    SayMapMessage(complete ? out : err, home, r.Message);
    return complete ? kExitOk : kExitError;
}

// What FindCmd looks up: LAT LONG, or the photo named by --photo. Checked
// before the database opens.
struct TFindTarget {
    // Set when --photo is given; Lat and Long are then filled in from the photo after the database
    // opens.
    std::optional<std::string> Photo;
    double Lat = 0, Long = 0;
};

TFindTarget ParseFindTarget(const TCliArgs& a) {
    TFindTarget t;
    // LAT and LONG are optional positionals and are treated as absent when empty, so emptiness
    // tells which form the user chose.
    const std::string& latText = a.Positionals[1];
    const std::string& lonText = a.Positionals[2];
    t.Photo = a.Option("photo");
    if (t.Photo) {
        // Exactly one form must be given: --photo together with any coordinate is a usage error,
        // and so is giving neither.
        if (!latText.empty() || !lonText.empty()) throw ECliUsage("give LAT LONG or --photo NAME, not both");
        return t;
    }
    if (latText.empty() || lonText.empty()) throw ECliUsage("give LAT LONG or --photo NAME");
    if (!ParseDegrees(latText, 90, t.Lat)) throw ECliUsage("LAT must be a number of degrees, -90 to 90");
    if (!ParseDegrees(lonText, 180, t.Long)) throw ECliUsage("LONG must be a number of degrees, -180 to 180");
    return t;
}

int FindCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TFindTarget target = ParseFindTarget(a);
    TGeoDB geo;
    OpenExisting(db, geo);
    if (target.Photo) {
        const int n = FindDocument(geo, *target.Photo, btPhoto);
        if (n <= 0) throw ECliFailure("no photo named " + Quoted(*target.Photo));
        const TGeoDBEntry e = geo.GetEntry(n);
        // HasNoPosition refuses a photo with no position. Otherwise the entry's low corner, LowLat
        // and LowLong, serves as the photo's position.
        if (HasNoPosition(e)) throw ECliFailure(Quoted(*target.Photo) + " has no position");
        target.Lat = e.LowLat;
        target.Long = e.LowLong;
    }
    const std::vector<int> maps = MapsContaining(geo, target.Lat, target.Long);
    for (int n : maps) PrintMap(out, geo, n);
    geo.SetDBName("");
    // Finding no containing map is not an error but has its own status, kExitFound, which the
    // group notes give as 1.
    return maps.empty() ? kExitFound : kExitOk;
}

int CopyFromCmd(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB other("GeoDB2");
    OpenOtherDatabase(db, a.Positionals[1], other);
    std::vector<int> entries;
    // Positionals from the third on name maps of OTHERDB. Each is resolved before DB opens, so one
    // unknown name throws before anything is copied.
    for (size_t i = 2; i < a.Positionals.size(); ++i) entries.push_back(FindStoredMap(other, a.Positionals[i]));
    TGeoDB geo;
    OpenExisting(db, geo);
    const TMapCopyResult r = CopyMapsFromOtherDb(geo, other, entries);
    TCliHome home;
    for (const TMapMessage& m : r.Problems) SayMapMessage(err, home, m);
    out << "copied: " << r.Copied << "\n";
    // The maps as they now stand in DB.
    for (int m : entries)
        if (const int n = FindDocument(geo, other.GetEntry(m).Name, btMapCal); n > 0) PrintMap(out, geo, n);
    geo.SetDBName("");
    // Any reported problem gives the error status, even when some maps were copied.
    return r.Problems.empty() ? kExitOk : kExitError;
}

TCliGroup MakeMapGroup() {
    TCliGroup g;
    g.Name = "maps";
    g.Summary =
        "List, find, copy, import, export, make (blank, whole-earth, satellite), fetch, calibrate, check, render and "
        "print the calibrated maps of a "
        "database.";
    g.Notes =
        "DB is given as for the \"db\" commands. A stored map is a calibration entry\n"
        "(kind 1, named \"<map>.xml\") and its image entry (kind 2); NAME is the\n"
        "calibration entry's name, with or without \".xml\" (ignoring the case of A-Z).\n"
        "Maps are printed one per line, tab-separated: \"[NNNNNN] NAME\" (entry number in\n"
        "six digits), the model, the latitude and longitude ranges of the corners, the\n"
        "caption, and \"image\" or \"no image\".\n"
        "\n"
        "Exit status: 0 done, 1 \"find\" found no map, 2 error.\n";
    g.Commands = {
        {"list", {"DB"}, {}, "list the stored maps", "", ListCmd},
        {"import",
         {"DB", "CALFILE"},
         {},
         "store a calibration file and its map image",
         "The image is looked for as the file's \"map\" attribute names it, then beside\n"
         "the calibration file, then in the current folder. Both files become new\n"
         "entries under their file names. Prints \"calibration entry:\", \"image entry:\"\n"
         "and the map's line.\n",
         ImportCmd},
        {"export",
         {"DB", "NAME", "OUTBASE"},
         {},
         "write a stored map as OUTBASE.xml and OUTBASE.jpg",
         "The calibration file names OUTBASE.jpg (full path) as its image and the\n"
         "entry's name as its caption; the image entry's bytes are written as they are.\n",
         ExportCmd},
        {"find",
         {"DB", "[LAT]", "[LONG]"},
         {{"photo", "NAME"}},
         "list the stored maps whose corners hold a position or a photo",
         "LAT and LONG in decimal degrees, north and east positive; or --photo NAME,\n"
         "the position of that photo (a photo without one is refused).\n",
         FindCmd},
        {"copy-from",
         {"DB", "OTHERDB", "NAME..."},
         {},
         "copy stored maps from another database with their images",
         "NAME names a stored map of OTHERDB as above. Prints \"copied:\" and the copied\n"
         "maps as they stand in DB; a map whose calibration does not read or whose\n"
         "image is missing is reported and gives exit status 2.\n",
         CopyFromCmd},
        MapRenderCommand(),
        MapPrintCommand(),
        MapBlankCommand(),
        MapWholeEarthCommand(),
        MapSatelliteCommand(),
        MapFetchCommand(),
    };
    // The calibration commands are appended last, after the fixed list.
    for (TCliCommand& command : MapCalibrationCommands()) g.Commands.push_back(std::move(command));
    return g;
}

}  // namespace

int FindStoredMap(TGeoDB& geo, const std::string& name) {
    // Tries the exact entry name first, then with ".xml" added. So "Alps" finds "Alps.xml", while
    // "Alps.xml" matches on the first try.
    if (const int n = FindDocument(geo, name, btMapCal)) return n;
    if (const int n = FindDocument(geo, name + ".xml", btMapCal)) return n;
    throw ECliFailure("no stored map named " + Quoted(name) + " (see \"maps list\")");
}

const TCliGroup& MapCommandGroup() {
    // A function-local static: the group is built on the first call and the same object is
    // returned afterwards.
    static const TCliGroup group = MakeMapGroup();
    return group;
}

}  // namespace velmora
