/*
 * Implements the "posdata" and "filters" command groups. Each handler reads DB from the first
 * positional argument and checks its file or name argument before opening the existing database.
 * Imports build a TPosDataTable, either from an NMEA log or by applying a stored import filter's
 * text to the file's lines. They pass the table to SavePosDataEntry, whose result PrintSaved
 * reports. The handlers that call geo.SetDBName("") first read the entry data they need, such as
 * names and ItemIds, from geo. The group builders at the end bind each handler to its options and
 * help, and the two accessors build each group once.
 */
#include "PosDataCommands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "CliDatabase.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "GpsXmlCommands.h"
#include "GeoDBTypes.h"
#include "ImportFilter.h"
#include "ImportFilterEntry.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "NmeaImport.h"
#include "PosDataEntry.h"
#include "PosDataTable.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The checks run in this order: empty argument (usage error), existence, regular file (so a
// directory fails here), then readability, tested by opening the file in binary mode.
void RequireFile(const std::string& file) {
    if (file.empty()) throw ECliUsage("FILE must not be empty");
    if (!fs::exists(file)) throw ECliFailure("file " + Quoted(file) + " does not exist");
    if (!fs::is_regular_file(file)) throw ECliFailure(Quoted(file) + " is no regular file");
    if (!std::ifstream(file, std::ios::binary)) throw ECliFailure("cannot read " + Quoted(file));
}

// --name, else the file name.
std::string EntryName(const TCliArgs& a, const std::string& file) {
    // An explicitly empty --name is refused rather than falling back to the file name.
    if (auto name = a.Option("name")) {
        if (name->empty()) throw ECliUsage("--name must not be empty");
        return *name;
    }
    return std::string(FileNamePart(file));
}

// Always six decimals, for example 48.1 becomes "48.100000".
std::string Degrees(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Reads the entry through geo, so both callers run it before geo.SetDBName("").
void PrintSaved(std::ostream& out, TGeoDB& geo, const TPosDataSaved& saved) {
    const TGeoDBEntry e = geo.GetEntry(saved.Entry);
    out << "entry: " << saved.Entry << "\n"
        << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n"
        << "replaced: " << (saved.Replaced ? "yes" : "no") << "\n"
        << "points: " << saved.Bounds.Points << "\n";
    // With no valid points the bounds carry no meaning, so the latitude and longitude lines are
    // left out.
    if (saved.Bounds.Points == 0) {
        out << "bounding box: none\n";
        return;
    }
    out << "latitude: " << Degrees(saved.Bounds.LowLat) << " to " << Degrees(saved.Bounds.HighLat) << "\n"
        << "longitude: " << Degrees(saved.Bounds.LowLong) << " to " << Degrees(saved.Bounds.HighLong) << "\n";
}

int ImportNmeaCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    // The name and the file are checked before the database is opened, so bad arguments fail
    // without touching it.
    const std::string name = EntryName(a, file);
    RequireFile(file);
    TGeoDB geo;
    OpenExisting(db, geo);
    TNmeaImportStats stats;
    // ImportNmeaFile fills stats; only its BadChecksum count is printed.
    TPosDataTable table = ImportNmeaFile(file, &stats);
    TCliHome home;
    table.CommonHeader = home.Bf().Translate("Converted Position Data");
    // PosDataNow() supplies the entry's date, which the help text gives as the import time.
    const TPosDataSaved saved = SavePosDataEntry(geo, name, std::move(table), home.Bf(), PosDataNow());
    PrintSaved(out, geo, saved);
    geo.SetDBName("");
    out << "rows: " << saved.Rows << "\n"
        << "bad checksums: " << stats.BadChecksum << "\n";
    return kExitOk;
}

