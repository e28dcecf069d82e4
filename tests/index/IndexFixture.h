/*
 * Test helpers for index files. TIndexFolder creates a unique temporary folder with mkdtemp and
 * deletes it, with everything inside, when it goes out of scope. In between it builds paths and
 * writes or reads whole files there. AllKeywords and RefsOf list an index's contents through its
 * public lookup calls alone.
 */
#pragma once
// A private folder for index files and small helpers to look at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "TIndex.h"

namespace velmora::test {

class TIndexFolder {
public:
    TIndexFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "velmora-index-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so templ then holds the name of the folder it
        // created.
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = templ;
    }
    ~TIndexFolder() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(dir_, ignored);
    }
    // Copying is disabled because every copy would delete the same folder on destruction.
    TIndexFolder(const TIndexFolder&) = delete;
    TIndexFolder& operator=(const TIndexFolder&) = delete;

    // A path inside the folder.
    std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
    // The trailing slash lets callers append file names by plain string concatenation.
    std::string Dir() const { return dir_.string() + "/"; }

    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = dir_ / name;
        // Parent folders such as "docs/sub" are created first, so nested names can be written
        // directly.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path dir_;
};

// Every keyword of the index in file order.
inline std::vector<std::string> AllKeywords(TIndex& index) {
    std::vector<std::string> out;
    // Keywords are numbered from 1 to KeywordCount.
    for (int i = 1; i <= index.KeywordCount(); ++i) out.push_back(index.KeywordAt(i));
    return out;
}

// The (document, value) pairs of a keyword in reference order.
inline std::vector<std::pair<std::string, int32_t>> RefsOf(TIndex& index, const std::string& keyword) {
    std::vector<std::pair<std::string, int32_t>> out;
    TReference r;
    // A non-empty keyword starts a lookup, and an empty one continues the same keyword until
    // NextReference returns false.
    for (bool more = index.NextReference(keyword, r); more; more = index.NextReference("", r))
        out.emplace_back(r.Document, r.Value);
    return out;
}

}  // namespace velmora::test
