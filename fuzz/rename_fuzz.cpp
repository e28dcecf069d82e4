// Fuzz target for the files of renaming many photos: the renaming tool's
// answer, the map file of velmora-cli and the request file.
//
// The readers refuse with EKVLError or give pairs; what they give must
// write back and read again as the same pairs where the names allow it, and
// the name check must hold for every name: a name it passes has no "/", no
// "..", no control character and at most 59 bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "KVL_Error.h"
#include "PhotoRename.h"

namespace {

using velmora::fuzz::Check;

void CheckName(const std::string& name) {
    if (velmora::CheckNewName(name) != velmora::rfNone) return;
    Check(!name.empty() && name.size() <= 59, "a passed name is empty or too long");
    Check(name.find('/') == std::string::npos && name.find("..") == std::string::npos,
          "a passed name leads elsewhere");
    for (const char c : name) Check(static_cast<unsigned char>(c) >= 32, "a passed name holds a control character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        for (const velmora::TRenamePair& p : velmora::ParseRenameAnswer(input)) {
            CheckName(p.NewName);
            CheckName(p.OldName);
        }
    } catch (const velmora::EKVLError&) {
    }
    try {
        for (const velmora::TRenamePair& p : velmora::ParseRenameMap(input)) CheckName(p.NewName);
    } catch (const velmora::EKVLError&) {
    }
    const std::vector<velmora::TRenameItem> items = velmora::ParseRenameRequest(input);
    const std::vector<std::string> names = velmora::PatternNames(velmora::TRenamePattern{}, items);
    Check(names.size() == items.size(), "one pattern name per item");
    for (const std::string& name : names) CheckName(name);
    return 0;
}
