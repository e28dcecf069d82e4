/*
 * Finds help pages in the home directory. The active folder is the one named in the velmora.help
 * record when that name passes the checks, otherwise help/ plus the language folder. A topic
 * becomes a file of that folder. Every recorded or chosen folder must be relative with no ".."
 * part, must exist, and must stay inside the home directory.
 */
#include "HelpTopics.h"

#include "ShellFiles.h"

namespace velmora {
std::string HelpLanguageFolder(int languageCode) {
    static constexpr const char* kFolders[] = {"en", "de", "fr", "es"};
    return languageCode >= 1 && languageCode <= 4 ? kFolders[languageCode - 1] : "??";
}

bool IsSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= also checks the empty part after a trailing '/'. "a/../b" fails at its second part,
    // while "a/b/" passes with an empty last part.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool SetActiveHelpFolder(const std::string& homeDir, const std::string& helpFolder) {
    const std::string home = WithTrailingSeparator(homeDir);
    // The lexical test comes first, then existence, then StaysInside for what the string alone
    // can't show.
    if (!IsSafeRelativePath(helpFolder) || !DirectoryExists(home + helpFolder) ||
        !StaysInside(home, home + helpFolder))
        return false;
    WriteFileReplacing(home + kActiveHelpFile, helpFolder + "\n");
    return true;
}

std::string ActiveHelpFolder(const std::string& homeDir, int languageCode) {
    const std::string home = WithTrailingSeparator(homeDir);
    if (FileExists(home + kActiveHelpFile)) {
        std::string recorded;
        try {
            recorded = ReadWholeFile(home + kActiveHelpFile);
        } catch (const std::exception&) {
            // An unreadable record counts as none.
        }
        // Only the first line counts, trimmed. An unreadable record leaves an empty string, which
        // the check refuses, so the language folder is used.
        recorded = TrimWhitespace(recorded.substr(0, recorded.find('\n')));
        if (IsSafeRelativePath(recorded) && DirectoryExists(home + recorded) &&
            StaysInside(home, home + recorded))
            return WithTrailingSeparator(home + recorded);
    }
    return home + "help/" + HelpLanguageFolder(languageCode) + "/";
}

std::string HelpTopicPath(const std::string& homeDir, int languageCode, std::string_view topic) {
    // One leading underscore is dropped: "_prog_options.htm" becomes "prog_options.htm". A lone
    // "_" becomes empty and is refused.
    if (!topic.empty() && topic.front() == '_') topic.remove_prefix(1);
    if (topic.empty() || topic == "." || topic == ".." || topic.find('/') != std::string_view::npos ||
        topic.find('\\') != std::string_view::npos || topic.find('\0') != std::string_view::npos)
        return {};
    return ActiveHelpFolder(homeDir, languageCode) + std::string(topic);
}

}  // namespace velmora