int ImportTextCmd(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    const std::string name = EntryName(a, file);
    const std::string filterName = a.Option("filter").value_or("");
    if (filterName.empty()) throw ECliUsage("--filter NAME is required");
    RequireFile(file);
    const std::string debugFile = a.Option("debug").value_or("");
    // Tests whether --debug was given at all rather than whether its value is empty. A given debug
    // file is checked as an output file and refused when it is the database file.
    if (a.Option("debug")) {
        CheckOutputFile(debugFile);
        RefuseDatabaseFile(db, debugFile);
    }
    TGeoDB geo;
    OpenExisting(db, geo);
    const int f = FindDocument(geo, filterName, btImportFilter);
    // 0 from FindDocument means that no import filter of that name exists.
    if (f == 0) throw ECliFailure("no import filter named " + Quoted(filterName) + " (see \"filters list\")");
    const std::optional<std::string> filterText = ReadImportFilterText(geo, f);
    if (!filterText) throw ECliFailure("the import filter " + Quoted(filterName) + " could not be read");

    const std::vector<std::string> lines = PosDataTextLines(ReadWholeFile(file));
    TCliHome home;
    TFilterOptions options;
    // Every translation of the symbol column counts as one.
    options.SymbolHeaders = SymbolColumnHeaders(home.Bf());
    options.DebugFileName = debugFile;
    const TFilterTable filtered = ApplyImportFilter(*filterText, lines, options);

    const std::string prefix = CliMessagePrefix("posdata import-text");
    // Reports each invalid row on err with its 1-based number. Problems may be shorter than Rows,
    // so its index is checked before use.
    for (size_t r = 0; r < filtered.Rows.size(); ++r) {
        if (!filtered.Invalid[r]) continue;
        err << prefix << "invalid line " << r + 1;
        if (r < filtered.Problems.size() && !filtered.Problems[r].empty())
            err << ": " << filtered.Problems[r];
        err << "\n";
    }
    // The table's common header is the translated "Converted Position Data", the same header that
    // the NMEA import uses.
    TPosDataTable table = PosDataTableFromFilter(filtered, home.Bf().Translate("Converted Position Data"));
    const TPosDataSaved saved = SavePosDataEntry(geo, name, std::move(table), home.Bf(), PosDataNow());
    PrintSaved(out, geo, saved);
    geo.SetDBName("");
    // Prints "lines:" (all lines of the file) next to "invalid lines:" so the two can be compared
    // with "rows:".
    out << "rows: " << saved.Rows << "\n"
        << "lines: " << lines.size() << "\n"
        << "invalid lines: " << filtered.InvalidCount() << "\n";
    return kExitOk;
}

// Takes no --name; AddPosDataXmlFile decides the entry and returns 0 when the file holds no
// position data.
int ImportXmlCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    RequireFile(file);
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = AddPosDataXmlFile(geo, file);
    if (n == 0)
        throw ECliFailure(Quoted(file) +
                          " holds no position data (no <replist ...KVLCSuite...> line); nothing stored");
    // CloseAndPrintStored prints the output of this command and gets the entry count n.
    CloseAndPrintStored(geo, n, out);
    return kExitOk;
}

