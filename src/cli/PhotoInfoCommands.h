#pragma once
// Commands of the "photos" group that only read: a photo's neighbours and
// what the EXIF reader finds in photo files.
#include "CliCommand.h"

namespace velmora {

TCliCommand PhotoNeighboursCommand();
TCliCommand PhotoExifCommand();

}  // namespace velmora
