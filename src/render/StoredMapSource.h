#pragma once
// A stored map read out of its database: the calibration entry's text and
// the bytes of the image entry that its "map" attribute names, and from
// them a map ready to paint. The map view writes the bytes to its working
// folder; pictures decode them directly.
#include <cstdint>
#include <string>
#include <vector>

#include "RenderMap.h"

namespace velmora {

class TGeoDB;

struct TStoredMapSource {
    std::string CalibText;
    std::string MapName;  // the "map" attribute
    int ImageEntry = 0;   // 0: no image entry of that name, or it cannot be read
    std::vector<uint8_t> ImageBytes;
};

// False when calibration entry `calEntry` holds no calibration.
// EKVLGeoMapError passes for a damaged one.
bool ReadStoredMapSource(TGeoDB& db, int calEntry, TStoredMapSource& source);

// The calibration loaded and the image decoded (the pixel limit of map
// images holds; EKVLGeoMapError and EInOutError pass). False as above; a
// map without image entry gets a null image.
bool LoadRenderMap(TGeoDB& db, int calEntry, TRenderMap& map);

}  // namespace velmora
