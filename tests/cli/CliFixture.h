#pragma once
// Shared helpers of the velmora-cli tests: a private temporary folder per
// test, file helpers and the in-process runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs "velmora-cli ARGS..." in-process.
TRun RunCliInProcess(const std::vector<std::string>& args);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Deterministic bytes that differ from block to block.
std::string PatternBytes(size_t size, uint32_t seed);

class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of `name` inside the test's folder.
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    // "velmora-cli db ARGS..." through RunDbCommand.
    TRun Db(const std::vector<std::string>& args) const;
    // Creates the database and fails the test when that does not work.
    void CreateDb(const std::string& db) const;
    // Writes a source file and stores it; returns its bytes.
    std::string AddFile(const std::string& db, const std::string& fileName, size_t size, uint32_t seed,
                        const std::vector<std::string>& extra = {}) const;
    // Every file of the folder (recursively) with its content.
    std::map<std::string, std::string> Snapshot() const;

    std::filesystem::path dir_;
};

}  // namespace velmora::test
