#pragma once
// "maps render --landmarks NAME": a stored landmark set drawn over the
// picture with the symbols of the home directory, every landmark, without
// the map view's thinning. Needs Qt's painting.
#include <memory>
#include <string>

namespace velmora {

class TGeoDB;
class TLandmarkTable;
struct TMapRenderOptions;

struct TLandmarkLayer {
    int Landmarks = 0;  // in the set
    int Drawn = 0;      // symbols inside the picture, after rendering
};

// The landmarks of position-data entry `name` with the symbols of the home
// directory, the display limit lifted. Raises ECliFailure as below.
std::shared_ptr<TLandmarkTable> LoadLandmarkSet(TGeoDB& db, const std::string& name);

// Reads position-data entry `name` of `db` and hooks its landmarks into
// `options`. Raises ECliFailure when there is no such entry or it holds no
// position data.
std::shared_ptr<TLandmarkLayer> AddLandmarkLayer(TGeoDB& db, const std::string& name, TMapRenderOptions& options);

}  // namespace velmora
