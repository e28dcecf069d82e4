#pragma once
// The destination folder of a publication. Files are replaced only when a
// publication wrote them: the manifest kManifestName in the folder lists
// them. Any other file already there is left as it is and reported. Names
// that come from settings or templates must stay inside their folder.
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora {

inline constexpr const char* kManifestName = ".velmora-album";

// `relative` joined to `dir` when it is a relative path without ".." parts
// that stays inside `dir` with every link resolved; nothing otherwise.
std::optional<std::string> ConfinedPath(const std::string& dir, const std::string& relative);

class TAlbumFolder {
public:
    // Reads the manifest of `dir` (missing: nothing written there before).
    explicit TAlbumFolder(std::string dir);

    const std::string& Dir() const { return dir_; }
    // The full path to write `relative` to, remembered in the manifest; nothing
    // when the name leaves the folder (Refused) or names a file that no
    // publication wrote (Kept). Safe from several threads.
    std::optional<std::string> Claim(const std::string& relative);
    // Claims and writes; false when not claimed. Raises EInOutError when the
    // file cannot be written.
    bool Write(const std::string& relative, const std::string& bytes);
    bool Write(const std::string& relative, const std::vector<uint8_t>& bytes);
    // Deletes a file this run claimed and drops it from the manifest.
    void Remove(const std::string& relative);
    // Writes the manifest; raises EInOutError.
    void SaveManifest();

    // A name from settings or templates that was not used because it leaves its folder.
    void NoteRefused(const std::string& name);

    std::vector<std::string> Kept() const;     // files left because no publication wrote them
    std::vector<std::string> Refused() const;  // names outside the folder

private:
    std::string dir_;
    mutable std::mutex mutex_;
    std::set<std::string> written_;  // the manifest: earlier runs and this one
    std::set<std::string> kept_, refused_;
};

// Plain whole-file write (no sync: album files are cheap to make again);
// raises EInOutError.
void WriteAlbumFile(const std::string& path, const void* data, size_t size);

}  // namespace velmora
