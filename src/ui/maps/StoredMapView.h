#pragma once
// Showing a stored map in a map view: the calibration entry's text is loaded
// into the view, and the image it names is taken from the database into the
// working folder as "$auxmap" + its extension (overwritten by the next map).
#include <string>

namespace velmora {

class TGeoDB;
class TGeoMap;

// Loads calibration entry `calEntry` of `db` into `view`. Returns false when
// the entry's payload holds no calibration. A missing image entry leaves
// the view empty (its empty message), as a missing image file does.
// `workDir` has a trailing separator. EKVLGeoMapError and EInOutError pass.
bool LoadStoredMap(TGeoMap& view, TGeoDB& db, int calEntry, const std::string& workDir);

// The file that LoadStoredMap writes for an image named `mapName`.
std::string AuxMapFileName(const std::string& workDir, const std::string& mapName);

}  // namespace velmora
