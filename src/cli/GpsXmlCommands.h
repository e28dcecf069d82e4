#pragma once
// The GPX and KML commands of velmora-cli: import and export of position
// data ("posdata import-gpx|import-kml|export-gpx|export-kml") and the
// photos' positions ("photos export-positions").
#include <vector>

#include "CliCommand.h"

namespace velmora {

std::vector<TCliCommand> PosDataGpsXmlCommands();
TCliCommand PhotoExportPositionsCommand();

}  // namespace velmora
