#pragma once
// The "maps" command group of velmora-cli: the calibrated maps stored in a
// database (list, import, export, and the maps that hold a position).
#include "CliCommand.h"

namespace velmora {

const TCliGroup& MapCommandGroup();

}  // namespace velmora
