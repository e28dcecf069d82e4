// The settings store as an INI file.
#include <gtest/gtest.h>

#include "KVL_Error.h"
#include "ProgramSettings.h"
#include "ShellFixture.h"
#include "TQSettingsStore.h"

namespace velmora::test {
namespace {

// The first store is destroyed before a second one opens the same path, so every value must have
// reached the file. Spaces, quotes, commas, semicolons, leading and trailing blanks and an empty
// value all come back exactly.
TEST(QSettingsStore, TextsRoundTripInGroupsAndSurviveANewStore) {
    TTempHome dir;
    const std::string path = dir / "Kestrane/velmora.conf";  // folder made on the first write
    {
        TQSettingsStore store(path);
        EXPECT_EQ(store.Find(kMainGroup, "WorkDir"), std::nullopt);
        store.Write("WorkDir", "/home/u/velmora work/");
        store.Write("DefAuthor", "Müller, Anna; \"AM\" = x");
        store.Write("ImgEdParams", "  %1 ");
        store.Write("Empty", "");
        store.Write(kStateFlagsGroup, "00", "Veröffentlichen");
        store.Write(kStateFlagsGroup, "31", "undefined");
        store.Write(kUsedDBsGroup, "00", "/data/trip");
    }
    TQSettingsStore store(path);
    EXPECT_EQ(store.Read("WorkDir"), "/home/u/velmora work/");
    EXPECT_EQ(store.Read("DefAuthor"), "Müller, Anna; \"AM\" = x");
    EXPECT_EQ(store.Read("ImgEdParams"), "  %1 ");
    // Find tells an empty value, given as "", apart from a missing one, given as nullopt.
    EXPECT_EQ(store.Find(kMainGroup, "Empty"), std::optional<std::string>(""));
    // Read with only a name looks in the main group, so "00" there is empty even though StateFlags
    // has it.
    EXPECT_EQ(store.Read("00"), "");
    EXPECT_EQ(store.Read(kStateFlagsGroup, "00"), "Veröffentlichen");
    // Names come back sorted, not in the order they were written.
    EXPECT_EQ(store.Names(kStateFlagsGroup), (std::vector<std::string>{"00", "31"}));
    EXPECT_EQ(store.Names(kMainGroup),
              (std::vector<std::string>{"DefAuthor", "Empty", "ImgEdParams", "WorkDir"}));
    store.Remove(kStateFlagsGroup, "00");
    // Removing a name that does not exist changes nothing.
    store.Remove(kStateFlagsGroup, "17");
    EXPECT_EQ(store.Names(kStateFlagsGroup), (std::vector<std::string>{"31"}));
    EXPECT_EQ(store.Read(kUsedDBsGroup, "00"), "/data/trip");

    const std::string file = ReadBytes(path);
    EXPECT_NE(file.find("[StateFlags]"), std::string::npos) << file;
    EXPECT_NE(file.find("[UsedDBs]"), std::string::npos) << file;
}

// A file written by hand with unquoted values reads as plain texts. LoadProgramSettings turns
// "true" into a flag and key "05" into StateFlagNames[5]. GratColor reads "$0000ff" as
// hexadecimal, 0xFF.
TEST(QSettingsStore, HandEditedFileReadsAsTexts) {
    TTempHome dir;
    WriteBytes(dir / "velmora.conf",
               "[General]\nDefAuthor=Smith, John\nExpertMode=true\nGratColor=$0000ff\n"
               "[StateFlags]\n05=Printed\n");
    TQSettingsStore store(dir / "velmora.conf");
    EXPECT_EQ(store.Read("DefAuthor"), "Smith, John");
    TProgramOptions options;
    LoadProgramSettings(store, options);
    EXPECT_TRUE(options.ExpertMode);
    EXPECT_EQ(options.StateFlagNames[5], "Printed");
    EXPECT_EQ(TShellSettings(store, dir.Dir()).GratColor(), 0xFFu);
}

// The folder cannot be created because its parent is a plain file. Find then reports the name as
// missing, while Write throws EInOutError.
TEST(QSettingsStore, UnwritableFileRaises) {
    TTempHome dir;
    WriteBytes(dir / "plain", "x");
    TQSettingsStore store(dir / "plain/velmora.conf");  // under a file: no folder can be made
    EXPECT_EQ(store.Find(kMainGroup, "WorkDir"), std::nullopt);
    EXPECT_THROW(store.Write("WorkDir", "/w/"), EInOutError);
}

}  // namespace
}  // namespace velmora::test
