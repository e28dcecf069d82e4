#pragma once
// Saving import filters as database entries (kind 5); listing and reading
// them is in ImportProcessor.h. No window and no Qt: the filter dialogs of
// the desktop program and velmora-cli share these.
#include <string>
#include <string_view>

namespace velmora {

class TGeoDB;

struct TFilterSaved {
    int Entry = 0;          // entry number
    bool Replaced = false;  // an import filter of that name was replaced
};

// Stores `text` as an import filter entry named `name` (cut to the store's
// 59 bytes), dated `dateTime` (day count), with `sourcePath` (may be empty)
// in its BLOB header. An import filter of that name (ASCII case ignored, as
// exact lookups are) gets the new text; entries of other kinds are never
// replaced: a new entry is added then. `name` must not be empty
// (std::invalid_argument).
TFilterSaved SaveImportFilterEntry(TGeoDB& db, std::string_view name, std::string_view text,
                                   std::string_view sourcePath, double dateTime);

// The name proposed for a new script filter: "Data Import Script " and the
// time as "(YYYY-MM-DD HH:NN:SS)".
std::string ScriptFilterProposedName(double dateTime);

}  // namespace velmora
