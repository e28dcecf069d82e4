#pragma once
// ZIP archives for tests of the map repository: members with their bytes,
// links among them if wanted.
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::testing {

struct TZipMember {
    std::string Name, Bytes;
    bool Link = false;  // a Unix symbolic link whose target is Bytes
};

// Writes the archive and returns its bytes.
std::string WriteZip(const std::filesystem::path& file, const std::vector<TZipMember>& members);

}  // namespace velmora::testing
