#pragma once
// velmora-cli's "landmarks" group (landmark sets as position-data entries)
// and "symbols" group (the home directory's symbol repository), and the
// landmark layer of "maps render".
#include <string>

#include "CliCommand.h"

namespace velmora {

class TGeoDB;
struct TMapRenderOptions;

const TCliGroup& LandmarkCommandGroup();
const TCliGroup& SymbolCommandGroup();

// The symbol repository file of the home directory.
std::string CliSymbolFile();

}  // namespace velmora
