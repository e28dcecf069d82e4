#include "FlagCommands.h"

#include <cstdio>

#include "CliDatabase.h"
#include "CliHome.h"
#include "KVL_GeoDB.h"
#include "StateManager.h"
#include "StateFlags.h"

namespace velmora {
namespace {

// "0,5,31": flag numbers 0 to 31 separated by commas; a number given twice
// counts once.
uint32_t ParseBits(const std::string& text) {
    if (text.empty()) throw ECliUsage("BITS must not be empty");
    uint32_t bits = 0;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int32_t bit = -1;
        const bool digits = !item.empty() && item.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || !ParseInt32(item, bit) || bit > kStateFlagCount - 1)
            throw ECliUsage("BITS must be flag numbers from 0 to 31 separated by commas, not " +
                            Quoted(text));
        bits |= uint32_t(1) << bit;
        if (comma == std::string::npos) return bits;
        from = comma + 1;
    }
}

std::string Hex8(uint32_t flags) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", flags);
    return text;
}

void PrintFlags(std::ostream& out, const TGeoDBEntry& e, const TStateFlagNames& names) {
    // The flag text starts with a blank before each name; the line has its own.
    std::string text = FlagText(e.StateFlags, names);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    out << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n"
        << "flags: " << Hex8(e.StateFlags) << "\n"
        << "flag text: " << text << "\n";
}

enum class TChange { None, Set, Clear };

int Run(const TCliArgs& a, std::ostream& out, TChange change) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const TEntrySelector sel = ParseSelector(a.Positionals[1]);
    const uint32_t bits = change == TChange::None ? 0 : ParseBits(a.Positionals[2]);
    TGeoDB geo;
    OpenExisting(db, geo);
    const int n = FindSelected(geo, sel);
    TGeoDBEntry e = geo.GetEntry(n);
    const uint32_t flags = change == TChange::Set     ? e.StateFlags | bits
                           : change == TChange::Clear ? e.StateFlags & ~bits
                                                      : e.StateFlags;
    if (flags != e.StateFlags) {
        WriteEntryStateFlags(geo, n, flags);
        e = geo.GetEntry(n);
    }
    TCliHome home;
    PrintFlags(out, e, home.FlagNames(geo));
    geo.SetDBName("");
    return kExitOk;
}

TCliGroup MakeFlagGroup() {
    TCliGroup g;
    g.Name = "flags";
    g.Summary = "Show, set and clear the state flags of an entry.";
    g.Notes =
        "DB, NAME and #ITEMID are given as for the \"db\" commands. BITS is a list of\n"
        "flag numbers from 0 to 31 separated by commas, as in 0,1,5; flag i is bit i of\n"
        "the entry's state flags.\n"
        "Every command prints \"ItemId:\", \"name:\", \"flags:\" (the state flags as 8\n"
        "hexadecimal digits) and \"flag text:\" (the names of the set flags, separated\n"
        "by \"; \"). The names are those stored in the database; a database without\n"
        "them has the default names Publish It (0), Photo Album (1) and undefined.\n"
        "\n"
        "Exit status: 0 done, 2 error.\n";
    const std::string details = "Prints the entry's flags as they are afterwards.\n";
    g.Commands = {
        {"list",
         {"DB", "NAME|#ITEMID"},
         {},
         "show an entry's state flags",
         "",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Run(a, out, TChange::None); }},
        {"set",
         {"DB", "NAME|#ITEMID", "BITS"},
         {},
         "set state flags of an entry",
         details,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Run(a, out, TChange::Set); }},
        {"clear",
         {"DB", "NAME|#ITEMID", "BITS"},
         {},
         "clear state flags of an entry",
         details,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Run(a, out, TChange::Clear); }},
    };
    return g;
}

}  // namespace

const TCliGroup& FlagCommandGroup() {
    static const TCliGroup group = MakeFlagGroup();
    return group;
}

}  // namespace velmora
