#pragma once
// "maps calibrate", "maps check" and "maps convert": a map calibrated from a
// point list without the desktop program, the point residuals of a stored
// map, and conversions through it.
#include <vector>

#include "CliCommand.h"

namespace velmora {

// The three commands' entries in the "maps" group.
std::vector<TCliCommand> MapCalibrationCommands();

}  // namespace velmora
