#pragma once
// What some commands of velmora-cli take from the home directory: the import
// filters of a new database, and the English language file for the texts of
// messages and the default state flag names. The home directory is prepared
// as the desktop program prepares it at start: files missing in it are
// copied from the installed share/velmora or, in a build tree, from data/.
// No setting is written: a command-line run must not change what the desktop
// program finds at its next start.
#include <string>
#include <string_view>

#include "SettingsStore.h"
#include "StateFlags.h"
#include "TBabelfish2000.h"

namespace velmora {

class TGeoDB;

// English texts of the messages that the commands' libraries can show, in
// the language file's format; used when the home directory has no readable
// English language file, so that no message appears as its bare key.
extern const std::string_view kCliFallbackTexts;

class TCliHome {
public:
    // Fills the home directory (HomeDirectory()) and loads the English texts.
    TCliHome();
    TCliHome(const TCliHome&) = delete;
    TCliHome& operator=(const TCliHome&) = delete;

    // With a trailing separator.
    const std::string& Dir() const { return dir_; }
    TBabelfish2000& Bf() { return bf_; }
    // Holds what the libraries write into the settings (the reopen list of a
    // new database) for the length of the run.
    ISettingsStore& Store() { return store_; }

    // The flag names in force for the open database `db`: those in its
    // "$stateflags$.sys", else "Publish It", "Photo Album" and "undefined".
    TStateFlagNames FlagNames(TGeoDB& db);

private:
    std::string dir_;
    TBabelfish2000 bf_{"Velmora"};
    TMemorySettingsStore store_;
};

}  // namespace velmora
