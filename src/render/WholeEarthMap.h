#pragma once
// The whole-earth map: the tiles of a tile folder that cover the bounds,
// each decoded at the size it takes on the map and stretched into its
// place, with the names of populated places written over them; saved as a
// BMP beside its calibration so that the window and velmora-cli make the
// same files.
#include <QImage>
#include <functional>
#include <string>

#include "Calibration.h"
#include "GeneratedMapImage.h"
#include "GeneratedMapSources.h"

namespace velmora {

// Told the tiles done so far and their count; returning false cancels.
using TMapProgress = std::function<bool(int done, int total)>;

struct TWholeEarthRequest {
    TBlankMapLayout Layout;   // bounds and size; the spacings play no part
    std::string TileFolder;   // holding "level3" and "features"
    bool PlaceNames = false;  // any map option checked
    TCalibModel Model = cmBiquadraticPn;
};

// The picture (Format_RGB32). A tile or place-name file that can't be read
// raises EInOutError naming it; cancelling raises ECancelled. Decodes on
// every core.
QImage PaintWholeEarthMap(const TWholeEarthRequest& request, const TMapProgress& progress = {});

// Paints and writes `base`.bmp and `base`.xml; nothing is written when
// painting fails or is cancelled.
TGeneratedMapFiles CreateWholeEarthMap(const std::string& base, const TWholeEarthRequest& request,
                                       const TMapProgress& progress = {});

class ECancelled : public std::runtime_error {
public:
    ECancelled() : std::runtime_error("cancelled") {}
};

}  // namespace velmora
