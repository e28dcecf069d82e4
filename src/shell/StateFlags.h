#pragma once
// Document state flags: 32 named bits per entry. The names live in the
// program options (and the settings) and in the database's system entry
// "$stateflags$.sys", so that a database carries its own names.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ProgramSettings.h"

namespace velmora {

class TGeoDB;

inline constexpr std::string_view kStateFlagsEntryName = "$stateflags$.sys";

using TStateFlagNames = std::array<std::string, kStateFlagCount>;

// For each set bit from 0 to 31: a blank, the flag's name and ";"; the last
// ";" removed. Flags 3 with the default names: " Publish It; Photo Album".
std::string FlagText(uint32_t flags, const TStateFlagNames& names);

// Whether flag `name` counts as defined: trimmed and lower-cased it is not
// empty, "undefined" or `undefinedTranslation` (the name the flags start
// with in the user's language).
bool FlagDefined(std::string_view name, std::string_view undefinedTranslation);

// Writes the 32 names, each ended by CR LF, into "$stateflags$.sys" (a system
// entry, added when missing). Nothing without an open database.
void StoreFlagNamesInDatabase(TGeoDB& db, const TStateFlagNames& names);
// Reads the names back: line i names flag i, also when it is empty; lines
// missing at the end give empty names. False (names unchanged) when the
// database has no such entry.
bool LoadFlagNamesFromDatabase(TGeoDB& db, TStateFlagNames& names);

}  // namespace velmora
