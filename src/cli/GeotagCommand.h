#pragma once
// velmora-cli geotag DB --track NAME ...: photo positions from a stored
// track, by the rules of the track-data window.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& GeotagCommandGroup();

}  // namespace velmora
