#pragma once
// A home directory, a settings file and a working folder of the test's own,
// filled as the program fills them at start (English language), for tests
// that run the main window. Fixtures derive from it and call its SetUp and
// TearDown first and last.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "AppSession.h"
#include "ShellFixture.h"
#include "TQSettingsStore.h"

namespace velmora::test {

class TMainWindowHome : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VELMORA_HOME", home.Dir().c_str(), 1);
        ::setenv("VELMORA_SETTINGS", (config / "velmora.conf").c_str(), 1);
        PrepareHomeDirectory(store, home.Dir(), SourceDir() + "data");
        WriteBytes(home / "velmora.itl", ReadBytes(home / "velmora.language.english"));
        std::filesystem::create_directories(home / "work");
        store.Write("WorkDir", home / "work/");
    }
    void TearDown() override {
        ::unsetenv("VELMORA_HOME");
        ::unsetenv("VELMORA_SETTINGS");
    }

    TTempHome home;
    TTempHome config;
    TQSettingsStore store{config / "velmora.conf"};
};

}  // namespace velmora::test
