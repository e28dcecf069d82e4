/*
 * Implements three "maps" commands over map calibrations. "calibrate" reads a tab-separated point
 * file and an image, fits the chosen model in a TCalibration, probes it at the image centre and
 * stores it with its image. "check" and "convert" both rebuild a stored map's calibration through
 * LoadStoredCalibration. Then "check" prints point residuals through PrintResiduals and "convert"
 * converts each requested coordinate. Input is parsed and checked before the database opens, and
 * the database name is cleared once the work is done.
 */
#include "MapCalibrationCommands.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CalibrationFile.h"
#include "CalibrationResiduals.h"
#include "CliDatabase.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "MapCommands.h"
#include "StoredMaps.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Fixed(double value, int decimals) {
    // Values that would round to zero are set to exactly 0. With 2 decimals that is any magnitude
    // under 0.005, so -0.004 prints as "0.00".
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;  // no "-0.00"
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

TCalibModel ParseModel(const std::string& text) {
    // cmParabolicIp is not among the names accepted, so it cannot be chosen for "calibrate",
    // although a stored map may carry it.
    for (TCalibModel model : {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical})
        if (text == CalibModelFileName(model)) return model;
    throw ECliUsage("--model must be biquadraticpn, conicconformal or millercylindrical");
}

std::string Required(const TCliArgs& a, const std::string& option) {
    const auto value = a.Option(option);
    // An option given as an empty string counts as missing.
    if (!value || value->empty()) throw ECliUsage("--" + option + " is required");
    return *value;
}

// Tab-separated latitude, longitude, x and y, one point a line; blank lines,
// lines starting with "#" and a first line of column names are passed over.
std::vector<TCalibPoint> ReadPointFile(const std::string& file) {
    if (!fs::is_regular_file(file)) throw ECliFailure("file " + Quoted(file) + " does not exist");
    std::ifstream in(file);
    std::vector<TCalibPoint> points;
    std::string line;
    bool first = true;
    // number counts every line read, blank and comment lines included, so error messages name the
    // line as it stands in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Drops the carriage return of CRLF line endings before any field is parsed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a "#" in the very first column marks a comment; lines holding nothing but spaces
        // and tabs are skipped too.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        TCalibPoint p;
        const bool read = fields.size() == 4 && ParseDouble(fields[0], p.Lat) && ParseDouble(fields[1], p.Long) &&
                          ParseInt32(fields[2], p.X) && ParseInt32(fields[3], p.Y);
        // Only the first counted line can be a header, and only if it has four fields whose first
        // is not a number. So "lat\tlong\tx\ty" is passed over, while a first line of four numbers
        // is read as a point.
        const bool header = first && fields.size() == 4 && !ParseDouble(fields[0], p.Lat);
        first = false;
        if (header) continue;
        if (!read)
            throw ECliUsage(file + " line " + std::to_string(number) +
                            ": expected latitude, longitude, x and y separated by tabs");
        // The check comes before appending, so the list holds at most kMaxCalPoints points and the
        // next one is refused.
        if (points.size() == size_t(kMaxCalPoints))
            throw ECliUsage(file + ": more than " + std::to_string(kMaxCalPoints) + " points");
        points.push_back(p);
    }
    return points;
}

TImageInfo ImageInfo(const uint8_t* data, size_t size, const std::string& name) {
    TImageInfo info;
    try {
        // Imaging errors are rethrown as ECliFailure, so the command reports them as an ordinary
        // failure with the same message.
        info = ReadImageInfo(data, size, name);
    } catch (const EImagingError& e) {
        throw ECliFailure(e.what());
    }
    if (info.Format == TImageFormat::Unknown) throw ECliFailure(Quoted(name) + " is not a JPEG or BMP image");
    return info;
}

// One line per point: number, position, pixel, the errors ("invalid" where
// the model gives none) and "worst" for the worst point; then the RMS.
void PrintResiduals(std::ostream& out, const TCalibration& c) {
    const std::vector<TPointResidual> rows = PointResiduals(c);
    // A cmParabolicIp map prints a single explanatory line instead of the residual table.
    if (c.CalibModel() == cmParabolicIp) {
        out << "residuals: none (the map is calibrated from digitized graticule lines)\n";
        return;
    }
    out << "point\tlat\tlong\tx\ty\terror_px\terror_m\tleave_one_out_px\n";
    for (const TPointResidual& r : rows) {
        // r.Index is a zero-based index into CalPoints, printed one-based.
        const TCalibPoint& p = c.Data().CalPoints[static_cast<size_t>(r.Index)];
        out << r.Index + 1 << '\t' << Fixed(p.Lat, 6) << '\t' << Fixed(p.Long, 6) << '\t' << p.X << '\t' << p.Y
            << '\t' << (r.Valid ? Fixed(r.Pixels, 2) : "invalid") << '\t' << (r.Valid ? Fixed(r.Metres, 1) : "invalid")
            << '\t' << (r.LeaveOneOutValid ? Fixed(r.LeaveOneOutPixels, 2) : "invalid") << (r.Worst ? "\tworst" : "")
            << "\n";
    }
    // The RMS is computed from the same rows the table was printed from.
    out << "rms: " << Fixed(RmsPixels(rows), 2) << " px\n";
}

