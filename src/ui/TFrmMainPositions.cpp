// The main window's commands for position-data imports (NMEA, plain text, XML) and editing position data.
#include "MainMenu.h"
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectPositionCommands() {}

}  // namespace velmora
