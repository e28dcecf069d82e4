#pragma once
// The "index" command group of velmora-cli: building the keyword index of a
// database, searching it, listing the entries of keywords, and checking its
// files.
#include "CliCommand.h"

namespace velmora {

const TCliGroup& IndexCommandGroup();

}  // namespace velmora
