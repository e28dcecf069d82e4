/*
 * Empties the working directory at exit, deleting only plain files and links found directly in it.
 * Before any deletion the folder is checked against the file-system root, $HOME and
 * HomeDirectory(). Each file system error is caught per call, so the result carries counts and
 * failures rather than throwing.
 */
#include "WorkingDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ShellFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// An empty path, a path that does not exist or any error from the comparison counts as a different
// folder.
bool SameFolder(const fs::path& a, const std::string& b) {
    if (b.empty()) return false;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool IsProtected(const fs::path& dir) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(dir, ec);
    // weakly_canonical resolves "..", so "/tmp/.." is caught as the root too.
    if (!ec && canonical == canonical.root_path()) return true;
    const char* user = std::getenv("HOME");
    return SameFolder(dir, user != nullptr ? user : "") || SameFolder(dir, HomeDirectory());
}

}  // namespace

TCleanUpResult CleanWorkingDirectory(const std::string& dir) {
    TCleanUpResult result;
    if (dir.empty()) return result;
    try {
        const fs::path folder(dir);
        if (IsProtected(folder)) {
            result.Refused = true;
            return result;
        }
        std::error_code ec;
        // The first error while listing ends the loop, keeping what was already deleted.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            if (path.filename().string().starts_with('.')) continue;
            std::error_code statEc;
            // status() follows links: a link to a folder is kept like the folder.
            if (fs::is_directory(it->symlink_status(statEc)) || fs::is_directory(fs::status(path, statEc)))
                continue;
            std::error_code removeEc;
            // remove() returns false for a file that vanished meanwhile; such a file is listed as
            // failed, not counted.
            if (fs::remove(path, removeEc) && !removeEc)
                ++result.Deleted;
            else
                result.Failed.push_back(path.string());
        }
    } catch (const std::exception&) {
        // Out of memory while listing: what was deleted stays deleted.
    }
    return result;
}

}  // namespace velmora
