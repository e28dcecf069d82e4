/*
 * Guards a publication's destination folder. ConfinedPath turns a name from templates or settings
 * into a full path only when it stays inside the folder, and TAlbumFolder decides which of those
 * paths may be written. The constructor loads the names recorded by earlier runs into written_.
 * Claim adds to that set or records kept and refused names, and SaveManifest writes the set back
 * so the next run may replace the same files. One mutex guards all three name sets.
 */
#include "AlbumFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "AlbumText.h"
#include "KVL_Error.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
constexpr const char* kManifestHead = "# Files written by Velmora web album publications; others are never replaced.";

}  // namespace

std::optional<std::string> ConfinedPath(const std::string& dir, const std::string& relative) {
    // Empty names, embedded NULs and backslashes are refused before any path parsing, so a
    // backslash is never left for the platform to treat as a separator.
    if (relative.empty() || relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos)
        return std::nullopt;
    const fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    // Any "." or ".." part refuses the name outright, even "a/../b", which would stay inside.
    for (const fs::path& part : rel)
        if (part == ".." || part == ".") return std::nullopt;
    const std::string full = (fs::path(dir) / rel).string();
    if (!StaysInside(dir, full)) return std::nullopt;
    return full;
}

void WriteAlbumFile(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A short write and a failed close both raise; the error text and code come from errno.
    if (!f) throw EInOutError(path, std::strerror(errno), errno);
    const bool ok = std::fwrite(data, 1, size, f) == size;
    const int err = errno;
    if (std::fclose(f) != 0 || !ok) throw EInOutError(path, std::strerror(ok ? errno : err), ok ? errno : err);
}

TAlbumFolder::TAlbumFolder(std::string dir) : dir_(std::move(dir)) {
    const fs::path manifest = fs::path(dir_) / kManifestName;
    std::error_code ec;
    // With no manifest, or an unreadable status, written_ stays empty and every existing file will
    // count as kept.
    if (!fs::is_regular_file(manifest, ec)) return;
    for (const std::string& line : TextLines(ReadWholeFile(manifest.string())))
        if (!line.empty() && line[0] != '#') written_.insert(line);
}

std::optional<std::string> TAlbumFolder::Claim(const std::string& relative) {
    const auto full = ConfinedPath(dir_, relative);
    std::lock_guard lock(mutex_);
    if (!full) {
        refused_.insert(relative);
        return std::nullopt;
    }
    if (written_.count(relative) == 0) {
        std::error_code ec;
        // symlink_status counts a link itself as present, even a dangling one, so a name that no
        // publication wrote is kept rather than followed.
        if (fs::exists(fs::symlink_status(*full, ec))) {
            kept_.insert(relative);
            return std::nullopt;
        }
        // The name is recorded before the file is written, so a later Claim of the same name from
        // another thread is granted as one of ours.
        written_.insert(relative);
    }
    return full;
}

bool TAlbumFolder::Write(const std::string& relative, const std::string& bytes) {
    const auto path = Claim(relative);
    if (!path) return false;
    std::error_code ec;
    // Folder creation errors are ignored; a missing folder then shows up as the EInOutError from
    // the write.
    fs::create_directories(fs::path(*path).parent_path(), ec);
    WriteAlbumFile(*path, bytes.data(), bytes.size());
    return true;
}

bool TAlbumFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    return Write(relative, std::string(bytes.begin(), bytes.end()));
}

void TAlbumFolder::Remove(const std::string& relative) {
    std::lock_guard lock(mutex_);
    // Only names in the manifest set are deleted, whether they came from earlier runs or from this
    // one; anything else in the folder is left alone.
    if (written_.erase(relative) == 0) return;
    if (const auto full = ConfinedPath(dir_, relative)) {
        std::error_code ec;
        fs::remove(*full, ec);
    }
}

void TAlbumFolder::SaveManifest() {
    std::string text = std::string(kManifestHead) + "\n";
    {
        std::lock_guard lock(mutex_);
        // The set is copied into text under the lock and written outside it: one sorted name per
        // line after the head line, which the constructor skips as a comment.
        for (const std::string& f : written_) text += f + "\n";
    }
    WriteFileReplacing((fs::path(dir_) / kManifestName).string(), text);
}

void TAlbumFolder::NoteRefused(const std::string& name) {
    std::lock_guard lock(mutex_);
    refused_.insert(name);
}

std::vector<std::string> TAlbumFolder::Kept() const {
    std::lock_guard lock(mutex_);
    return {kept_.begin(), kept_.end()};
}

std::vector<std::string> TAlbumFolder::Refused() const {
    std::lock_guard lock(mutex_);
    return {refused_.begin(), refused_.end()};
}

}  // namespace velmora
