#pragma once
// "maps print": a stored map printed to scale over several pages into a PDF
// file, through the desktop program's printout. Painting needs Qt; a build
// without Qt keeps the command so that its help and its refusal say why it
// is missing.
#include <ostream>

#include "CliCommand.h"

namespace velmora {

// The command's entry in the "maps" group.
TCliCommand MapPrintCommand();

// RunMapPrint.cpp with Qt, RunMapRenderUnavailable.cpp without.
int RunMapPrint(const TCliArgs& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
