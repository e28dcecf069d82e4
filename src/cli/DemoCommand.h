#pragma once
// velmora-cli demo [DIR]: makes the demo database.
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

int RunDemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
