#pragma once
// The command-line program's building blocks: a command group is a table of
// commands, each declaring its positional arguments and its options.
// Parsing is strict (unknown options, missing or extra arguments and repeated
// options are errors) so that a typo in a script fails before anything is
// written.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// Bad command line: reported with the command's usage line, exit status 2.
class ECliUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An expected condition that stops a command (no such database, no such
// entry, an argument naming a missing file): reported alone, exit status 2.
class ECliFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit statuses of velmora-cli.
constexpr int kExitOk = 0;
constexpr int kExitFound = 1;  // a check found problems
constexpr int kExitError = 2;

struct TCliOption {
    std::string Name;       // without the leading "--"
    std::string ValueName;  // shown in the usage text; empty for a flag, which takes no value
    // May be given several times; the values go to TCliArgs::Repeated in
    // their order.
    bool Repeatable = false;
};

struct TCliArgs {
    std::vector<std::string> Positionals;
    std::map<std::string, std::string> Options;  // a flag given has the value ""
    std::vector<std::pair<std::string, std::string>> Repeated;  // repeatable options: name and value, in order

    std::optional<std::string> Option(const std::string& name) const;
    bool Flag(const std::string& name) const { return Options.count(name) != 0; }
};

// A last positional named with a trailing "..." ("FILES...") takes one or
// more arguments; TCliArgs::Positionals then holds them all from its place on.
bool IsVariadic(const std::string& positional);
// A positional named in brackets ("[NAME]") may be left out when fewer
// arguments are given than there are positionals; TCliArgs::Positionals
// then holds "" in its place. The command decides whether that is allowed.
bool IsOptional(const std::string& positional);

struct TCliCommand {
    std::string Name;
    std::vector<std::string> Positionals;  // all required, shown as given; see IsVariadic
    std::vector<TCliOption> Options;
    std::string Summary;  // one line for the group's list
    std::string Details;  // further lines for --help; may be empty
    // Writes results to `out` and messages shown along the way (a document
    // that is refused, for example) to `err`; returns the exit status. Raises
    // ECliUsage or ECliFailure for the conditions above; other exceptions pass
    // through.
    std::function<int(const TCliArgs& args, std::ostream& out, std::ostream& err)> Run;

    // "add DB FILE [--name NAME] [--tag N]", "import DB FILES... [--originals]"
    std::string Synopsis() const;
};

struct TCliGroup {
    std::string Name;
    std::string Summary;
    std::string Notes;  // text shown below the command list
    std::vector<TCliCommand> Commands;
};

// Splits `args` (the words after the command name) into positionals and
// options: "--opt VALUE", "--opt=VALUE", "--flag"; "--" ends the options.
// Raises ECliUsage on anything the command does not declare.
TCliArgs ParseCliArgs(const TCliCommand& command, const std::vector<std::string>& args);

// Runs one command of a group. `args` are the words after the group's name.
// Every failure is reported on `err` as "velmora-cli: ..." with status 2;
// nothing escapes.
int RunCliGroup(const TCliGroup& group, const std::vector<std::string>& args, std::ostream& out,
                std::ostream& err);

// Usage text of a group: its synopsis and the list of its commands.
std::string GroupUsage(const TCliGroup& group);

// Where a library step that the command did not ask for tells what it did
// (opening upgraded the database's layout): the running command's error
// stream, with its prefix; standard error outside RunCliGroup.
void CliNotice(const std::string& text);

// The start of a command's lines on the error stream: "velmora-cli: " +
// `command` ("db delete") + ": ".
std::string CliMessagePrefix(std::string_view command);

}  // namespace velmora
