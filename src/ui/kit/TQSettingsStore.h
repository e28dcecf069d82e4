#pragma once
// The settings store as an INI file through QSettings: main-key values under
// [General], the sub-keys as INI groups, every value a UTF-8 text. The file
// is opened for each value, so several stores over one file always agree.
#include <string>

#include "SettingsStore.h"

namespace velmora {

class TQSettingsStore final : public ISettingsStore {
public:
    // `path` is normally SettingsFilePath(); its folder is created on the
    // first write.
    explicit TQSettingsStore(std::string path);

    const std::string& Path() const { return path_; }

    std::optional<std::string> Find(std::string_view group, std::string_view name) override;
    // Raises EInOutError when the file can't be written.
    void Write(std::string_view group, std::string_view name, std::string_view value) override;
    void Remove(std::string_view group, std::string_view name) override;
    std::vector<std::string> Names(std::string_view group) override;
    using ISettingsStore::Read;
    using ISettingsStore::Write;

private:
    std::string path_;
};

}  // namespace velmora
