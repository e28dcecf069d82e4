/*
 * Implements the map commands that make or fetch a calibrated map and store it in a database. The
 * blank, whole-earth and satellite handlers parse --extent (with an optional --size) and --name
 * before opening the database. Each then writes its picture and calibration into a TWorkFolder,
 * and StoreGeneratedMap loads that calibration, sets the picture size and stores both as the named
 * map. Fetch downloads an archive and imports it instead, and reports a failed import on the error
 * stream with kExitError.
 */
#include "GeneratedMapCommands.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "CalibrationFile.h"
#include "CliDatabase.h"
#include "CliHome.h"
#include "CliWorkFolder.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "MapCommands.h"
#include "ShellFiles.h"
#include "StoredMaps.h"

namespace velmora {
namespace {

// "S,W,N,E" in decimal degrees.
TBlankMapLayout ParseExtent(const std::string& text) {
    // The fields alternate between latitude (even index, limit 90) and longitude (odd index, limit
    // 180). Worked example: "-10,20,5,35" gives Bottom -10, Left 20, Top 5 and Right 35. Equal
    // south and north, or equal west and east, are refused because the map would have no area.
    double v[4] = {};
    const std::vector<std::string> fields = CommaFields(text, 4);
    for (size_t i = 0; i < 4; ++i)
        if (fields.empty() || !ParseDouble(fields[i], v[i]))
            throw ECliUsage("--extent must be S,W,N,E: four numbers of degrees separated by commas");
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v[i]) > (i % 2 == 0 ? 90 : 180))
            throw ECliUsage("--extent: latitudes lie within -90..90, longitudes within -180..180");
    if (v[0] == v[2] || v[1] == v[3]) throw ECliUsage("--extent has no area: S and N, W and E must differ");
    TBlankMapLayout s;
    s.Bottom = v[0];
    s.Left = v[1];
    s.Top = v[2];
    s.Right = v[3];
    return s;
}

void ParseSize(const std::string& text, TBlankMapLayout& s) {
    const size_t x = text.find('x');
    int32_t w = 0, h = 0;
    // The pixel product is computed in 64 bits, so a size such as 50000x50000 (2.5 billion pixels)
    // is rejected instead of overflowing. The string is split at its first lowercase 'x';
    // "2000x1500" gives 3,000,000 pixels and is accepted.
    if (x == std::string::npos || !ParseInt32(text.substr(0, x), w) || !ParseInt32(text.substr(x + 1), h) ||
        w < 1 || h < 1 || int64_t(w) * h > 38000000)
        throw ECliUsage("--size must be WxH in pixels, as 2000x1500, at most 38 million pixels");
    s.Width = w;
    s.Height = h;
}


// --extent is required and --size is optional. Without --size the layout keeps whatever size
// TBlankMapLayout starts with.
TBlankMapLayout RequiredExtent(const TCliArgs& a) {
    const std::optional<std::string> extent = a.Option("extent");
    if (!extent) throw ECliUsage("--extent S,W,N,E is required");
    TBlankMapLayout layout = ParseExtent(*extent);
    if (const auto size = a.Option("size")) ParseSize(*size, layout);
    return layout;
}

std::string RequiredName(const TCliArgs& a) {
    const std::optional<std::string> name = a.Option("name");
    // An empty --name is refused in the same way as a missing one.
    if (!name || name->empty()) throw ECliUsage("--name NAME is required");
    return *name;
}

// Stores the made map's files as the map `name` and says what was stored.
void StoreGeneratedMap(TGeoDB& geo, const std::string& name, const TGeneratedMapPaths& files, std::ostream& out) {
    // The calibration is read from the generated file under kCalibIdGenerated and given the
    // picture's size before it is stored. The result says whether a map of that name was replaced
    // and whether the image entry was added or kept.
    TCalibration calibration("velmora-cli");
    LoadCalibration(calibration, ReadWholeFile(files.Calibration), kCalibIdGenerated);
    calibration.SetImageSize(files.Width, files.Height);
    std::string image = files.Image;
    const TStoredMapResult r = StoreCalibratedMap(geo, name, calibration, image, '.', MapNow());
    out << "calibration entry: " << r.CalEntry << (r.Replaced ? " (replaced)" : "") << "\n"
        << "image entry: " << r.ImageEntry << (r.ImageAdded ? "" : " (kept)") << "\n";
    PrintMap(out, geo, r.CalEntry);
}

