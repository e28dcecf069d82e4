#pragma once
// Language files in the home directory and the commands that switch them.
//
// "velmora.itl" is the active language file; "velmora.language.<name>" are
// the installed languages, one of which is copied over it when the user
// chooses a language. Two records are special:
//   [$dlglanguage$]=lgGerman|$$   the language code (see FindLanguageCode)
//   [$helpfile$]=help/de|$$       the language's help folder, relative to the
//                                 home directory (see HelpTopics.h)
#include <optional>
#include <string>
#include <string_view>

#include "Prompt.h"
#include "TBabelfish2000.h"

namespace velmora {

inline constexpr const char* kActiveLanguageFile = "velmora.itl";
inline constexpr const char* kLanguageFilePattern = "*.language.*";

// Language code named by the lines of a language file that hold
// "[$dlglanguage$]=" (compared lower-cased): "lggerman" 2, "lgenglish" 1,
// "lgspanish" 4, "lgfrench" 3. Within a line the names are tried in that
// order and a later one wins; a later line wins over an earlier one unless
// `firstLineOnly`. nullopt when no such line names a language.
std::optional<int> FindLanguageCode(std::string_view fileText, bool firstLineOnly = false);
inline int ReadLanguageCode(std::string_view fileText, int current) {
    return FindLanguageCode(fileText).value_or(current);
}

// "velmora.language.english" (1), ".deutsch" (2), ".francaise" (3),
// ".espanol" (4); empty for other codes.
std::string LanguageFileName(int code);

// Reads the language file at `path` into `bf`: its language code (kept when
// the file names none) and its translations. Raises EInOutError when the file
// can't be read; `bf` is then unchanged.
void LoadLanguageFile(TBabelfish2000& bf, const std::string& path);

// Makes the language's help folder (its "$helpfile$" record, when present and
// not empty) the active help. A name that leaves the home directory or names
// no folder is refused with MSG_HELP_FOLDER_MISSING. Returns whether the
// active help changed.
bool ActivateLanguageHelp(TBabelfish2000& bf, const std::string& homeDir, IPrompt& prompt);

// Makes `chosenFile` the active language: copies it to "velmora.itl" in
// `homeDir`, loads its language code and translations into `bf`, activates
// its help and reports MSG_LANGUAGE_CHANGE. Raises EInOutError when the file
// can't be read or copied; the previous language then stays in force.
// The caller translates its windows afterwards.
void ChooseLanguage(TBabelfish2000& bf, const std::string& homeDir, const std::string& chosenFile,
                    IPrompt& prompt);

// The language command: asks for a language file (MSG_SELECT_LANG) in
// `homeDir`, then ChooseLanguage. Returns false when the user cancelled.
bool SelectLanguage(TBabelfish2000& bf, const std::string& homeDir, IPrompt& prompt);

// After an update replaced the installed language files: copies the language
// file of the active language's code over "velmora.itl". An active file that
// names no language (a user's own translation) is left alone, as is one whose
// language file is not installed. Returns whether it was replaced; raises
// EInOutError on read or write failures.
bool RefreshLanguageFile(const std::string& homeDir);

}  // namespace velmora
