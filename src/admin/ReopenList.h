#pragma once
// The reopen list: up to ten database file names, most recent first, without
// duplicates, kept as the values "01" to "10" of the UsedDBs settings group.
#include <string>
#include <vector>

#include "SettingsStore.h"

namespace velmora {

inline constexpr int kReopenListSize = 10;

// The non-empty names, most recent first.
std::vector<std::string> ReadReopenList(ISettingsStore& store);
// Puts `file` at the top: an earlier place of the same name (compared
// exactly) is removed, otherwise the tenth name drops out. All ten values
// are written back.
void PushReopenList(ISettingsStore& store, const std::string& file);

}  // namespace velmora