// A CSV field: quoted when it holds a separator, a quote, a line end or
// blanks at its ends; quotes inside doubled.
std::string CsvField(const std::string& text) {
    // Quotes when the text holds a comma, quote, CR or LF, or starts or ends with a blank.
    // Example: a"b becomes "a""b", and " x" becomes " x" in quotes.
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

// A field of the tab-separated listing: tabs and line ends would break the
// layout and become blanks.
std::string PlainField(std::string text) {
    // Takes the text by value and changes only its own copy.
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

int ShowCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    if (name.empty()) throw ECliUsage("NAME must not be empty");
    TGeoDB geo;
    OpenExisting(db, geo);
    // 0 means that no position-data entry of that name exists; entries of other kinds with the
    // same name are not matched.
    const int n = FindDocument(geo, name, btPositionData);
    if (n == 0) throw ECliFailure("no position data named " + Quoted(name));
    TMemoryStream stream;
    TBlobHeader header;
    if (!geo.RetrieveBLOB(n, stream, header))
        throw ECliFailure("the entry " + Quoted(name) + " could not be read");
    // The blob is already held in stream, so the database name is cleared before the bytes are
    // parsed.
    geo.SetDBName("");
    TPosDataTable table;
    std::string why;
    // A view over stream.Data without a copy, so stream must stay alive while the table is read.
    const std::string_view bytes(reinterpret_cast<const char*>(stream.Data.data()), stream.Data.size());
    // why receives the parser's reason, which is appended to the failure message.
    if (!ReadPosDataTable(bytes, table, &why))
        throw ECliFailure("the entry " + Quoted(name) + " holds no readable position data: " + why);
    const bool csv = a.Flag("csv");
    const char sep = csv ? ',' : '\t';
    auto field = [&](const std::string& text) { return csv ? CsvField(text) : PlainField(text); };
    // Columns and rows are 1-based; the separator goes before every column except the first, so
    // lines never end with a separator.
    for (int col = 1; col <= table.ColCount(); ++col)
        out << (col > 1 ? std::string(1, sep) : "") << field(table.Header(col));
    out << "\n";
    for (int row = 1; row <= table.RowCount(); ++row) {
        for (int col = 1; col <= table.ColCount(); ++col)
            out << (col > 1 ? std::string(1, sep) : "") << field(table.Cell(col, row));
        out << "\n";
    }
    return kExitOk;
}

// ---------------------------------------------------------------- filters

int FiltersListCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    // Prints the captions in the order that ImportFilterChoices returns them.
    for (const TFilterChoice& filter : ImportFilterChoices(geo)) out << filter.Caption << "\n";
    geo.SetDBName("");
    return kExitOk;
}

int FiltersAddCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& file = a.Positionals[1];
    RequireFile(file);
    const std::string text = ReadWholeFile(file);
    // The name comes from the file name and the file's text; StoredText with kNameCapacity is
    // applied before the entry is looked up or saved.
    const std::string name = StoredText(ImportFilterEntryName(FileNamePart(file), text), kNameCapacity);
    TGeoDB geo;
    OpenExisting(db, geo);
    std::error_code ec;
    // If the absolute path cannot be formed, the path is stored as given instead of failing the
    // command.
    const fs::path full = fs::absolute(file, ec);
    const TFilterSaved saved = SaveImportFilterEntry(geo, name, text, ec ? file : full.string(), PosDataNow());
    const int n = saved.Entry;
    const bool replaced = saved.Replaced;
    const TGeoDBEntry e = geo.GetEntry(n);
    geo.SetDBName("");
    out << "entry: " << n << "\n"
        << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n"
        << "replaced: " << (replaced ? "yes" : "no") << "\n";
    return kExitOk;
}

int FiltersShowCmd(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    if (name.empty()) throw ECliUsage("NAME must not be empty");
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindDocument(geo, name, btImportFilter);
    if (n == 0) throw ECliFailure("no import filter named " + Quoted(name));
    TMemoryStream stream;
    TBlobHeader header;
    if (!geo.RetrieveBLOB(n, stream, header))
        throw ECliFailure("the filter " + Quoted(name) + " could not be read");
    geo.SetDBName("");
    // Writes the blob's bytes unchanged, with no newline added.
    out.write(reinterpret_cast<const char*>(stream.Data.data()),
              static_cast<std::streamsize>(stream.Data.size()));
    return kExitOk;
}

