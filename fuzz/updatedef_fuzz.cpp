// Fuzz target for the update definition.
//
// Input: any bytes, read as a definition. Every row that is not refused must
// name a place inside the home directory, lexically: the definition comes
// from the network and must never lead a write elsewhere.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "HelpTopics.h"
#include "UpdateDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using velmora::fuzz::Check;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    velmora::TUpdateDefinition definition;
    std::string error;
    if (!velmora::ParseUpdateDefinition(input, definition, &error)) {
        Check(!error.empty(), "refusal without a reason");
        return 0;
    }
    for (const velmora::TUpdateRow& row : definition.Rows) {
        Check(!row.Name.empty(), "row without a name");
        Check(row.RelativePath.find('\\') == std::string::npos, "backslash left in a path");
        if (!row.Refusal.empty()) continue;
        Check(velmora::IsSafeRelativePath(row.RelativePath), "unsafe name accepted");
        Check(row.Crc.size() == 8, "CRC accepted that is no CRC");
        (void)velmora::UpdateFileAddress("https://example.org/upd", row.RelativePath);
    }
    (void)velmora::VersionGreater(definition.Version, "1.000");
    return 0;
}
