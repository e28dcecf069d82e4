#pragma once
// The program's version as a decimal number with three decimals, the form
// in which the metadata files and the update definition write versions:
// MAJOR "." MINOR*100+PATCH ("0.1.0" gives "0.100", "1.2.3" gives "1.203").
#include <string>
#include <string_view>

namespace velmora {

std::string DecimalVersionText(std::string_view programVersion);

}  // namespace velmora
