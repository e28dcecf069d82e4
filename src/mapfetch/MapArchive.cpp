/*
 * Unpacks a ZIP map archive into a folder, within limits on member count and unpacked size.
 * ListMembers reads and checks the whole central directory first, so a bad name, a Unix link or an
 * oversized archive is refused before any file is created. UnpackMapArchive then writes each file
 * member into a random scratch folder inside the target, where UnpackMember counts real
 * decompressed bytes against one shared budget. Only after that are the files renamed into place.
 */
#include "MapArchive.h"

#include <unzip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sys/stat.h>

#include "ShellFiles.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string Megabytes(uint64_t bytes) {
    return bytes >= (1ull << 30) && bytes % (1ull << 30) == 0 ? std::to_string(bytes >> 30) + " GB"
                                                                 : std::to_string(bytes >> 20) + " MB";
}

struct TZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using TZip = std::unique_ptr<void, TZipCloser>;

struct TMember {
    std::string Name;
    uint64_t Size = 0;
    bool Folder = false;
};

// The members as the central directory lists them, checked before a byte is
// unpacked.
std::vector<TMember> ListMembers(unzFile zip, const TArchiveLimits& limits) {
    std::vector<TMember> members;
    uint64_t total = 0;
    int status = unzGoToFirstFile(zip);
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            throw EArchiveRefused("the archive's list of files is damaged");
        TMember m{std::string(name, info.size_filename), info.uncompressed_size, false};
        // SafeMemberName also rejects an empty name, which keeps the back() call below valid.
        if (!SafeMemberName(m.Name)) throw EArchiveRefused("the archive holds a file outside its folder: " + m.Name);
        const unsigned madeBy = static_cast<unsigned>(info.version >> 8);
        const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
        // When the creating system is 3 (Unix), the high 16 bits of the external attributes hold
        // the file mode, and a symbolic link is refused; entries from other systems are not tested
        // this way.
        if (madeBy == 3 && (mode & S_IFMT) == S_IFLNK) throw EArchiveRefused("the archive holds a link: " + m.Name);
        m.Folder = m.Name.back() == '/' || m.Name.back() == '\\';
        total += m.Size;
        // The count is checked before the push, so with MaxFiles 10000 the 10001st entry throws;
        // the size total already includes this entry.
        if (static_cast<int>(members.size()) >= limits.MaxFiles)
            throw EArchiveRefused("the archive holds more than " + std::to_string(limits.MaxFiles) + " files");
        if (total > limits.MaxBytes) throw EArchiveRefused("the archive unpacks to more than " + Megabytes(limits.MaxBytes));
        members.push_back(std::move(m));
        status = unzGoToNextFile(zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) throw EArchiveRefused("the archive's list of files is damaged");
    return members;
}

// Unpacks the current member to `target`, counting its bytes against what
// is left of the limit (the listed sizes may lie).
void UnpackMember(unzFile zip, const TMember& m, const fs::path& target, uint64_t& left, uint64_t limit) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) throw EArchiveRefused("the archive is damaged at " + m.Name);
    // Parent folders are made for each file, because the caller skips folder entries and an
    // archive may not list them.
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        unzCloseCurrentFile(zip);
        throw EArchiveRefused("cannot write " + target.string());
    }
    char buffer[1 << 16];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        // `left` is shared by all members of one archive, so a chunk that would overdraw it aborts
        // whatever the listed sizes promised; `limit` serves only the message.
        if (static_cast<uint64_t>(n) > left) {
            unzCloseCurrentFile(zip);
            throw EArchiveRefused("the archive unpacks to more than " + Megabytes(limit));
        }
        left -= static_cast<uint64_t>(n);
        out.write(buffer, n);
    }
    const int closed = unzCloseCurrentFile(zip);  // reports a wrong checksum
    if (n < 0 || closed != UNZ_OK) throw EArchiveRefused("the archive is damaged at " + m.Name);
    if (!out.flush()) throw EArchiveRefused("cannot write " + target.string());
}

// Tries up to 100 random ".unpack-" names; create_directory returns false when the name exists and
// throws filesystem_error on other failures.
fs::path FreshFolder(const fs::path& parent) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = parent / (".unpack-" + std::to_string(random()));
        if (fs::create_directory(p)) return p;
    }
    throw EArchiveRefused("cannot make a folder in " + parent.string());
}

}  // namespace

// Splits on both separators and rejects any part that is exactly "..": "maps/../x" and "a\\..\\b"
// fail, while "a..b/c" and "dir/" pass.
bool SafeMemberName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() > 1 && name[1] == ':') return false;  // a drive
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

std::vector<std::string> UnpackMapArchive(const std::string& zipFile, const std::string& folder,
                                          const TArchiveLimits& limits) {
    const TZip zip(unzOpen64(zipFile.c_str()));
    if (!zip) throw EArchiveRefused("not a ZIP archive: " + zipFile);
    // All checks run before the scratch folder exists, so a refused listing leaves nothing in
    // `folder`.
    const std::vector<TMember> members = ListMembers(zip.get(), limits);
    const fs::path fresh = FreshFolder(folder);
    // Removes the scratch folder when the function leaves, normally or by exception; errors while
    // removing are ignored.
    struct TRemove {
        fs::path Path;
        ~TRemove() {
            std::error_code ec;
            fs::remove_all(Path, ec);
        }
    } removeFresh{fresh};
    uint64_t left = limits.MaxBytes;
    size_t index = 0;
    // Members are matched to the listing by position, so this second walk depends on visiting
    // entries in the same order as ListMembers.
    for (int status = unzGoToFirstFile(zip.get()); status == UNZ_OK && index < members.size();
         status = unzGoToNextFile(zip.get()), ++index) {
        const TMember& m = members[index];
        if (m.Folder) continue;
        UnpackMember(zip.get(), m, fresh / fs::path(m.Name).relative_path(), left, limits.MaxBytes);
    }
    std::vector<std::string> written;
    std::set<std::string> moved;
    // A name listed twice was unpacked twice to the same scratch path, so the set moves it only
    // once.
    for (const TMember& m : members) {
        if (m.Folder || !moved.insert(m.Name).second) continue;  // a repeated name: its last copy
        const fs::path target = fs::path(folder) / m.Name;
        fs::create_directories(target.parent_path());
        // A link already in the folder must not carry a file elsewhere.
        if (!StaysInside(folder, target.parent_path().string()))
            throw EArchiveRefused("the folder " + target.parent_path().string() + " leads elsewhere");
        fs::rename(fresh / m.Name, target);
        written.push_back(target.string());
    }
    return written;
}

}  // namespace velmora