int RunBlank(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TBlankMapLayout layout = RequiredExtent(a);
    const std::string name = RequiredName(a);
    double grid = 1;
    // The default grid is 1 degree. Writing the test as !(grid > 0) also rejects NaN, which a test
    // of grid <= 0 would let through.
    if (const auto text = a.Option("grid"); text && (!ParseDouble(*text, grid) || !(grid > 0)))
        throw ECliUsage("--grid must be a number of degrees above 0");
    TExtentFields fields = FieldsOfBlankMap(layout, grid);
    // When CheckGridDensity reports that it raised the grid, a notice gives both values. Either
    // way, the spacing written into the layout comes from fields.Grid(), so the stored map uses
    // the raised grid.
    if (CheckGridDensity(fields))
        CliNotice("a grid of " + FormatNumber("%.6g", grid) + " degrees gives more than 20 lines; it was raised to " +
                  FormatNumber("%.6g", fields.Grid()));
    layout.LatSpacing = layout.LongSpacing = fields.Grid();
    TGeoDB geo;
    OpenExisting(db, geo);
    const TWorkFolder work;
    const TGeneratedMapPaths files = MakeBlankMapFiles(work.Path() + GeneratedMapFileStem("blankmap_"), layout);
    out << "grid: " << FormatNumber("%.6g", fields.Grid()) << " degrees\n";
    StoreGeneratedMap(geo, name, files, out);
    geo.SetDBName("");
    return kExitOk;
}

// "--options town,city": place names are written when any is given.
bool ParseMapOptions(const TCliArgs& a) {
    const auto text = a.Option("options");
    if (!text) return false;
    static const char* const kNames[] = {"bay", "lake", "river", "island", "mountain", "town", "city", "border"};
    std::stringstream list(*text);
    std::string item;
    bool any = false;
    while (std::getline(list, item, ',')) {
        if (std::find(std::begin(kNames), std::end(kNames), item) == std::end(kNames))
            throw ECliUsage("--options takes bay, lake, river, island, mountain, town, city and border separated "
                            "by commas, not " + Quoted(item));
        any = true;
    }
    return any;
}

int RunWholeEarth(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TBlankMapLayout layout = RequiredExtent(a);
    const std::string name = RequiredName(a);
    const std::optional<std::string> tiles = a.Option("tiles");
    // The tile folder is checked for a "level3" subfolder before the database is opened.
    if (!tiles || !DirectoryExists(*tiles + "/level3"))
        throw ECliUsage("--tiles DIR must name a tile folder (one holding the folder \"level3\")");
    const bool placeNames = ParseMapOptions(a);
    TGeoDB geo;
    OpenExisting(db, geo);
    const TWorkFolder work;
    const TGeneratedMapPaths files =
        MakeWholeEarthMapFiles(work.Path() + GeneratedMapFileStem("blankmap_"), layout, *tiles, placeNames);
    out << "place names: " << (placeNames ? "yes" : "no") << "\n";
    StoreGeneratedMap(geo, name, files, out);
    geo.SetDBName("");
    return kExitOk;
}

// The --service and --layer values are passed through as given, and the handler adds no checks of
// its own.
int RunSatellite(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TBlankMapLayout layout = RequiredExtent(a);
    const std::string name = RequiredName(a);
    TGeoDB geo;
    OpenExisting(db, geo);
    const TWorkFolder work;
    const TGeneratedMapPaths files = MakeSatelliteMapFiles(work.Path() + GeneratedMapFileStem("satmap_"), layout,
                                                           a.Option("service").value_or(""),
                                                           a.Option("layer").value_or(""));
    out << "picture: " << files.Width << " x " << files.Height << "\n";
    StoreGeneratedMap(geo, name, files, out);
    geo.SetDBName("");
    return kExitOk;
}

