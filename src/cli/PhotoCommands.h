#pragma once
// The "photos" command group of velmora-cli: the photo import, the dates of
// photo entries from EXIF data or file times, and the thumbnail index.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& PhotoCommandGroup();

}  // namespace velmora
