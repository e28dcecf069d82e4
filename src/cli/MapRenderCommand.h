#pragma once
// "maps render": a stored map painted into a PNG picture. The picture
// needs Qt's painting; a build without Qt keeps the command so that its
// help and its refusal say why it is missing.
#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "CliCommand.h"

namespace velmora {

// The command's entry in the "maps" group.
TCliCommand MapRenderCommand();

// X,Y,W,H of an option `option` ("clip"): four whole numbers, X and Y from
// 0, W and H above 0; ECliUsage otherwise.
std::array<int32_t, 4> ParseImageRect(const std::string& text, const std::string& option);

class TGeoDB;
struct TRenderMap;
// With Qt: the stored map `name` of the open `geo` read ready to paint;
// ECliFailure when there is no such map, no calibration or no image.
// Returns its calibration entry.
int LoadStoredMapPicture(TGeoDB& geo, const std::string& name, TRenderMap& map);

// RunMapRender.cpp with Qt, RunMapRenderUnavailable.cpp without.
int RunMapRender(const TCliArgs& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
