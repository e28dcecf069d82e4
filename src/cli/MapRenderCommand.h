#pragma once
// "maps render": a stored map painted into a PNG picture. The picture
// needs Qt's painting; a build without Qt keeps the command so that its
// help and its refusal say why it is missing.
#include <ostream>

#include "CliCommand.h"

namespace velmora {

// The command's entry in the "maps" group.
TCliCommand MapRenderCommand();

// RunMapRender.cpp with Qt, RunMapRenderUnavailable.cpp without.
int RunMapRender(const TCliArgs& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
