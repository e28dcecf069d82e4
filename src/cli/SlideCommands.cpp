/*
 * Implements the "slides" command group, whose commands list the slide shows, print one show, and
 * create a show from the photos a pattern matches. Each handler opens an existing database and
 * reads or writes slide show scripts with the translations of the CLI home. Each handler calls
 * SetDBName("") once it has finished with the database. MakeSlideGroup ties the handlers to their
 * arguments, options and help texts, and SlideCommandGroup builds that table once, on first use.
 */
#include "SlideCommands.h"

#include <ctime>

#include "CliDatabase.h"
#include "CliHome.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "SlideList.h"
#include "SlideShowScript.h"
#include "TGrep.h"

namespace velmora {
namespace {

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// Every slide show is loaded in full so that its rows can be counted. One tab-separated line is
// printed per show: ItemId, name, slide count and date.
int List(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    TCliHome home;
    for (const int n : SlideShowEntries(geo)) {
        TSlideShow show;
        LoadSlideShowScript(geo, home.Bf(), n, show);
        const TGeoDBEntry e = geo.GetEntry(n);
        out << e.ItemId << "\t" << e.Name << "\t" << show.Rows.size() << " slides\t" << FormatOleDate(e.DateTime)
            << "\n";
    }
    geo.SetDBName("");
    return kExitOk;
}

int Show(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindDocument(geo, a.Positionals[1], btSlideShow);
    // FindDocument looks only at slide shows, so an entry of another kind with this name also
    // gives this message.
    if (n <= 0) throw ECliFailure("no slide show named " + Quoted(a.Positionals[1]));
    TCliHome home;
    TSlideShow show;
    LoadSlideShowScript(geo, home.Bf(), n, show);
    const TSlideShowSettings& s = show.Settings;
    out << "name: " << geo.GetEntry(n).Name << "\n"
        << "delay: " << s.Delay << "\n"
        << "automatic: " << OnOff(s.Automatic) << "\n"
        << "loop: " << OnOff(s.Loop) << "\n"
        << "map: " << OnOff(s.GeoMap) << "\n"
        << "titles: " << OnOff(s.ShowTitles) << "\n"
        << "fit to screen: " << OnOff(s.AdjustSize) << "\n"
        << "random: " << OnOff(s.Random) << "\n"
        << "background: " << Hex8(s.BackgroundColor) << "\n"
        << "slides: " << show.Rows.size() << "\n";
    for (const TSlideRow& row : show.Rows) {
        // A row whose Entry is 0 or less has lost its photo: the name column stays empty while the
        // stored title is still printed.
        const std::string name = row.Entry > 0 ? geo.GetEntry(row.Entry).Name : std::string();
        out << ItemIdText(row.ItemId) << "\t" << name << "\t" << row.Title << "\n";
    }
    geo.SetDBName("");
    return kExitOk;
}

int Create(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string& name = a.Positionals[1];
    // An empty name is refused, and so is any CR or LF in the name.
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos)
        throw ECliUsage("NAME must be one line and not empty");
    // The pattern is required before anything is parsed or opened.
    if (!a.Option("photos")) throw ECliUsage("missing --photos PATTERN");
    TSlideShow show;
    if (const auto delay = a.Option("delay")) {
        int32_t seconds = -1;
        // Only whole seconds from 0 to kMaxSlideDelay are accepted. For example "--delay 8" sets
        // 8, while "--delay -1" is a usage error. Without --delay the show keeps its default
        // delay.
        if (!ParseInt32(*delay, seconds) || seconds < 0 || seconds > kMaxSlideDelay)
            throw ECliUsage("--delay must be a whole number of seconds from 0 to 600, not " + Quoted(*delay));
        show.Settings.Delay = seconds;
    }
    show.Settings.Random = a.Flag("random");
    show.Settings.Loop = a.Flag("loop");
    TGrep grep("SlidePhotos");
    grep.SetIgnoreCase(true);
    const std::string pattern = *a.Option("photos");
    // The pattern is compiled before the database is opened, so a bad pattern surfaces as a usage
    // error, with the matcher's message appended.
    try {
        grep.Compile(pattern);
    } catch (const EKVLError& e) {
        throw ECliUsage("--photos " + Quoted(pattern) + ": " + e.what());
    }
    TGeoDB geo;
    OpenExisting(db, geo);
    // Entries are numbered from 1. Only BLOB entries tagged as photos whose names match become
    // rows, in entry order.
    for (int n = 1; n <= geo.NumEntries(); ++n) {
        const TGeoDBEntry e = geo.GetEntry(n);
        if (e.ItemType == itBLOB && e.Tag == btPhoto && grep.Matches(e.Name)) show.Rows.push_back(SlideRowOf(geo, n));
    }
    if (show.Rows.empty()) throw ECliFailure("no photo name matches " + Quoted(pattern));
    // other is any entry with exactly this name. If such an entry exists but is not a slide show,
    // the command is refused. If it is a slide show, it is replaced.
    const int other = geo.FindEntry(ExactNamePattern(name));
    if (other > 0 && FindDocument(geo, name, btSlideShow) == 0)
        throw ECliFailure("an entry of another kind is named " + Quoted(name));
    // This is taken before saving, because once the show is saved the name exists either way.
    const bool replaced = other > 0;
    // The save time is the current Unix time converted to a local OLE date.
    const int n = SaveSlideShowScript(geo, show, name, UnixToOleLocal(std::time(nullptr)));
    const TGeoDBEntry e = geo.GetEntry(n);
    geo.SetDBName("");
    out << (replaced ? "replaced: " : "created: ") << e.Name << "\n"
        << "ItemId: " << e.ItemId << "\n"
        << "slides: " << show.Rows.size() << "\n";
    return kExitOk;
}

// Each command entry gives, in order: its name, its positional arguments, its options with their
// value names (empty for a flag), a one-line summary, a longer help text and the handler.
TCliGroup MakeSlideGroup() {
    TCliGroup g;
    g.Name = "slides";
    g.Summary = "List, show and create slide shows.";
    g.Notes =
        "DB is given as for the \"db\" commands. A slide show names its photos by\n"
        "ItemId; a photo deleted since shows as \"missing photo\" with the title the\n"
        "show had stored.\n"
        "\n"
        "Exit status: 0 done, 2 error.\n";
    g.Commands = {
        {"list",
         {"DB"},
         {},
         "list the slide shows: ItemId, name, number of slides, date",
         "",
         List},
        {"show",
         {"DB", "NAME"},
         {},
         "show a slide show's settings and its slides",
         "Prints the settings (\"delay:\", \"automatic:\", \"loop:\", \"map:\", \"titles:\",\n"
         "\"fit to screen:\", \"random:\", \"background:\"), \"slides:\" and one line per\n"
         "slide: the ItemId in eight digits, the photo's entry name (empty for a\n"
         "missing photo) and the title, separated by tabs.\n",
         Show},
        {"create",
         {"DB", "NAME"},
         {{"photos", "PATTERN"}, {"delay", "S"}, {"random", ""}, {"loop", ""}},
         "make a slide show of the photos whose names match PATTERN",
         "The photos (kind 3) whose entry names match PATTERN (ignoring case) become\n"
         "the slides, in entry order. The show advances by itself every S seconds\n"
         "(default 8); --random shows the slides in an order drawn at each start,\n"
         "--loop starts again after the last slide. A slide show named NAME is\n"
         "replaced; an entry of another kind with that name is refused.\n",
         Create},
    };
    return g;
}

}  // namespace

const TCliGroup& SlideCommandGroup() {
    // A function-local static is initialised on the first call, and that initialisation is
    // thread-safe in C++11; every later call returns the same group.
    static const TCliGroup group = MakeSlideGroup();
    return group;
}

}  // namespace velmora
