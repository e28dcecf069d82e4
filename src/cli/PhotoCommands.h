#pragma once
// The "photos" command group of velmora-cli: the photo import, the dates of
// photo entries from EXIF data or file times, and the thumbnail index.
#include "CliCommand.h"
#include "PhotoImport.h"

namespace velmora {

class TGeoDB;

const TCliGroup& PhotoCommandGroup();

// Makes the missing thumbnails of the open database and saves their index
// when it changed, in a working folder of its own.
TThumbnailRefresh BringThumbnailsUpToDate(TGeoDB& geo);

}  // namespace velmora
