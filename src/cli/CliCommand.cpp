/*
 * Parses and runs the commands of a command group and writes their help texts. RunCliGroup picks
 * the command from the first word (or takes every word for a group of one unnamed command),
 * answers --help before any parsing, then parses the rest with ParseCliArgs and calls the
 * command's Run. Every exception derived from std::exception is turned into a message on `err` and
 * status kExitError. While Run executes, a TNoticeTarget points the shared gNoticeStream and
 * gNoticePrefix at that command's error stream, so CliNotice lines get the command's prefix; the
 * previous target comes back when RunCliGroup returns.
 */
#include "CliCommand.h"

#include <algorithm>
#include <iostream>

namespace velmora {
namespace {

constexpr const char* kProgram = "velmora-cli";

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// Help is asked for anywhere before "--", so that "db add x --help" works too.
bool AsksForHelp(const std::vector<std::string>& args) {
    // The scan stops at the first "--", so a "--help" after it is an ordinary argument and is left
    // to the command.
    for (const auto& a : args) {
        if (a == "--") return false;
        if (IsHelp(a)) return true;
    }
    return false;
}

// A group of one command without a name of its own: "velmora-cli geotag DB ...".
bool IsSingleCommand(const TCliGroup& group) {
    return group.Commands.size() == 1 && group.Commands.front().Name.empty();
}

// Example: Summary "add a photo" becomes the sentence "Add a photo."; the sentence always holds at
// least ".", so sentence[0] exists even for an empty Summary.
std::string CommandHelp(const TCliGroup& group, const TCliCommand& command) {
    // The summary is a list item in the group's usage and a sentence here.
    std::string sentence = command.Summary + ".";
    if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    std::string text = "usage: " + std::string(kProgram) + " " + group.Name + " " + command.Synopsis() +
                       "\n\n" + sentence + "\n";
    if (!command.Details.empty()) text += "\n" + command.Details;
    if (text.back() != '\n') text += '\n';
    return text;
}

}  // namespace

// A flag that was given yields "" here, not nullopt; only an option absent from the command line
// gives nullopt.
std::optional<std::string> TCliArgs::Option(const std::string& name) const {
    auto it = Options.find(name);
    if (it == Options.end()) return std::nullopt;
    return it->second;
}

// Needs more than the three dots, so "FILES..." is variadic and a bare "..." is not.
bool IsVariadic(const std::string& positional) {
    return positional.size() > 3 && positional.compare(positional.size() - 3, 3, "...") == 0;
}

// "[N]" is optional; "[]" is too short to count.
bool IsOptional(const std::string& positional) {
    return positional.size() > 2 && positional.front() == '[' && positional.back() == ']';
}

std::string TCliCommand::Synopsis() const {
    std::string s = Name;
    // A space goes in only when `s` already holds something, so an unnamed command's synopsis
    // starts directly with its first positional.
    const auto add = [&s](const std::string& word) { s += (s.empty() ? "" : " ") + word; };
    for (const auto& p : Positionals) add(p);
    for (const auto& o : Options)
        add("[--" + o.Name + (o.ValueName.empty() ? "" : " " + o.ValueName) + "]" + (o.Repeatable ? "..." : ""));
    return s;
}

TCliArgs ParseCliArgs(const TCliCommand& command, const std::vector<std::string>& args) {
    TCliArgs result;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" ends the options; a later "--" is kept as a positional.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is an ordinary argument, as in most tools.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            result.Positionals.push_back(a);
            continue;
        }
        // A single dash followed by more, such as "-x" or "-5", is refused; a negative number as a
        // positional must come after "--".
        if (a[1] != '-') throw ECliUsage("unknown option " + a);
        std::string name = a.substr(2), value;
        const auto eq = name.find('=');
        const bool inlineValue = eq != std::string::npos;
        // The split is at the first "=": "--name=a=b" gives the value "a=b".
        if (inlineValue) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        const auto option = std::find_if(command.Options.begin(), command.Options.end(),
                                         [&](const TCliOption& o) { return o.Name == name; });
        if (option == command.Options.end()) throw ECliUsage("unknown option --" + name);
        if (option->ValueName.empty()) {
            if (inlineValue) throw ECliUsage("option --" + name + " takes no value");
        } else if (!inlineValue) {
            // The next word is taken as the value whatever it looks like: "--name --tag" gives
            // --name the value "--tag".
            if (i + 1 >= args.size()) throw ECliUsage("option --" + name + " needs a value");
            value = args[++i];
        }
        // Repeatable options keep every occurrence in order; any other option goes into the map,
        // where a second occurrence fails to insert and raises.
        if (option->Repeatable)
            result.Repeated.emplace_back(name, value);
        else if (!result.Options.emplace(name, value).second)
            throw ECliUsage("option --" + name + " given twice");
    }
    const auto& wanted = command.Positionals;
    // An optional positional ("[NAME]") left out holds "".
    for (size_t i = 0; i < wanted.size() && result.Positionals.size() < wanted.size(); ++i)
        if (IsOptional(wanted[i]) && i <= result.Positionals.size())
            result.Positionals.insert(result.Positionals.begin() + static_cast<std::ptrdiff_t>(i), "");
    // A variadic last positional still needs at least one argument; "FILES..." is reported as
    // "missing FILES".
    if (result.Positionals.size() < wanted.size()) {
        std::string missing = wanted[result.Positionals.size()];
        if (IsVariadic(missing)) missing.resize(missing.size() - 3);
        throw ECliUsage("missing " + missing);
    }
    // Extra arguments are allowed only when the last positional is variadic; otherwise the first
    // extra one is named in the message.
    const bool variadic = !wanted.empty() && IsVariadic(wanted.back());
    if (!variadic && result.Positionals.size() > wanted.size())
        throw ECliUsage("unexpected argument \"" + result.Positionals[wanted.size()] + "\"");
    return result;
}

