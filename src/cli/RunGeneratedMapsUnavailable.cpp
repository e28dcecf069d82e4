/*
 * Builds without Qt link these definitions: every generated-map function throws ECliFailure naming
 * its "maps" subcommand, so the command reports that it is unavailable instead of running.
 */
#include "GeneratedMapCommands.h"

namespace velmora {

namespace {

// [[noreturn]] lets the non-void functions below end without a return statement.
[[noreturn]] void Refuse(const std::string& command) {
    throw ECliFailure("maps " + command + " is not available in this build (it was built without Qt)");
}

}  // namespace

TGeneratedMapPaths MakeBlankMapFiles(const std::string&, const TBlankMapLayout&) { Refuse("blank"); }
TGeneratedMapPaths MakeWholeEarthMapFiles(const std::string&, const TBlankMapLayout&, const std::string&, bool) {
    Refuse("whole-earth");
}
TGeneratedMapPaths MakeSatelliteMapFiles(const std::string&, const TBlankMapLayout&, std::string, std::string) {
    Refuse("satellite");
}
TFetchedArchive FetchMapArchive(TGeoDB&, const std::string&, const std::string&) { Refuse("fetch"); }

}  // namespace velmora
