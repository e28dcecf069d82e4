#pragma once
// velmora-cli correlate DB --track NAME ...: the camera's clock offset found
// from the time stamps alone, and each photo matched to the track point
// nearest in time, as the correlation window does.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& CorrelateCommandGroup();

}  // namespace velmora
