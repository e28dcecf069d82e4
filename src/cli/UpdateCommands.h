#pragma once
// The "update" command group of velmora-cli: the program update's check and
// download, as the desktop program's update window runs them.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& UpdateCommandGroup();

}  // namespace velmora
