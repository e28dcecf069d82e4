/*
 * Implements the "landmarks" and "symbols" command groups. SaveCmd parses a CSV file into points,
 * turns each into a landmark with one shared symbol number, and stores them as a landmark-set
 * entry, printing the set's bounds. CopyFromCmd looks up every requested name in the other
 * database before anything is copied, then copies the sets into DB. SymbolsListCmd loads the
 * symbol file that CliSymbolFile names in the home directory and prints each definition. Each
 * group getter builds its group once in a static.
 */
#include "LandmarkCommands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliDatabase.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "LandmarkCsv.h"
#include "LandmarkSets.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

std::string ReadCsvFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ECliFailure("cannot read " + Quoted(file));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Defaults to 1. Only 1 to 255 is accepted, so the cast to uint8_t cannot wrap; for example 0 and
// 256 are refused.
uint8_t SymbolOption(const TCliArgs& a) {
    const auto text = a.Option("symbol");
    if (!text) return 1;
    int32_t v = 0;
    if (!ParseInt32(*text, v) || v < 1 || v > 255) throw ECliUsage("--symbol must be a whole number from 1 to 255");
    return static_cast<uint8_t>(v);
}

// Six decimals, e.g. 48.1 prints as "48.100000".
std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

int SaveCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    if (name.empty()) throw ECliUsage("NAME must not be empty");
    const auto file = a.Option("from");
    // A missing --from and an empty --from are both usage errors.
    if (!file || file->empty()) throw ECliUsage("--from FILE.csv is required");
    // The symbol is parsed before the file is read, so a bad --symbol fails first.
    const uint8_t symbol = SymbolOption(a);
    const TCsvPoints csv = ReadCsvPoints(ReadCsvFile(*file));
    // A parse error or an empty table stops the command before the database is opened.
    if (!csv.Error.empty()) throw ECliFailure(Quoted(*file) + ", " + csv.Error);
    if (csv.Points.empty()) throw ECliFailure(Quoted(*file) + " holds no points");
    TCliHome home;
    TSymbolRepository noLooks;  // the stored set keeps symbol numbers only
    std::vector<TLandMark> landmarks;
    landmarks.reserve(csv.Points.size());
    for (const TCsvPoint& p : csv.Points)
        landmarks.push_back(MakeLandmark(p.Lat, p.Long, 0, symbol, p.Name, p.Time, noLooks));
    TGeoDB geo;
    OpenExisting(db, geo);
    // saved.Bounds supplies the latitude and longitude range printed below.
    const TPosDataSaved saved = SaveLandmarkSet(geo, name, landmarks, home.Bf(), PosDataNow());
    const TGeoDBEntry e = geo.GetEntry(saved.Entry);
    geo.SetDBName("");
    out << "entry: " << saved.Entry << "\n"
        << "name: " << e.Name << "\n"
        << "replaced: " << (saved.Replaced ? "yes" : "no") << "\n"
        << "landmarks: " << landmarks.size() << "\n"
        << "latitude: " << Degrees(saved.Bounds.LowLat) << " to " << Degrees(saved.Bounds.HighLat) << "\n"
        << "longitude: " << Degrees(saved.Bounds.LowLong) << " to " << Degrees(saved.Bounds.HighLong) << "\n";
    return kExitOk;
}

int CopyFromCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TDbName otherName = ParseDbName(a.Positionals[1]);
    // Every positional after OTHERDB is a name. With no names, nothing is copied and the sizes
    // below match, so the command succeeds.
    const std::vector<std::string> names(a.Positionals.begin() + 2, a.Positionals.end());
    TGeoDB other("GeoDB2");
    OpenOtherDatabase(db, a.Positionals[1], other);
    std::vector<int> entries;
    for (const std::string& name : names) {
        const int n = FindDocument(other, name, btPositionData);
        // All names are resolved before DB is opened, so one missing name stops the command with
        // nothing copied.
        if (n == 0) throw ECliFailure(Quoted(otherName.Arg) + " holds no position data named " + Quoted(name));
        entries.push_back(n);
    }
    TGeoDB geo;
    OpenExisting(db, geo);
    // Returns the DB entry numbers of the sets copied. A shorter list means some sets could not be
    // read; the copied ones stay, and the failure is raised only after they are printed and both
    // names are cleared.
    const std::vector<int> copied = CopyLandmarkSets(geo, other, entries);
    for (int n : copied) out << "copied: " << geo.GetEntry(n).Name << " -> entry " << n << "\n";
    geo.SetDBName("");
    other.SetDBName("");
    if (copied.size() != entries.size()) throw ECliFailure("some entries could not be read; the others were copied");
    return kExitOk;
}

