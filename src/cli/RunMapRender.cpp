/*
 * Renders a stored map of an existing database to a PNG file from the command line.
 * ParseRenderOptions turns the options into a TMapRenderOptions before the database is opened, so
 * a usage error stops the command without touching the database. RunMapRender then loads the map
 * through LoadStoredMapPicture and adds photo marks and a landmark layer when asked. It checks the
 * picture size with RenderProblem, renders and saves the picture, and prints its size with the
 * counts of marks drawn.
 */
#include <QImage>
#include <QString>

#include "CliDatabase.h"
#include "KVL_GeoDB.h"
#include "LandmarkLayer.h"
#include "MapCommands.h"
#include "MapRenderCommand.h"
#include "OffscreenGui.h"
#include "QtColours.h"
#include "RenderMap.h"
#include "StoredMapSource.h"
#include "ViewSettings.h"

namespace velmora {
namespace {

QRect ParseClip(const std::string& text) {
    const auto v = ParseImageRect(text, "clip");
    return {v[0], v[1], v[2], v[3]};
}

// Returns fallback when the option is absent. A given value must lie above 0 and at most max, so
// "0", a negative number or text that doesn't parse is a usage error. Example: with max 8,
// "--scale 2.5" gives 2.5 and "--scale 9" throws.
double ParsePositive(const TCliArgs& a, const std::string& option, double fallback, double max) {
    const auto text = a.Option(option);
    if (!text) return fallback;
    double value = 0;
    if (!ParseDouble(*text, value) || !(value > 0 && value <= max))
        throw ECliUsage("--" + option + " must be a number above 0 and at most " + std::to_string(int(max)));
    return value;
}

TMapRenderOptions ParseRenderOptions(const TCliArgs& a) {
    TMapRenderOptions options;
    options.Scale = ParsePositive(a, "scale", 1, kMaxRenderScale);
    if (const auto clip = a.Option("clip")) options.Clip = ParseClip(*clip);
    options.Graticule = a.Option("graticule").has_value();
    // With no --graticule the line distance stays at the fallback 0, together with Graticule
    // false.
    options.GratLineDist = ParsePositive(a, "graticule", 0, kMaxGratLineDist);
    // The desktop program's default colours, so that both show maps alike.
    const TMapDisplaySettings display;
    options.GraticuleColour = ToQColor(display.GratColor);
    options.PhotoMarks = DrawnPhotoMarks(ToQColor(display.PhotoColFG), ToQColor(display.PhotoColBG));
    return options;
}

}  // namespace

// Throws when the entry holds no calibration or has no image, and otherwise returns the entry
// number FindStoredMap gave.
int LoadStoredMapPicture(TGeoDB& geo, const std::string& name, TRenderMap& map) {
    const int n = FindStoredMap(geo, name);
    if (!LoadRenderMap(geo, n, map)) throw ECliFailure(Quoted(name) + " holds no map calibration");
    if (map.Image.isNull()) throw ECliFailure("the map " + Quoted(name) + " has no image entry");
    return n;
}

int RunMapRender(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    const std::string& file = a.Positionals[2];
    TMapRenderOptions options = ParseRenderOptions(a);
    // The output file is checked before the database is opened, and naming the database file
    // itself as output is refused.
    CheckOutputFile(file);
    RefuseDatabaseFile(db, file);
    TGeoDB geo;
    OpenExisting(db, geo);
    // The offscreen GUI object lives until the command ends, so it covers both the rendering and
    // the PNG save.
    const TOffscreenGui gui;
    TRenderMap map;
    LoadStoredMapPicture(geo, name, map);
    if (a.Flag("photos")) options.Photos = PhotoPositions(geo, pfAllPhotos);
    std::shared_ptr<TLandmarkLayer> landmarks;
    if (const auto set = a.Option("landmarks")) landmarks = AddLandmarkLayer(geo, *set, options);
    // Called after the last read from the database, as the slide commands also do.
    geo.SetDBName("");
    // The size check runs before any rendering, and a non-empty text is the failure message.
    if (const std::string problem = RenderProblem(map.Image.size(), options); !problem.empty())
        throw ECliFailure(problem);
    int marked = 0;
    // marked receives the number of photo marks drawn; it is printed only when --photos was given.
    const QImage picture = RenderMap(map, options, &marked);
    if (!picture.save(QString::fromStdString(file), "PNG")) throw ECliFailure("cannot write " + Quoted(file));
    out << "picture: " << file << "\n"
        << "width: " << picture.width() << "\n"
        << "height: " << picture.height() << "\n";
    if (a.Flag("photos")) out << "photos marked: " << marked << "\n";
    if (landmarks) out << "landmarks drawn: " << landmarks->Drawn << " of " << landmarks->Landmarks << "\n";
    return kExitOk;
}

}  // namespace velmora
