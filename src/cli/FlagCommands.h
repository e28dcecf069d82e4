#pragma once
// The "flags" command group of velmora-cli: the 32 state flags of one entry,
// shown with the flag names that the database carries.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& FlagCommandGroup();

}  // namespace velmora
