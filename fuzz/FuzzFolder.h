#pragma once
// A private folder for fuzz targets that read files: made once per process
// under the temporary folder.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::fuzz {

// The folder with a trailing separator; `stem` names it.
inline const std::string& FuzzFolder(const char* stem) {
    static const std::string folder = [stem] {
        std::string templ = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        if (!::mkdtemp(templ.data())) std::abort();
        return templ + "/";
    }();
    return folder;
}

}  // namespace velmora::fuzz
