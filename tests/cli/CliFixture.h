#pragma once
// Shared helpers of the velmora-cli tests: a private temporary folder per
// test, file helpers and the in-process runner.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GeoDBTypes.h"

namespace velmora::test {

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs "velmora-cli ARGS..." in-process.
TRun RunCliInProcess(const std::vector<std::string>& args);

// Runs the built program without a shell, with the test's environment;
// stdout goes to `stdoutPath` when given, else into `ioDir`. Its standard
// input is a pipe that stays open and empty: a program that waits for
// input is killed after 30 seconds and reported.
TRun RunBinary(const std::filesystem::path& ioDir, const std::vector<std::string>& args,
               const std::string& stdoutPath = "");

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Deterministic bytes that differ from block to block.
std::string PatternBytes(size_t size, uint32_t seed);

// Every test gets a folder of its own and a home directory of its own
// ($VELMORA_HOME), outside that folder so that Snapshot() shows only what
// the commands did to the databases and outputs. $VELMORA_SETTINGS names a
// file that no command may create.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of `name` inside the test's home directory.
    std::string H(const std::string& name) const { return (home_ / name).string(); }
    std::string SettingsFile() const { return (settingsDir_ / "velmora.conf").string(); }
    // "velmora-cli flags ARGS...".
    TRun Flags(const std::vector<std::string>& args) const;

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
    std::filesystem::path home_;
    std::filesystem::path settingsDir_;

private:
    std::map<std::string, std::string> savedEnv_;
    std::map<std::string, bool> hadEnv_;
};

// The record of the photo entry `name` of the database `db`.
TGeoDBEntry PhotoEntry(const std::string& db, const std::string& name);

// "$" + body + "*hh" + CR LF with the correct checksum.
std::string NmeaSentence(const std::string& body);

// A folder of its own under the temporary folder.
std::filesystem::path MakeTempFolder(const std::string& stem);

}  // namespace velmora::test
