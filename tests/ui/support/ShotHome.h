#pragma once
// The start of every screenshot program: WORK-FOLDER/home becomes the home
// directory, filled from DATA-FOLDER with English as the active language;
// the settings file is WORK-FOLDER/velmora.conf. Anything in WORK-FOLDER
// from an earlier run is removed first.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "SettingsStore.h"

namespace velmora::test {

inline std::filesystem::path PrepareShotHome(const std::filesystem::path& data, const std::filesystem::path& work) {
    namespace fs = std::filesystem;
    const fs::path home = work / "home";
    fs::remove_all(work);
    fs::create_directories(home / "work");
    for (const auto& item : fs::directory_iterator(data))
        if (item.is_regular_file()) fs::copy_file(item.path(), home / item.path().filename());
    fs::copy_file(data / "velmora.language.english", home / "velmora.itl");
    ::setenv("VELMORA_HOME", (home.string() + "/").c_str(), 1);
    ::setenv("VELMORA_SETTINGS", (work / "velmora.conf").c_str(), 1);
    return home;
}

// The settings every shot starts from: the home's working folder, expert
// mode and the database the window opens on.
inline void WriteShotSettings(ISettingsStore& store, const std::filesystem::path& home, const std::string& lastDb) {
    store.Write("WorkDir", (home / "work").string() + "/");
    store.Write("ExpertMode", "TRUE");
    store.Write("LastDB", lastDb);
}

}  // namespace velmora::test
