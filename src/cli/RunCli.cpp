/*
 * Dispatches the program's arguments. The first argument is either --help or -h, the separately
 * handled "demo", or the name of a group in kGroups. All remaining arguments go to RunDemoCommand
 * or RunCliGroup. CliUsage lists the same table, so a group added to kGroups shows up in both the
 * dispatch and the usage text.
 */
#include "RunCli.h"

#include <algorithm>
#include <iterator>

#include "CliCommand.h"
#include "CorrelateCommand.h"
#include "DbCommands.h"
#include "DemoCommand.h"
#include "FlagCommands.h"
#include "MetaCommands.h"
#include "GeotagCommand.h"
#include "IndexCommands.h"
#include "LandmarkCommands.h"
#include "MapCommands.h"
#include "PhotoCommands.h"
#include "PosDataCommands.h"
#include "PublishCommand.h"
#include "SlideCommands.h"
#include "UpdateCommands.h"

namespace velmora {
namespace {

using TGroupGetter = const TCliGroup& (*)();

// The command groups, in the order the usage text lists them.
constexpr TGroupGetter kGroups[] = {
    CorrelateCommandGroup,
    DbCommandGroup,
    FilterCommandGroup,
    FlagCommandGroup,
    GeotagCommandGroup,
    IndexCommandGroup,
    LandmarkCommandGroup,
    MapCommandGroup,
    MetaCommandGroup,
    PhotoCommandGroup,
    PosDataCommandGroup,
    PublishCommandGroup,
    SlideCommandGroup,
    SymbolCommandGroup,
    UpdateCommandGroup,
};

}  // namespace

std::string CliUsage() {
    std::string text =
        "usage: velmora-cli GROUP COMMAND ARGUMENTS\n"
        "       velmora-cli GROUP --help\n"
        "       velmora-cli --help\n"
        "\n"
        "Command groups:\n";
    size_t width = 0;
    // width is the longest group name; each summary starts three blanks past it.
    for (auto group : kGroups) width = std::max(width, group().Name.size());
    for (auto group : kGroups)
        text +=
            "  " + group().Name + std::string(width - group().Name.size() + 3, ' ') + group().Summary + "\n";
    // demo is not in kGroups, so its line is added by hand with the same alignment. The condition
    // falls back to three blanks when width is 4 or less; with width 9 it gives 8 blanks.
    text += "  demo" + std::string(width > 4 ? width - 4 + 3 : 3, ' ') + "Make the demo database (velmora-cli demo [DIR]).\n";
    text += "\nExit status: 0 done, 1 a check found problems, 2 error.\n";
    return text;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // With no arguments the usage text goes to err and the status is an error.
    if (args.empty()) {
        err << "velmora-cli: missing command group\n" << CliUsage();
        return kExitError;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        out << CliUsage();
        return kExitOk;
    }
    // Checked before the table is searched, so a group named "demo" in kGroups would never be
    // reached.
    if (args[0] == "demo") return RunDemoCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    // A linear search by name that calls each getter; the first match wins.
    auto it = std::find_if(std::begin(kGroups), std::end(kGroups),
                           [&](TGroupGetter g) { return g().Name == args[0]; });
    if (it == std::end(kGroups)) {
        err << "velmora-cli: unknown command group \"" << args[0] << "\"\n"
            << "Run \"velmora-cli --help\" for the list of groups.\n";
        return kExitError;
    }
    return RunCliGroup((*it)(), std::vector<std::string>(args.begin() + 1, args.end()), out, err);
}

}  // namespace velmora
