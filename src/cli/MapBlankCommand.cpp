/*
 * Implements "maps blank": it parses the extent, the picture size and the grid spacing, makes a
 * blank graticule map's image and calibration files in the work folder, and stores them in the
 * database as a calibrated map. Run checks every option before the database opens and widens a
 * grid that would be too dense. It then reads back the generated calibration file, gives it the
 * normalised picture size, and passes it with the image to StoreCalibratedMap.
 */
#include "MapBlankCommand.h"

#include <cmath>

#include "CalibrationFile.h"
#include "CliDatabase.h"
#include "CliWorkFolder.h"
#include "KVL_GeoDB.h"
#include "MapCommands.h"
#include "ShellFiles.h"
#include "StoredMaps.h"

namespace velmora {
namespace {

// "S,W,N,E" in decimal degrees.
TBlankMapLayout ParseExtent(const std::string& text) {
    // Fields are read in the order S, W, N, E. For example, "45.5,6,47.8,10.5" gives Bottom 45.5,
    // Left 6, Top 47.8 and Right 10.5.
    double v[4] = {};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth field runs to the end of the text, so anything after a fourth comma stays
        // inside it and is handed to ParseDouble with it.
        const size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos || !ParseDouble(text.substr(start, comma - start), v[i]))
            throw ECliUsage("--extent must be S,W,N,E: four numbers of degrees separated by commas");
        start = comma + 1;
    }
    // Even indices (S and N) are latitudes, checked against 90; odd indices (W and E) are
    // longitudes, checked against 180.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v[i]) > (i % 2 == 0 ? 90 : 180))
            throw ECliUsage("--extent: latitudes lie within -90..90, longitudes within -180..180");
    // Only equal bounds are refused here; the order of S and N, or of W and E, is not checked in
    // this function.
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
    // The product is taken in 64 bits because two 32-bit sides such as 50000x50000 (2.5 billion
    // pixels) would overflow int32.
    if (x == std::string::npos || !ParseInt32(text.substr(0, x), w) || !ParseInt32(text.substr(x + 1), h) ||
        w < 1 || h < 1 || int64_t(w) * h > 38000000)
        throw ECliUsage("--size must be WxH in pixels, as 2000x1500, at most 38 million pixels");
    s.Width = w;
    s.Height = h;
}


int Run(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::optional<std::string> extent = a.Option("extent");
    const std::optional<std::string> name = a.Option("name");
    if (!extent) throw ECliUsage("--extent S,W,N,E is required");
    if (!name || name->empty()) throw ECliUsage("--name NAME is required");
    TBlankMapLayout layout = ParseExtent(*extent);
    // Without --size, the layout keeps the width and height that TBlankMapLayout starts with.
    if (const auto size = a.Option("size")) ParseSize(*size, layout);
    double grid = 1;
    // The test "!(grid > 0)" also refuses NaN, which fails every comparison.
    if (const auto text = a.Option("grid"); text && (!ParseDouble(*text, grid) || !(grid > 0)))
        throw ECliUsage("--grid must be a number of degrees above 0");
    TExtentFields fields = FieldsOfBlankMap(layout, grid);
    // When CheckGridDensity reports true, fields.Grid() holds the raised spacing. Both the notice
    // and the layout's spacings use that value, not the one given.
    if (CheckGridDensity(fields))
        CliNotice("a grid of " + FormatNumber("%.6g", grid) + " degrees gives more than 20 lines; it was raised to " +
                  FormatNumber("%.6g", fields.Grid()));
    layout.LatSpacing = layout.LongSpacing = fields.Grid();
    TGeoDB geo;
    OpenExisting(db, geo);
    const TWorkFolder work;
    const TGeneratedMapPaths files = MakeBlankMapFiles(work.Path() + GeneratedMapFileStem("blankmap_"), layout);
    TCalibration calibration("velmora-cli");
    LoadCalibration(calibration, ReadWholeFile(files.Calibration), kCalibIdGenerated);
    // The calibration's image size comes from the normalised layout rather than from the size as
    // given on the command line.
    const TBlankMapLayout s = NormalisedBlankMap(layout);
    calibration.SetImageSize(s.Width, s.Height);
    std::string image = files.Image;
    const TStoredMapResult r = StoreCalibratedMap(geo, *name, calibration, image, '.', MapNow());
    out << "grid: " << FormatNumber("%.6g", fields.Grid()) << " degrees\n"
        << "calibration entry: " << r.CalEntry << (r.Replaced ? " (replaced)" : "") << "\n"
        << "image entry: " << r.ImageEntry << (r.ImageAdded ? "" : " (kept)") << "\n";
    PrintMap(out, geo, r.CalEntry);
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
            Run};
}

}  // namespace velmora