TCliGroup MakeLandmarkGroup() {
    TCliGroup g;
    g.Name = "landmarks";
    g.Summary = "Store landmark sets as position-data entries and copy them.";
    g.Notes =
        "A landmark set is a position-data entry (kind 4) with the columns \"###\",\n"
        "\"Name\", \"Latitude\", \"Longitude\", \"Altitude\", \"Time\" and \"Symbol\"; the\n"
        "desktop program shows it on the map page (Landmarks > Load). An entry of the\n"
        "same name and kind (ignoring the case of A-Z) is replaced.\n"
        "\n"
        "Exit status: 0 done, 2 error.\n";
    g.Commands = {
        {"save",
         {"DB", "NAME"},
         {{"from", "FILE.csv"}, {"symbol", "N"}},
         "store the points of a comma-separated table as landmark set NAME",
         "FILE.csv holds latitude, longitude, name and time in that order, or in the\n"
         "order a header line names them (lat, lon, name, time). Degrees are decimal\n"
         "with \".\", the time YYYY-MM-DD HH:MM:SS or empty; names are cut to 15 bytes.\n"
         "Every landmark gets symbol N (1 to 255, 1 by default). Prints \"entry:\",\n"
         "\"name:\", \"replaced:\", \"landmarks:\" and the latitude and longitude range.\n",
         SaveCmd},
        {"copy-from",
         {"DB", "OTHERDB", "NAME..."},
         {},
         "copy landmark sets (position-data entries) of another database",
         "Each NAME must be a position-data entry of OTHERDB; nothing is copied when\n"
         "one is missing. Name, data, header, flags, date and position range are kept.\n"
         "Prints \"copied: NAME -> entry N\" for each.\n",
         CopyFromCmd},
    };
    return g;
}

int SymbolsListCmd(const TCliArgs&, std::ostream& out, std::ostream&) {
    const std::string file = CliSymbolFile();
    TSymbolRepository symbols;
    // A file that cannot be loaded is a failure naming the path.
    if (!symbols.LoadSymbols(file, "trevanto")) throw ECliFailure("the symbol file " + Quoted(file) + " cannot be read");
    out << "file: " << file << "\n";
    // Symbol numbers are 1-based, up to NumEntries().
    for (int i = 1; i <= symbols.NumEntries(); ++i) {
        const TLMSymbol s = symbols.GetSymbol(i);
        char colours[40];
        // Both colours print as eight hexadecimal digits each.
        std::snprintf(colours, sizeof colours, "%08X %08X", static_cast<unsigned>(s.ColorFg),
                      static_cast<unsigned>(s.ColorBg));
        out << i << "\t" << SymbolElementName(s.Element) << "\tsize " << s.Size << "\tcolours " << colours
            << "\t" << (s.Transp ? "outline" : "filled") << "\tdir " << s.Dir << "\tlength " << s.Leng
            << "\tcategory " << s.Category << "\t" << s.Name << "\n";
    }
    return kExitOk;
}

TCliGroup MakeSymbolGroup() {
    TCliGroup g;
    g.Name = "symbols";
    g.Summary = "Show the landmark symbols of the home directory.";
    g.Notes = "Exit status: 0 done, 2 error.\n";
    g.Commands = {
        {"list",
         {},
         {},
         "list the symbol definitions of vlm_symbols.cfg",
         "One line per symbol, tab-separated: number, shape, size, line and fill colour\n"
         "(hexadecimal, red in the lowest byte), filled or outline, direction, arrow\n"
         "length, category and name. The desktop program edits them in Symbols.\n",
         SymbolsListCmd},
    };
    return g;
}

}  // namespace

// The file name is appended directly to home.Dir(), with no separator added.
std::string CliSymbolFile() {
    TCliHome home;
    return home.Dir() + "vlm_symbols.cfg";
}

const TCliGroup& LandmarkCommandGroup() {
    static const TCliGroup group = MakeLandmarkGroup();
    return group;
}

const TCliGroup& SymbolCommandGroup() {
    static const TCliGroup group = MakeSymbolGroup();
    return group;
}

}  // namespace velmora
