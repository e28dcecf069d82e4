/*
 * Implements the shared test helpers. SourceDir gives the repository path with a trailing
 * separator, and WriteBytes and ReadBytes move raw bytes to and from files. TTempHome creates a
 * unique folder under the system temp directory when constructed, can copy the repository's data
 * folder into it, and deletes the folder recursively when destroyed.
 */
#include "ShellFixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora::test {

namespace fs = std::filesystem;

std::string SourceDir() {
    // Built through a path: GCC 12 misreads "literal + literal" as an overflow
    // once the checkout path no longer fits the short-string buffer.
    return (fs::path(VELMORA_SOURCE_DIR) / "").string();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TTempHome::TTempHome() {
    std::string templ = (fs::temp_directory_path() / "velmora-shell-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so templ names the created folder afterwards; on
    // failure this throws rather than leaving dir_ empty.
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = templ + "/";
}

TTempHome::~TTempHome() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    fs::remove_all(dir_, ignored);
}

void TTempHome::FillFromData() const {
    fs::copy(SourceDir() + "data", dir_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace velmora::test