// The calibration of the stored map NAME in DB (the first two arguments)
// fitted at its image's size (taken from the image entry's header; 0 x 0
// without one).
void LoadStoredCalibration(const TCliArgs& a, TCalibration& c) {
    TGeoDB geo;
    OpenExisting(ParseDbName(a.Positionals[0]), geo);
    const std::string& name = a.Positionals[1];
    const int n = FindStoredMap(geo, name);
    TCalibData data;
    int model = 0;
    bool read = false;
    try {
        // ReadStoredMap errors become ECliFailure. A false return, or a model number outside
        // cmParabolicIp..cmMillerCylindrical, is refused as well.
        read = ReadStoredMap(geo, n, data, model);
    } catch (const EKVLGeoMapError& e) {
        throw ECliFailure(e.what());
    }
    if (!read || model < cmParabolicIp || model > cmMillerCylindrical)
        throw ECliFailure(Quoted(name) + " holds no map calibration");
    // A missing image entry or a failed blob retrieval leaves the size unset, while an image that
    // cannot be read aborts with ECliFailure.
    if (const int image = FindMapImageEntry(geo, data.MapName); image > 0) {
        TMemoryStream stream;
        TBlobHeader header;
        if (geo.RetrieveBLOB(image, stream, header)) {
            const TImageInfo info = ImageInfo(stream.Data.data(), stream.Data.size(), geo.GetEntry(image).Name);
            c.SetImageSize(info.Width, info.Height);
        }
    }
    geo.SetDBName("");
    c.SetData(data, static_cast<TCalibModel>(model));
}

int CalibrateCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    std::string image = a.Positionals[1];
    const TCalibModel model = ParseModel(Required(a, "model"));
    const std::string name = Required(a, "name");
    const std::vector<TCalibPoint> points = ReadPointFile(Required(a, "points"));
    if (const std::string problem = CalibPointsProblem(points); !problem.empty()) throw ECliFailure(problem);
    if (!fs::is_regular_file(image)) throw ECliFailure("image " + Quoted(image) + " does not exist");
    const std::vector<uint8_t> bytes = ReadImageFileBytes(image);
    const TImageInfo info = ImageInfo(bytes.data(), bytes.size(), image);
    // The bounds include the image's width and height, so on a 2000 x 1500 image x may run from 0
    // to 2000 and y from 0 to 1500.
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].X < 0 || points[i].Y < 0 || points[i].X > info.Width || points[i].Y > info.Height)
            throw ECliFailure("point " + std::to_string(i + 1) + " lies outside the image (" +
                              std::to_string(info.Width) + " x " + std::to_string(info.Height) + ")");
    TCalibration c("velmora-cli");
    c.SetImageSize(info.Width, info.Height);
    c.SetCalibModel(model);
    for (const TCalibPoint& p : points) c.AddCalibPoint(p.X, p.Y, p.Lat, p.Long);
    bool valid = false;
    // Probes the fitted model at the image centre, for example (1000, 750) on a 2000 x 1500 image.
    // When that pixel gives no valid latitude, the points are taken as not fitting the model and
    // nothing is stored.
    c.PixelToLat(info.Width / 2.0, info.Height / 2.0, valid);
    if (!valid) throw ECliFailure("the points fit no " + std::string(CalibModelFileName(model)) + " model");
    // The database opens only after every check on the points and the image has passed, so bad
    // input never reaches it.
    TGeoDB geo;
    OpenExisting(db, geo);
    // StoreCalibratedMap may rewrite image to the renamed file; keeping the given path lets the
    // command report the rename.
    const std::string given = image;
    const TStoredMapResult r = StoreCalibratedMap(geo, name, c, image, '.', MapNow());
    geo.SetDBName("");
    out << "calibration entry: " << r.CalEntry << (r.Replaced ? " (replaced)" : "") << "\n"
        << "image entry: " << r.ImageEntry << (r.ImageAdded ? "" : " (kept)") << "\n";
    if (image != given) out << "image renamed: " << image << "\n";
    PrintResiduals(out, c);
    return kExitOk;
}

int CheckCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    TCalibration c("velmora-cli");
    LoadStoredCalibration(a, c);
    out << "model: " << CalibModelFileName(c.CalibModel()) << "\n";
    PrintResiduals(out, c);
    return kExitOk;
}

// "A,B": two decimal numbers.
bool ParsePair(const std::string& text, double& a, double& b) {
    // Splits at the first comma, so "12.5,-3" gives 12.5 and -3.
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseDouble(text.substr(0, comma), a) &&
           ParseDouble(text.substr(comma + 1), b);
}

// TRequest keeps the option's text as given so that each output line can echo it.
int ConvertCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    struct TRequest {
        bool ToPixel;
        std::string Text;
        double A, B;
    };
    std::vector<TRequest> requests;
    // Requests keep the order in which a.Repeated holds them. Any option other than to-pixel is
    // taken as to-position.
    for (const auto& [option, value] : a.Repeated) {
        TRequest r{option == "to-pixel", value, 0, 0};
        if (!ParsePair(value, r.A, r.B))
            throw ECliUsage("--" + option + " needs two numbers separated by a comma: " + Quoted(value));
        // Only to-pixel values are range-checked. A to-position pixel may lie anywhere, and the
        // model decides whether it gives a result.
        if (r.ToPixel && !(r.A >= -90 && r.A <= 90 && r.B >= -180 && r.B <= 180))
            throw ECliUsage("--to-pixel needs a latitude within -90..90 and a longitude within -180..180: " +
                            Quoted(value));
        requests.push_back(r);
    }
    // All requests are parsed before the stored calibration loads, so a bad value fails without
    // opening the database.
    if (requests.empty()) throw ECliUsage("give --to-pixel LAT,LONG or --to-position X,Y at least once");
    TCalibration c("velmora-cli");
    LoadStoredCalibration(a, c);
    for (const TRequest& r : requests) {
        std::string result = "invalid";
        if (r.ToPixel) {
            double x = 0, y = 0;
            if (c.LatLongToImage(r.A, r.B, x, y)) result = Fixed(x, 2) + "," + Fixed(y, 2);
        } else {
            bool v1 = false, v2 = false;
            // A position needs both PixelToLat and PixelToLong to be valid; if either fails, the
            // line prints "invalid".
            const double lat = c.PixelToLat(r.A, r.B, v1), lon = c.PixelToLong(r.A, r.B, v2);
            if (v1 && v2) result = Fixed(lat, 6) + "," + Fixed(lon, 6);
        }
        out << (r.ToPixel ? "to-pixel" : "to-position") << '\t' << r.Text << '\t' << result << "\n";
    }
    return kExitOk;
}

}  // namespace

// MakeMapGroup appends these entries to the "maps" group after its other commands.
std::vector<TCliCommand> MapCalibrationCommands() {
    return {
        {"calibrate",
         {"DB", "IMAGE"},
         {{"points", "FILE"}, {"model", "MODEL"}, {"name", "NAME"}},
         "calibrate a map image from a point list and store it",
         "--points, --model and --name are required. FILE holds one point a line:\n"
         "latitude, longitude (decimal degrees, north and east positive), x and y\n"
         "(image pixels from the top-left corner), separated by tabs; blank lines,\n"
         "lines starting with \"#\" and a first line of column names are passed over.\n"
         "MODEL is biquadraticpn, conicconformal or millercylindrical. As the\n"
         "calibration page stores a map, the image file is renamed to NAME (keeping its\n"
         "folder and extension) and stored with the calibration NAME.xml, which\n"
         "replaces a stored calibration of that name. Prints \"calibration entry:\",\n"
         "\"image entry:\", \"image renamed:\" when it was, and the point residuals as\n"
         "\"maps check\" does.\n",
         CalibrateCmd},
        {"check",
         {"DB", "NAME"},
         {},
         "print the point residuals of a stored map",
         "One tab-separated line per calibration point: number, latitude, longitude, x,\n"
         "y, its error in pixels (the position converted to the image) and in metres\n"
         "(the pixel converted to a position), and its leave-one-out error in pixels\n"
         "(the model fitted without the point); \"worst\" marks the worst point and\n"
         "\"invalid\" a figure the model cannot give. Then \"rms:\".\n",
         CheckCmd},
        {"convert",
         {"DB", "NAME"},
         {{"to-pixel", "LAT,LONG", true}, {"to-position", "X,Y", true}},
         "convert positions and image pixels through a stored map",
         "Each --to-pixel and --to-position, in the order given, prints one line:\n"
         "\"to-pixel\" or \"to-position\", the value as given and the result (x,y with\n"
         "two decimals, or latitude,longitude with six), tab-separated; \"invalid\" where\n"
         "the map's model gives no result.\n",
         ConvertCmd},
    };
}

}  // namespace velmora
