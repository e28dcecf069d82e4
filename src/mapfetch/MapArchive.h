#pragma once
// Unpacking a map archive from the repository: every member a plain file
// or folder under the target folder (no absolute names, no "..", no links),
// at most kMaxArchiveFiles members and kMaxArchiveBytes unpacked. Members
// are unpacked into a fresh folder first and moved over the target's files
// only when all of them arrived, so a refused or broken archive leaves the
// target as it was.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

inline constexpr uint64_t kMaxArchiveBytes = 1ull << 30;
inline constexpr int kMaxArchiveFiles = 10000;

class EArchiveRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TArchiveLimits {
    uint64_t MaxBytes = kMaxArchiveBytes;
    int MaxFiles = kMaxArchiveFiles;
};

// Whether a member's name may be unpacked: relative, no ".." part, no
// drive, no NUL; "\" counts as a separator.
bool SafeMemberName(const std::string& name);

// Unpacks `zipFile` into `folder` (overwriting files of the same names) and
// returns the paths written. Raises EArchiveRefused with the reason.
std::vector<std::string> UnpackMapArchive(const std::string& zipFile, const std::string& folder,
                                          const TArchiveLimits& limits = {});

}  // namespace velmora
