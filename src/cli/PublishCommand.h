#pragma once
// "publish": a web album of a database from a parameter file (.tvweb).
#include <ostream>

#include "CliCommand.h"

namespace velmora {

const TCliGroup& PublishCommandGroup();

// RunPublish.cpp with Qt (the pictures need Qt's painting), the refusal
// in RunMapRenderUnavailable.cpp without.
int RunPublish(const TCliArgs& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
