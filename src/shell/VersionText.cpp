/*
 * Turns a "MAJOR.MINOR.PATCH" text into the decimal form; parts missing or unreadable stay 0, so
 * "2" gives "2.000".
 */
#include "VersionText.h"

#include <cstdio>

namespace velmora {

std::string DecimalVersionText(std::string_view programVersion) {
    int major = 0, minor = 0, patch = 0;
    std::sscanf(std::string(programVersion).c_str(), "%d.%d.%d", &major, &minor, &patch);
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", major, minor * 100 + patch);
    return text;
}

}  // namespace velmora
