/*
 * Handles "velmora-cli demo [DIR]". It accepts at most one folder argument, then builds the demo
 * database with MakeDemoDatabase in that folder or in DefaultDemoDir(). Progress is drawn on `err`
 * and the result counts go to `out`.
 */
#include "DemoCommand.h"

#include <exception>

#include "CliCommand.h"
#include "CliHome.h"
#include "DemoDatabase.h"

namespace velmora {

namespace {

constexpr const char* kDemoUsage =
    "usage: velmora-cli demo [DIR]\n"
    "Makes the demo database \"Velmora demo\" in DIR (default: the folder \"demo\" of the\n"
    "home directory, ~/.local/share/velmora/demo) from generated material:\n"
    "photos with capture times, a GPS track, the photos placed on it, the time-zone\n"
    "map and a map of the track's area. The material stays in \"Velmora demo files\".\n";

}  // namespace

int RunDemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is recognised only as the first word, and it is answered before any other checking.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kDemoUsage;
        return kExitOk;
    }
    // Two or more words, or a single word starting with "-", are refused with the usage text and
    // kExitError.
    if (args.size() > 1 || (!args.empty() && args[0].starts_with("-"))) {
        err << "velmora-cli demo: expected at most one folder\n" << kDemoUsage;
        return kExitError;
    }
    const std::string dir = args.empty() ? DefaultDemoDir() : args[0];
    try {
        TCliHome home;
        const TDemoResult r = MakeDemoDatabase(dir, home.Dir(), home.Bf(), [&](int percent, const std::string& step) {
            // Each progress report rewrites one terminal line: "\r" returns to its start and
            // "\x1b[K" erases whatever is left of a longer earlier step.
            err << "\r" << percent << "% " << step << "\x1b[K" << std::flush;
        });
        // Clears the progress line before the results are printed.
        err << "\r\x1b[K";
        out << "database: " << r.Database << "\n"
            << "material: " << r.MaterialDir << "\n"
            << "photos: " << r.Photos << "\n"
            << "thumbnails: " << r.Thumbnails << "\n"
            << "track rows: " << r.TrackRows << "\n"
            << "photos positioned: " << r.Positioned << "\n"
            << "maps: " << r.Maps << "\n"
            << "slide shows: " << r.SlideShows << "\n";
        return kExitOk;
    } catch (const std::exception& e) {
        // The leading newline ends any half-drawn progress line before the error message.
        err << "\nvelmora-cli: demo: " << e.what() << "\n";
        return kExitError;
    }
}

}  // namespace velmora
