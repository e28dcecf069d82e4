#pragma once
// The "posdata" and "filters" command groups of velmora-cli: importing GPS
// data (NMEA logs, text files through an import filter, XML position data)
// into position-data entries, showing them, and the import filters of a
// database.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& PosDataCommandGroup();
const TCliGroup& FilterCommandGroup();

}  // namespace velmora
