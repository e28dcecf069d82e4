#pragma once
// The "db" command group of velmora-cli: create, inspect and change database
// files directly through the store.
#include <ostream>
#include <string>
#include <vector>

#include "CliCommand.h"

namespace velmora {

const TCliGroup& DbCommandGroup();

// Runs "velmora-cli db ARGS...": `args` are the words after "db". Results go
// to `out`, messages to `err`. Returns 0 on success, 1 when "check" finds
// problems, 2 on any error; a command that fails on its arguments has written
// nothing.
int RunDbCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
