#pragma once
// Help pages. Help is a folder of HTML pages per language in the home
// directory ("help/en/", "help/de/"...). The active help folder is recorded
// in the home directory's "velmora.help" (one line, relative to the home
// directory), written when a language is chosen from the language file's
// "$helpfile$" record. Without that file the folder of the language code is
// used ("help/" + "en", "de", "fr", "es").
//
// A topic is a window's suffix such as "_prog_options.htm" (the page
// "prog_options.htm" of the active folder) or a plain page name such as
// "state_flags.htm".
#include <string>
#include <string_view>

namespace velmora {

inline constexpr const char* kActiveHelpFile = "velmora.help";
inline constexpr const char* kMainHelpTopic = "_trevanto_banner.htm";

// "en", "de", "fr", "es" for the codes 1 to 4, "??" otherwise.
std::string HelpLanguageFolder(int languageCode);

// Whether `relative` names a place inside the home directory: not empty, not
// absolute, no ".." part, no backslash.
bool IsSafeRelativePath(std::string_view relative);

// Records `helpFolder` (relative to `homeDir`) as the active help. Returns
// false, writing nothing, when it is unsafe or names no folder; raises
// EInOutError when the record can't be written.
bool SetActiveHelpFolder(const std::string& homeDir, const std::string& helpFolder);

// The active help folder with a trailing separator.
std::string ActiveHelpFolder(const std::string& homeDir, int languageCode);

// The file of `topic` in the active help folder; empty for a topic that is
// not a plain page name.
std::string HelpTopicPath(const std::string& homeDir, int languageCode, std::string_view topic);

}  // namespace velmora
