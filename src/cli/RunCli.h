#pragma once
// velmora-cli behind main(): picks the command group named by the first
// argument. A new group is one line in the table in RunCli.cpp.
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// `args` are the program's arguments without the program name. Returns the
// exit status: 0 done, 1 a check found problems, 2 error (reported on `err`).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The program's usage text: synopsis and the list of command groups.
std::string CliUsage();

}  // namespace velmora
