/*
 * Implements the "flags" command group over the 32-bit state flags of database entries. Run
 * handles list, set and clear, and sends them either to RunOne, for a single entry chosen by NAME
 * or #ITEMID, or to RunMatching, which uses TStateManager to change every entry matching --pattern
 * in one batch. Names and Rename read and store the flag names kept in the database, which
 * PrintFlags also uses to label the flags. FlagCommandGroup builds the whole group once and hands
 * out the same object afterwards.
 */
#include "FlagCommands.h"

#include "CliDatabase.h"
#include "CliHome.h"
#include "KVL_Error.h"
#include "KVL_GeoDB.h"
#include "StateManager.h"
#include "StateFlags.h"
#include "TGrep.h"

namespace velmora {
namespace {

// "0,5,31": flag numbers 0 to 31 separated by commas; a number given twice
// counts once.
uint32_t ParseBits(const std::string& text) {
    // Each comma-separated item must be digits only, so "-1", "+1", " 1" and the empty items of
    // "1,,2" or "1," are refused before ParseInt32. Worked example: "0,5,31" gives 1 | 32 |
    // 0x80000000 = 0x80000021, and "5,5" gives 32, the same as "5".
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

void PrintFlags(std::ostream& out, const TGeoDBEntry& e, const TStateFlagNames& names) {
    // The flag text starts with a blank before each name; the line has its own.
    std::string text = FlagText(e.StateFlags, names);
    // FlagText puts a blank before every name, so the first blank is dropped to leave a single
    // space after "flag text:".
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    out << "ItemId: " << e.ItemId << "\n"
        << "name: " << e.Name << "\n"
        << "flags: " << Hex8(e.StateFlags) << "\n"
        << "flag text: " << text << "\n";
}

enum class TChange { None, Set, Clear };

// The new flags are OR'd in for Set and masked out for Clear. For example, flags 0x00000003 with
// bits 0x1 cleared become 0x00000002. The entry is written and reread only when the value changes,
// so list, or a set of bits that are already set, writes nothing and prints the stored state.
int RunOne(const TCliArgs& a, std::ostream& out, TChange change, const TEntrySelector& sel, uint32_t bits) {
    const TDbName db = ParseDbName(a.Positionals[0]);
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

// The state manager's way: every entry whose name matches the pattern (and
// whose caption matches --caption) gets the flags checked or unchecked, and
// the changed ones are written in one batch.
int RunMatching(const TCliArgs& a, std::ostream& out, TChange change, const std::string& pattern, uint32_t bits) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    const std::string caption = a.Option("caption").value_or("");
    TGeoDB geo;
    OpenExisting(db, geo);
    TStateManager manager(geo);
    if (!manager.List(pattern, caption)) {
        TGrep check;
        for (const std::string& p : {pattern, caption}) {
            try {
                check.Compile(p);
            } catch (const EKVLError& e) {
                throw ECliFailure(Quoted(p) + ": " + e.what());
            }
        }
        throw ECliFailure("the patterns do not compile");
    }
    // Selects every listed row, indices 0..RowCount-1, so that each Apply call below covers all
    // matching entries.
    std::vector<size_t> rows(manager.RowCount());
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    // Apply is called once for each bit set in `bits`, checking or unchecking that flag in every
    // row.
    for (int bit = 0; bit < kStateFlagCount; ++bit)
        if (bits & (uint32_t(1) << bit))
            manager.Apply(rows, bit, change == TChange::Set ? TFlagEdit::feCheck : TFlagEdit::feUncheck);
    int changing = 0;
    // The rows whose Flags differ from StoredFlags are counted and printed before Save. Save
    // returns the number of records it wrote, which is reported separately.
    for (const TStateRow& row : manager.Rows()) {
        if (row.Flags == row.StoredFlags) continue;
        ++changing;
        out << row.ItemId << "\t" << row.Name << "\t" << Hex8(row.StoredFlags) << " -> " << Hex8(row.Flags) << "\n";
    }
    const int written = manager.Save();
    geo.SetDBName("");
    out << "entries matched: " << manager.RowCount() << "\n"
        << "entries changed: " << changing << "\n"
        << "records written: " << written << "\n";
    return kExitOk;
}

// Decides between a single entry and a pattern, and gives missing-argument messages that depend on
// what was given. The list command passes bits as 0, since RunOne leaves the flags as they are for
// TChange::None.
int Run(const TCliArgs& a, std::ostream& out, TChange change) {
    const std::optional<std::string> pattern = a.Option("pattern");
    const std::string& target = a.Positionals[1];
    if (change == TChange::None) return RunOne(a, out, change, ParseSelector(target), 0);
    // With a single word after DB, NAME|#ITEMID is empty. If that word parses as BITS, the name is
    // missing ("set DB 0,5"); otherwise the word is taken as a name whose BITS are missing ("set
    // DB Rome").
    if (!pattern && target.empty()) {
        // One argument after DB: a name whose BITS are missing, or BITS
        // whose name is.
        try {
            ParseBits(a.Positionals[2]);
        } catch (const ECliUsage&) {
            throw ECliUsage("missing BITS");
        }
        throw ECliUsage("missing NAME|#ITEMID (or --pattern P)");
    }
    const uint32_t bits = ParseBits(a.Positionals[2]);
    // Checked only after BITS has parsed, so a bad BITS list is reported ahead of this conflict.
    if (pattern && !target.empty()) throw ECliUsage("give NAME|#ITEMID or --pattern, not both");
    if (!pattern && a.Option("caption")) throw ECliUsage("--caption goes with --pattern");
    return pattern ? RunMatching(a, out, change, *pattern, bits) : RunOne(a, out, change, ParseSelector(target), bits);
}

int Names(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    TGeoDB geo;
    OpenExisting(db, geo);
    TCliHome home;
    const TStateFlagNames names = home.FlagNames(geo);
    // The names have already been copied out, so the database name can be cleared before they are
    // printed.
    geo.SetDBName("");
    for (int flag = 0; flag < kStateFlagCount; ++flag) out << flag << "\t" << names[static_cast<size_t>(flag)] << "\n";
    return kExitOk;
}

int Rename(const TCliArgs& a, std::ostream& out, std::ostream&) {
    const TDbName db = ParseDbName(a.Positionals[0]);
    int32_t flag = -1;
    // N is checked along with NAME before the database is opened, so an invalid rename never opens
    // the files.
    if (!ParseInt32(a.Positionals[1], flag) || flag < 0 || flag >= kStateFlagCount)
        throw ECliUsage("N must be a flag number from 0 to 31, not " + Quoted(a.Positionals[1]));
    const std::string& name = a.Positionals[2];
    // The names are stored one a line.
    if (name.find_first_of("\r\n") != std::string::npos) throw ECliUsage("NAME must be one line");
    TGeoDB geo;
    OpenExisting(db, geo);
    TCliHome home;
    // All the names are read, one is replaced, and the whole set is stored back; the old name is
    // printed before the store.
    TStateFlagNames names = home.FlagNames(geo);
    out << "flag: " << flag << "\n"
        << "old name: " << names[static_cast<size_t>(flag)] << "\n";
    names[static_cast<size_t>(flag)] = name;
    StoreFlagNamesInDatabase(geo, names);
    geo.SetDBName("");
    out << "name: " << name << "\n";
    return kExitOk;
}

// The set and clear commands share one option list and one help text. Each lambda adapts Run to
// the handler signature and drops the `err` stream.
TCliGroup MakeFlagGroup() {
    TCliGroup g;
    g.Name = "flags";
    g.Summary = "Show, set and clear the state flags of entries, and name the flags.";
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
    const std::string details =
        "Prints the entry's flags as they are afterwards. With --pattern P instead of\n"
        "NAME|#ITEMID, every entry whose name matches P (and whose caption matches\n"
        "--caption, when given), as the state manager lists them, gets the flags;\n"
        "one line is printed per entry that changes (ItemId, name, old and new\n"
        "flags), then \"entries matched:\", \"entries changed:\" and \"records written:\".\n";
    const std::vector<TCliOption> matching = {{"pattern", "P"}, {"caption", "P"}};
    g.Commands = {
        {"list",
         {"DB", "NAME|#ITEMID"},
         {},
         "show an entry's state flags",
         "",
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Run(a, out, TChange::None); }},
        {"set",
         {"DB", "[NAME|#ITEMID]", "BITS"},
         matching,
         "set state flags of an entry, or of the entries matching a pattern",
         details,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Run(a, out, TChange::Set); }},
        {"clear",
         {"DB", "[NAME|#ITEMID]", "BITS"},
         matching,
         "clear state flags of an entry, or of the entries matching a pattern",
         details,
         [](const TCliArgs& a, std::ostream& out, std::ostream&) { return Run(a, out, TChange::Clear); }},
        {"names",
         {"DB"},
         {},
         "list the names of the 32 state flags",
         "One line a flag: its number and its name.\n",
         Names},
        {"rename",
         {"DB", "N", "NAME"},
         {},
         "give state flag N a new name in the database",
         "The names are stored in the database, as the desktop program stores them\n"
         "when a flag is renamed. Prints \"flag:\", \"old name:\" and \"name:\".\n",
         Rename},
    };
    return g;
}

}  // namespace

const TCliGroup& FlagCommandGroup() {
    // The function-local static is built on the first call, thread-safely under C++11 rules, and
    // every later call returns the same group.
    static const TCliGroup group = MakeFlagGroup();
    return group;
}

}  // namespace velmora