int RunFetch(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& address = a.Positionals[1];
    TGeoDB geo;
    OpenExisting(db, geo);
    const TWorkFolder work;
    const TFetchedArchive r = FetchMapArchive(geo, address, work.Path());
    out << "archive: " << r.Archive << "\n";
    // The archive and the unpacked files are printed before the import result is checked, so they
    // appear even when the import fails.
    for (const std::string& file : r.Unpacked) out << "unpacked: " << file << "\n";
    // A calibration entry of 0 means nothing was imported. The import's message goes to `err` and
    // the command returns kExitError after releasing the database.
    if (r.Import.CalEntry == 0) {
        TCliHome home;
        SayMapMessage(err, home, r.Import.Message);
        geo.SetDBName("");
        return kExitError;
    }
    out << "calibration entry: " << r.Import.CalEntry << "\n"
        << "image entry: " << r.Import.ImageEntry << "\n";
    PrintMap(out, geo, r.Import.CalEntry);
    geo.SetDBName("");
    return kExitOk;
}

}  // namespace

TCliCommand MapBlankCommand() {
    return {"blank",
            {"DB"},
            {{"extent", "S,W,N,E"}, {"grid", "DEG"}, {"size", "WxH"}, {"name", "NAME"}},
            "make a blank map with a labelled graticule and store it",
            "The map covers the extent (south, west, north and east bounds in decimal\n"
            "degrees) with parallels and meridians every DEG degrees (1 by default),\n"
            "labelled on the frame; a grid that would give more than 20 lines is raised\n"
            "to a round value, as the desktop program's extents dialog does, and a line\n"
            "on standard error says so. The picture is a 16-colour bitmap of WxH pixels\n"
            "(2000x1500 by default, at least 100x100). It is stored as the map NAME\n"
            "(\"NAME.xml\" and its image \"NAME.bmp\", safe characters only); a map of that\n"
            "name is replaced, an image entry of that name kept. Prints \"grid:\", the\n"
            "entries and the map's line. Not available in a build without Qt.\n",
            RunBlank};
}

TCliCommand MapWholeEarthCommand() {
    return {"whole-earth",
            {"DB"},
            {{"tiles", "DIR"}, {"extent", "S,W,N,E"}, {"size", "WxH"}, {"options", "LIST"}, {"name", "NAME"}},
            "make a whole-earth map from a tile folder and store it",
            "The tile folder DIR holds \"level3\" (JPEG tiles of 4.5 degrees, folders\n"
            "0000..0039 of files ROW_COL.jpg) and, for place names, \"features\"\n"
            "(topodat_000.txt .. topodat_179.txt). The tiles covering the extent (south,\n"
            "west, north and east in decimal degrees) are stretched into a picture of WxH\n"
            "pixels (2000x1500 by default); with --options (any of bay, lake, river,\n"
            "island, mountain, town, city, border, separated by commas) the names of\n"
            "towns and cities inside are written on it. A missing tile or place-name file\n"
            "stops the command and nothing is stored. The map is stored as NAME, as\n"
            "\"maps blank\" stores. Not available in a build without Qt.\n",
            RunWholeEarth};
}

TCliCommand MapSatelliteCommand() {
    return {"satellite",
            {"DB"},
            {{"extent", "S,W,N,E"}, {"size", "WxH"}, {"name", "NAME"}, {"service", "URL"}, {"layer", "L"}},
            "order a satellite map from a map service and store it",
            "Sends a GetMap request for the extent (south, west, north and east in\n"
            "decimal degrees, geographic coordinates) and WxH pixels (2000x1500 by\n"
            "default) to the map service URL for the layer L; without them, the\n"
            "service and layer of the desktop program's options (a public Blue Marble\n"
            "service by default). Only HTTPS addresses are used, or HTTP to this\n"
            "computer. The picture gets sixteen calibration points and is stored as\n"
            "NAME, as \"maps blank\" stores. No answer, an HTTP status other than 200\n"
            "or an answer that is no picture stops the command (status 2) and nothing\n"
            "is stored. Not available in a build without Qt.\n",
            RunSatellite};
}

TCliCommand MapFetchCommand() {
    return {"fetch",
            {"DB", "URL"},
            {},
            "download a calibrated map archive from a map repository and import it",
            "GETs URL, an archive NAME.zip of the map repository (HTTPS, or HTTP to\n"
            "this computer), unpacks it in a working folder and imports NAME.xml with\n"
            "its image as \"maps import\" does: two new entries, whatever is stored\n"
            "already. Archives with absolute names, \"..\" or links, more than 10,000\n"
            "files or more than 1 GB unpacked are refused. Prints the archive, each\n"
            "unpacked file, the entries and the map's line. Not available in a build\n"
            "without Qt.\n",
            RunFetch};
}

}  // namespace velmora
