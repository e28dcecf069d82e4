#pragma once
// The "meta" command group of velmora-cli (metadata of entries, XML photo
// data, lists of names) and the "db" commands that replace payloads from
// files ("update", "update-many").
#include <vector>

#include "CliCommand.h"

namespace velmora {

const TCliGroup& MetaCommandGroup();
std::vector<TCliCommand> DbUpdateCommands();

}  // namespace velmora
