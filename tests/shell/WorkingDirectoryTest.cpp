// Emptying the working directory at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ShellFixture.h"
#include "WorkingDirectory.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Deletes exactly four items: the two jpg files, the empty notes file and the file symlink. Dot
// files, subfolders with their contents, hidden folders and directory symlinks all stay.
TEST(CleanWorkingDirectory, DeletesFilesOnlyDirectlyInTheFolder) {
    TTempHome work;
    // A second temporary folder holds the link targets, so deleting a link can be told apart from
    // deleting its target.
    TTempHome outside;
    WriteBytes(work / "$$$$.jpg", "x");
    WriteBytes(work / "$auxmap.jpg", "x");
    WriteBytes(work / "notes", "");
    WriteBytes(work / ".keep", "x");
    fs::create_directory(work / "sub");
    WriteBytes(work / "sub/inner.jpg", "x");
    fs::create_directory(work / ".hidden");
    WriteBytes(outside / "target.txt", "mine");
    fs::create_symlink(outside / "target.txt", work / "link.txt");
    fs::create_directory_symlink(outside.Dir(), work / "linkdir");

    const TCleanUpResult result = CleanWorkingDirectory(work.Dir());
    EXPECT_FALSE(result.Refused);
    EXPECT_EQ(result.Deleted, 4);
    EXPECT_TRUE(result.Failed.empty());
    EXPECT_FALSE(fs::exists(work / "$$$$.jpg"));
    EXPECT_FALSE(fs::exists(work / "notes"));
    EXPECT_FALSE(fs::is_symlink(work / "link.txt"));
    EXPECT_EQ(ReadBytes(outside / "target.txt"), "mine");  // the link went, not its target
    EXPECT_TRUE(fs::exists(work / ".keep"));
    EXPECT_TRUE(fs::exists(work / "sub/inner.jpg"));
    EXPECT_TRUE(fs::is_directory(work / ".hidden"));
    EXPECT_TRUE(fs::is_symlink(work / "linkdir"));
}

// An empty path and a folder that does not exist both give zero deletions and no failures rather
// than an error.
TEST(CleanWorkingDirectory, NothingToDoOrMissingFolder) {
    EXPECT_EQ(CleanWorkingDirectory("").Deleted, 0);
    TTempHome work;
    const TCleanUpResult missing = CleanWorkingDirectory(work / "gone/");
    EXPECT_EQ(missing.Deleted, 0);
    EXPECT_TRUE(missing.Failed.empty());
}

// A working directory set to the program's support folder would lose the
// language file and the symbols at the first exit.
TEST(CleanWorkingDirectory, RefusesTheHomeDirectoryAndTheRoot) {
    TTempHome home;
    WriteBytes(home / "velmora.itl", "x");
    // The value is copied into saved before setenv, which may invalidate the pointer getenv
    // returned.
    const char* old = std::getenv("VELMORA_HOME");
    const std::string saved = old != nullptr ? old : "";
    // VELMORA_HOME points at the temp folder only for this one call. It is then restored or unset,
    // so later tests see the environment as it was.
    setenv("VELMORA_HOME", home.Dir().c_str(), 1);
    const TCleanUpResult result = CleanWorkingDirectory(home.Dir());
    if (old != nullptr)
        setenv("VELMORA_HOME", saved.c_str(), 1);
    else
        unsetenv("VELMORA_HOME");
    EXPECT_TRUE(result.Refused);
    EXPECT_TRUE(fs::exists(home / "velmora.itl"));
    // The root directory is refused as well, with no home variable involved.
    EXPECT_TRUE(CleanWorkingDirectory("/").Refused);
}

}  // namespace
}  // namespace velmora::test
