// The main window's commands for the map page and stored maps.
#include "MainMenu.h"
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectMapCommands() {}

}  // namespace velmora
