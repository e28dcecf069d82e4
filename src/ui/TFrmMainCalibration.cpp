// The calibration procedure on the map page and the map extension wizard.
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::ConnectCalibrationCommands() {}

}  // namespace velmora
