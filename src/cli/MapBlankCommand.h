#pragma once
// "maps blank": a blank map with a labelled graticule, made and stored as
// the desktop program's Create Blank Map makes and stores it. Painting needs
// Qt; a build without Qt keeps the command and refuses it.
#include <ostream>
#include <string>

#include "CliCommand.h"
#include "GeneratedMaps.h"

namespace velmora {

TCliCommand MapBlankCommand();

struct TGeneratedMapPaths {
    std::string Image, Calibration;
};

// Writes the blank map's image and calibration files beside `base`.
// RunMapRender.cpp with Qt; RunMapRenderUnavailable.cpp refuses.
TGeneratedMapPaths MakeBlankMapFiles(const std::string& base, const TBlankMapLayout& layout);

}  // namespace velmora
