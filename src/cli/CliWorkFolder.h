#pragma once
// A private working folder for one command of velmora-cli: the program has
// no settings to name one, so each run gets a folder that is gone when the
// command ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CliCommand.h"
#include "CliDatabase.h"

namespace velmora {

class TWorkFolder {
public:
    TWorkFolder() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "velmora-cli-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw ECliFailure("cannot create a temporary folder in " + Quoted(fs::temp_directory_path().string()));
        path_ = pattern + "/";
    }
    ~TWorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;

    // With a trailing separator.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace velmora
