// The main window's commands for data import filters: the simple-filter dialog and the script editor.
#include "MainMenu.h"
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectFilterCommands() {}

}  // namespace velmora
