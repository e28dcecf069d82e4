#pragma once
// Helpers for the shell's tests: a temporary home directory filled with the
// repository's language files and help pages, and small file helpers.
#include <gtest/gtest.h>

#include <string>

namespace velmora::test {

// The repository (VELMORA_SOURCE_DIR) with a trailing separator.
std::string SourceDir();

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A fresh folder, removed with everything in it at the end of the test.
class TTempHome {
public:
    TTempHome();
    ~TTempHome();
    TTempHome(const TTempHome&) = delete;
    TTempHome& operator=(const TTempHome&) = delete;
    // The folder with a trailing separator.
    const std::string& Dir() const { return dir_; }
    std::string operator/(const std::string& name) const { return dir_ + name; }
    // Copies data/ of the repository (language files, help pages) into it.
    void FillFromData() const;

private:
    std::string dir_;
};

}  // namespace velmora::test
