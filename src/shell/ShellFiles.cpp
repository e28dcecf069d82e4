/*
 * Path helpers and small-file I/O for the shell: whole-file reads and replacing writes go through
 * DefaultFileSystem(), while existence and containment checks use the std::filesystem error_code
 * overloads, so they answer false instead of throwing.
 */
#include "ShellFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "FileSystem.h"

namespace velmora {

std::string WithTrailingSeparator(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/' && dir[dir.size() - 2] == '/') dir.pop_back();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string FolderOfFile(const std::string& file) {
    // A bare file name has an empty parent, so the result is empty rather than "/".
    return WithTrailingSeparator(std::filesystem::path(file).parent_path().string());
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("VELMORA_HOME"); home != nullptr && *home != '\0')
        return WithTrailingSeparator(home);
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return WithTrailingSeparator(std::string(data) + "/velmora");
    const char* user = std::getenv("HOME");
    return WithTrailingSeparator(std::string(user != nullptr ? user : "") + "/.local/share/velmora");
}

std::string ReadWholeFile(const std::string& path) {
    auto file = DefaultFileSystem().Open(path, TOpenMode::omRead);
    std::string bytes(file->Size(), '\0');
    // Shrinks to the count Read returned, in case fewer bytes arrive than Size reported.
    bytes.resize(file->Read(0, bytes.data(), bytes.size()));
    return bytes;
}

void WriteFileReplacing(const std::string& path, const std::string& bytes) {
    TFileSystem& fs = DefaultFileSystem();
    const std::string temp = path + ".tmp~";
    try {
        {
            auto file = fs.Open(temp, TOpenMode::omCreate);
            file->Write(0, bytes.data(), bytes.size());
            file->Sync();
        }
        fs.Rename(temp, path);
        fs.SyncDir(path);
    } catch (...) {
        std::error_code ignored;
        // The error_code overload keeps cleanup from throwing, so the exception rethrown is the
        // original one.
        std::filesystem::remove(temp, ignored);
        throw;
    }
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool StaysInside(const std::string& dir, const std::string& path) {
    std::error_code ec;
    const auto canonical = [&ec](const std::string& p) {
        std::filesystem::path f(p);
        if (!f.has_filename()) f = f.parent_path();  // "home/" -> "home"
        return std::filesystem::weakly_canonical(f, ec);
    };
    const auto base = canonical(dir);
    if (ec) return false;
    const auto target = canonical(path);
    if (ec) return false;
    const auto rel = target.lexically_relative(base);
    // An empty relative path means the two share no common root; `dir` itself gives "." and counts
    // as inside, and "/a/b" against "/a/" gives "b".
    return !rel.empty() && *rel.begin() != "..";
}

std::string TrimWhitespace(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace velmora
