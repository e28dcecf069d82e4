// The main window's commands for photo positions from track data.
#include "MainMenu.h"
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectGeotagCommands() {}

}  // namespace velmora
