/*
 * Provides the map render, map print and publish commands for builds without Qt; each keeps the
 * usual command signature and only throws an ECliFailure saying the command is unavailable.
 */
#include "MapPrintCommand.h"
#include "MapRenderCommand.h"
#include "PublishCommand.h"

namespace velmora {

int RunMapRender(const TCliArgs&, std::ostream&, std::ostream&) {
    throw ECliFailure("maps render is not available in this build (it was built without Qt)");
}

int RunMapPrint(const TCliArgs&, std::ostream&, std::ostream&) {
    throw ECliFailure("maps print is not available in this build (it was built without Qt)");
}

int RunPublish(const TCliArgs&, std::ostream&, std::ostream&) {
    throw ECliFailure("publish is not available in this build (it was built without Qt)");
}

}  // namespace velmora
