#pragma once
// Whole-file reads and replacing writes for the shell's small files
// (language files, the active-help pointer), and the home directory.
// Failures raise EInOutError with the file name and the system's message.
#include <string>
#include <string_view>

namespace velmora {

// The folder of the support files, with a trailing separator: $VELMORA_HOME
// when set, else $XDG_DATA_HOME/velmora, else ~/.local/share/velmora.
std::string HomeDirectory();

// `dir` with exactly one trailing separator (empty stays empty).
std::string WithTrailingSeparator(std::string dir);
// The folder `file` lies in, with a trailing separator, as the Last...Dir
// settings keep it.
std::string FolderOfFile(const std::string& file);

std::string ReadWholeFile(const std::string& path);
// Writes `bytes` to a temporary file beside `path`, makes it durable and
// renames it over `path`, so that a crash leaves the old or the new file,
// never a torn one.
void WriteFileReplacing(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Whether `path`, with every link resolved, lies inside the folder `dir`.
bool StaysInside(const std::string& dir, const std::string& path);

// `s` without leading and trailing blanks, tabs, CRs and LFs.
std::string TrimWhitespace(std::string_view s);

}  // namespace velmora
