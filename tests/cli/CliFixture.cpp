/*
 * These helpers and the CliTest fixture support the command-line tests. The helpers run the CLI
 * entry points in-process, capture their status and output, write repeatable file bytes, and build
 * NMEA sentences. SetUp makes three temporary folders and points VELMORA_HOME and VELMORA_SETTINGS
 * at the home folder and at SettingsFile(), remembering any earlier values. TearDown restores or
 * unsets those variables and removes the folders. Commands and file paths built with P() therefore
 * work only between the two.
 */
#include "CliFixture.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DbCommands.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "RunCli.h"

namespace velmora::test {

namespace fs = std::filesystem;

// Both streams are collected as strings along with the status, so tests can check what was printed
// as well as the exit code.
TRun RunCliInProcess(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    TRun r;
    r.Status = RunCli(args, out, err);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // EXPECT rather than ASSERT, because the function returns a value. An unreadable file gives
    // empty text after the failure is recorded.
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out) << "cannot write " << path;
}

std::string PatternBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The xorshift steps would stay at 0 forever from a zero state. The +1 keeps x nonzero when
    // the seed is 0, and the same seed always gives the same bytes.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return bytes;
}

fs::path MakeTempFolder(const std::string& stem) {
    std::string templ = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
    // mkdtemp writes the folder name in place of XXXXXX in templ. On failure an empty path is
    // returned, which SetUp then asserts against.
    if (::mkdtemp(templ.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return {};
    }
    return templ;
}

void CliTest::SetUp() {
    dir_ = MakeTempFolder("velmora-cli-test");
    home_ = MakeTempFolder("velmora-cli-home");
    settingsDir_ = MakeTempFolder("velmora-cli-settings");
    ASSERT_FALSE(dir_.empty() || home_.empty() || settingsDir_.empty());
    const std::pair<const char*, std::string> env[] = {{"VELMORA_HOME", home_.string()},
                                                       {"VELMORA_SETTINGS", SettingsFile()}};
    for (const auto& [name, value] : env) {
        // Whether each variable existed is remembered, so TearDown can tell "restore the old
        // value" from "remove it".
        const char* old = std::getenv(name);
        hadEnv_[name] = old != nullptr;
        if (old != nullptr) savedEnv_[name] = old;
        ::setenv(name, value.c_str(), 1);
    }
}

void CliTest::TearDown() {
    for (const auto& [name, had] : hadEnv_) {
        if (had)
            ::setenv(name.c_str(), savedEnv_[name].c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during teardown.
    for (const fs::path& folder : {dir_, home_, settingsDir_})
        if (!folder.empty()) fs::remove_all(folder, ec);
}

TRun CliTest::Flags(const std::vector<std::string>& args) const {
    std::vector<std::string> all{"flags"};
    all.insert(all.end(), args.begin(), args.end());
    return RunCliInProcess(all);
}

// Calls RunDbCommand directly, not through RunCli, with the arguments as given.
TRun CliTest::Db(const std::vector<std::string>& args) const {
    std::ostringstream out, err;
    TRun r;
    r.Status = RunDbCommand(args, out, err);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

void CliTest::CreateDb(const std::string& db) const {
    const TRun r = Db({"create", db});
    ASSERT_EQ(r.Status, 0) << r.Err;
}

// The file is written under P(fileName) and then added, with extra appended after the path. The
// bytes are returned so a test can compare them with what the database gives back later.
std::string CliTest::AddFile(const std::string& db, const std::string& fileName, size_t size, uint32_t seed,
                             const std::vector<std::string>& extra) const {
    const std::string bytes = PatternBytes(size, seed);
    WriteFileBytes(P(fileName), bytes);
    std::vector<std::string> args{"add", db, P(fileName)};
    args.insert(args.end(), extra.begin(), extra.end());
    const TRun r = Db(args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return bytes;
}

// Maps each path relative to dir_ to its bytes, or to "<dir>" for a folder. Two snapshots can then
// show what a command changed.
std::map<std::string, std::string> CliTest::Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        files[fs::relative(e.path(), dir_).string()] =
            e.is_regular_file() ? ReadFileBytes(e.path()) : "<dir>";
    return files;
}

// The checksum is the XOR of every body byte, written as two hex digits after '*'. For example,
// body "A" gives "$A*41\r\n".
std::string NmeaSentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "*%02X", sum);
    return "$" + body + hex + "\r\n";
}

// Opens the database by its name and returns the photo entry found under the given document name.
TGeoDBEntry PhotoEntry(const std::string& db, const std::string& name) {
    TGeoDB geo;
    geo.SetDBName(db);
    return geo.GetEntry(FindDocument(geo, name, btPhoto));
}

}  // namespace velmora::test