std::string CliMessagePrefix(std::string_view command) {
    return std::string(kProgram) + ": " + std::string(command) + ": ";
}

std::string GroupUsage(const TCliGroup& group) {
    if (IsSingleCommand(group)) return CommandHelp(group, group.Commands.front());
    std::string text = "usage: " + std::string(kProgram) + " " + group.Name + " COMMAND ARGUMENTS\n" +
                       "       " + kProgram + " " + group.Name + " COMMAND --help\n\n" + group.Summary +
                       "\n\nCommands:\n";
    // Summaries line up after the short synopses; a long synopsis keeps
    // its own line and its summary goes below, in the same column.
    constexpr size_t kMaxColumn = 40;
    // Example: synopses of 12 and 50 characters give width 12; the short one is followed by 3
    // spaces, putting its summary at column 17 (2 + 12 + 3), and the long one's summary goes on
    // the next line after 17 spaces. If every synopsis exceeds 40, width stays 0 and all summaries
    // start at column 5.
    size_t width = 0;
    for (const auto& c : group.Commands)
        if (c.Synopsis().size() <= kMaxColumn) width = std::max(width, c.Synopsis().size());
    for (const auto& c : group.Commands) {
        const std::string s = c.Synopsis();
        if (s.size() > width)
            text += "  " + s + "\n" + std::string(width + 5, ' ') + c.Summary + "\n";
        else
            text += "  " + s + std::string(width - s.size() + 3, ' ') + c.Summary + "\n";
    }
    if (!group.Notes.empty()) text += "\n" + group.Notes;
    if (text.back() != '\n') text += '\n';
    return text;
}

namespace {

// Null while no command runs; CliNotice then writes to std::cerr with only the program's prefix.
std::ostream* gNoticeStream = nullptr;
std::string gNoticePrefix;

// Points CliNotice at the running command's error stream while it runs.
class TNoticeTarget {
public:
    // Saves the target in force and restores it in the destructor, so a nested run or an exception
    // leaving Run still leaves the outer target as it was; copying is deleted so the restore
    // happens once.
    TNoticeTarget(std::ostream& err, std::string prefix) : stream_(gNoticeStream), prefix_(gNoticePrefix) {
        gNoticeStream = &err;
        gNoticePrefix = std::move(prefix);
    }
    ~TNoticeTarget() {
        gNoticeStream = stream_;
        gNoticePrefix = prefix_;
    }
    TNoticeTarget(const TNoticeTarget&) = delete;
    TNoticeTarget& operator=(const TNoticeTarget&) = delete;

private:
    std::ostream* stream_;
    std::string prefix_;
};

}  // namespace

void CliNotice(const std::string& text) {
    if (gNoticeStream)
        *gNoticeStream << gNoticePrefix << text << "\n";
    else
        std::cerr << kProgram << ": " << text << "\n";
}

int RunCliGroup(const TCliGroup& group, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err) {
    const std::string prefix = std::string(kProgram) + ": ";
    // A single-command group lacks arguments, a named group lacks the command word; both messages
    // end with the group usage.
    if (args.empty()) {
        err << prefix << group.Name << (IsSingleCommand(group) ? ": missing arguments\n" : ": missing command\n")
            << GroupUsage(group);
        return kExitError;
    }
    // Only the first word is checked here; for a single-command group GroupUsage returns the
    // command's own help.
    if (IsHelp(args[0])) {
        out << GroupUsage(group);
        return kExitOk;
    }
    const bool single = IsSingleCommand(group);
    auto it = single ? group.Commands.begin()
                     : std::find_if(group.Commands.begin(), group.Commands.end(),
                                    [&](const TCliCommand& c) { return c.Name == args[0]; });
    if (it == group.Commands.end()) {
        err << prefix << group.Name << ": unknown command \"" << args[0] << "\"\n"
            << "Run \"" << kProgram << " " << group.Name << " --help\" for the list of commands.\n";
        return kExitError;
    }
    const TCliCommand& command = *it;
    // A single-command group consumes no word for the command's name, so `rest` is all of `args`.
    const std::vector<std::string> rest(args.begin() + (single ? 0 : 1), args.end());
    // Help is answered before parsing, so "db add --help" works even though the required
    // positionals are missing.
    if (AsksForHelp(rest)) {
        out << CommandHelp(group, command);
        return kExitOk;
    }
    const std::string where = CliMessagePrefix(single ? group.Name : group.Name + " " + command.Name);
    // Lives until the function returns, covering Run and the catch handlers below.
    const TNoticeTarget notices(err, where);
    try {
        return command.Run(ParseCliArgs(command, rest), out, err);
    } catch (const ECliUsage& e) {
        err << where << e.what() << "\n"
            << "usage: " << kProgram << " " << group.Name << " " << command.Synopsis() << "\n";
    } catch (const ECliFailure& e) {
        err << where << e.what() << "\n";
    } catch (const std::exception& e) {
        // EKVLError and EInOutError carry the whole message: component and
        // operation, or the system's message and the file.
        err << prefix << e.what() << "\n";
    }
    // Reached only after one of the handlers above has written its message.
    return kExitError;
}

}  // namespace velmora