TCliGroup MakePosDataGroup() {
    TCliGroup g;
    g.Name = "posdata";
    g.Summary = "Import GPS data as position-data entries and show them.";
    g.Notes =
        "DB is given as for the \"db\" commands. An import stores one position-data\n"
        "entry (kind 4) named NAME, the file name of FILE unless given; a position-data\n"
        "entry of that name (ignoring the case of A-Z) is replaced, entries of other\n"
        "kinds never. The entry's latitude and longitude range covers the rows with a\n"
        "valid position; its date is the time of the import.\n"
        "Imports print \"entry:\", \"ItemId:\", \"name:\", \"replaced:\" (yes or no),\n"
        "\"points:\" (rows with a valid position), then \"latitude: LOW to HIGH\" and\n"
        "\"longitude: LOW to HIGH\" in degrees, or \"bounding box: none\", and \"rows:\"\n"
        "(rows stored).\n"
        "\n"
        "Exit status: 0 done, 2 error.\n";
    g.Commands = {
        {"import-nmea",
         {"DB", "FILE"},
         {{"name", "NAME"}},
         "import the GGA and RMC sentences of an NMEA log",
         "A GGA and an RMC sentence within about a second of each other give a point.\n"
         "Sentences with a wrong checksum are skipped and counted as \"bad checksums:\".\n"
         "UTF-16 logs are read like ASCII ones.\n",
         ImportNmeaCmd},
        {"import-text",
         {"DB", "FILE"},
         {{"filter", "NAME"}, {"name", "NAME"}, {"debug", "FILE"}},
         "import a text file (waypoints, tracks...) through an import filter",
         "The filter is the import filter entry (kind 5) named by --filter, which is\n"
         "required (see \"filters list\"). Each line the filter turns away is reported\n"
         "on standard error as \"invalid line N\", with the reason when there is one,\n"
         "and is not stored. Prints \"lines:\" and \"invalid lines:\" besides the above.\n"
         "--debug appends what a script filter does, line by line, to FILE, as the\n"
         "import window's debug option does.\n",
         ImportTextCmd},
        {"import-xml",
         {"DB", "FILE"},
         {},
         "store an XML position-data file as it is",
         "The file must hold a line with \"<replist\" and \"KVLCSuite\" (any case). It\n"
         "becomes a new entry named with its file name and dated with its modification\n"
         "time; its latitude and longitude range stays 0.\n"
         "Prints \"entry:\", \"ItemId:\", \"name:\" and \"size:\".\n",
         ImportXmlCmd},
        {"show",
         {"DB", "NAME"},
         {{"csv", ""}},
         "print the table of a position-data entry",
         "A header line with the column names, then one line per row, the cells\n"
         "separated by tabs (tabs and line ends inside a cell become blanks). With\n"
         "--csv the cells are separated by commas and quoted when needed.\n",
         ShowCmd},
    };
    // The GPS XML commands come after the four commands above, so they are listed after them.
    for (TCliCommand& c : PosDataGpsXmlCommands()) g.Commands.push_back(std::move(c));
    return g;
}

TCliGroup MakeFilterGroup() {
    TCliGroup g;
    g.Name = "filters";
    g.Summary = "List, add and show the import filters of a database.";
    g.Notes =
        "DB is given as for the \"db\" commands; NAME is an import filter's entry name\n"
        "(ignoring the case of A-Z).\n"
        "\n"
        "Exit status: 0 done, 2 error.\n";
    g.Commands = {
        {"list",
         {"DB"},
         {},
         "list the import filter entries (kind 5)",
         "One line per filter in database order: \"[NNNNNN] NAME\" with the entry number\n"
         "in six digits.\n",
         FiltersListCmd},
        {"add",
         {"DB", "FILE"},
         {},
         "store a filter file as an import filter entry",
         "The entry is named by the file's \"[nicename=...]\" line, else by the file\n"
         "name; an import filter of that name is replaced.\n"
         "Prints \"entry:\", \"ItemId:\", \"name:\" and \"replaced:\" (yes or no).\n",
         FiltersAddCmd},
        {"show", {"DB", "NAME"}, {}, "print the text of an import filter", "", FiltersShowCmd},
    };
    return g;
}

}  // namespace

const TCliGroup& PosDataCommandGroup() {
    // A function-local static, built on the first call and returned as the same object on later
    // calls.
    static const TCliGroup group = MakePosDataGroup();
    return group;
}

const TCliGroup& FilterCommandGroup() {
    static const TCliGroup group = MakeFilterGroup();
    return group;
}

}  // namespace velmora
