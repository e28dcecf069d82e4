/*
 * Reads, activates and refreshes language files in the home directory. A file is read whole before
 * anything changes. Its "$dlglanguage$" record sets the code, its translations go into
 * TBabelfish2000, and its "$helpfile$" record becomes the active help folder. Choosing a language
 * copies the chosen file over velmora.itl before loading it. Refreshing copies the installed file
 * of the active code over it.
 */
#include "LanguageFiles.h"

#include "GeoDBTypes.h"
#include "HelpTopics.h"
#include "ShellFiles.h"

namespace velmora {
std::optional<int> FindLanguageCode(std::string_view fileText, bool firstLineOnly) {
    static constexpr struct {
        std::string_view name;
        int code;
    } kNames[] = {{"lggerman", TBabelfish2000::lcGerman},
                  {"lgenglish", TBabelfish2000::lcEnglish},
                  {"lgspanish", TBabelfish2000::lcSpanish},
                  {"lgfrench", TBabelfish2000::lcFrench}};
    std::optional<int> code;
    size_t start = 0;
    // Each line is lower-cased before searching, so "[$dlglanguage$]=lgGerman|$$" yields 2.
    while (start < fileText.size()) {
        size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        const std::string line = LowerAscii(fileText.substr(start, end - start));
        // start steps past the newline; a last line without one ends the loop because start then
        // exceeds the size.
        start = end + 1;
        if (line.find("[$dlglanguage$]=") == std::string::npos) continue;
        for (const auto& n : kNames)
            if (line.find(n.name) != std::string::npos) code = n.code;
        // The loop stops at the first line holding the key, even if that line names no language,
        // and nullopt is then returned.
        if (firstLineOnly) break;
    }
    return code;
}

std::string LanguageFileName(int code) {
    switch (code) {
        case TBabelfish2000::lcEnglish:
            return "velmora.language.english";
        case TBabelfish2000::lcGerman:
            return "velmora.language.deutsch";
        case TBabelfish2000::lcFrench:
            return "velmora.language.francaise";
        case TBabelfish2000::lcSpanish:
            return "velmora.language.espanol";
        // FindLanguageCode yields only the four codes above, so RefreshLanguageFile never reaches
        // this case.
        default:
            return {};
    }
}

void LoadLanguageFile(TBabelfish2000& bf, const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    // The file is read whole first, so a failed read leaves bf unchanged.
    bf.SetLanguageCode(ReadLanguageCode(bytes, bf.LanguageCode()));
    bf.LoadTranslations(bytes);
}

bool ActivateLanguageHelp(TBabelfish2000& bf, const std::string& homeDir, IPrompt& prompt) {
    const int i = bf.Find("$helpfile$");
    // Find gives an index into Translations, or a negative value when the record is absent.
    if (i < 0) return false;
    const std::string folder = TrimWhitespace(bf.Translations()[size_t(i)]);
    // An empty record is ignored without a message; a refused folder is warned about below.
    if (folder.empty()) return false;
    if (SetActiveHelpFolder(homeDir, folder)) return true;
    ShowMessageBox(prompt, bf.Translate("MSG_HELP_FOLDER_MISSING", {folder}), mtWarning, {mbOK});
    return false;
}

void ChooseLanguage(TBabelfish2000& bf, const std::string& homeDir, const std::string& chosenFile,
                    IPrompt& prompt) {
    // Read first: a file that can't be read must not replace the active one.
    const std::string bytes = ReadWholeFile(chosenFile);
    // The copy is written before loading, so a failed write leaves bf on the previous language.
    WriteFileReplacing(WithTrailingSeparator(homeDir) + kActiveLanguageFile, bytes);
    bf.SetLanguageCode(ReadLanguageCode(bytes, bf.LanguageCode()));
    bf.LoadTranslations(bytes);
    // Its result is not used; a help warning may appear before the change message.
    ActivateLanguageHelp(bf, homeDir, prompt);
    ShowMessageBox(prompt, bf.Translate("MSG_LANGUAGE_CHANGE"), mtInformation, {mbOK});
}

bool SelectLanguage(TBabelfish2000& bf, const std::string& homeDir, IPrompt& prompt) {
    TFileRequest request;
    // Before the first language file is loaded there is nothing to look the
    // title up in: it is asked in English then.
    request.Title = bf.Find("MSG_SELECT_LANG") >= 0 ? bf.Translate("MSG_SELECT_LANG", {bf.AppName()})
                                                    : "Select the language of " + bf.AppName();
    request.StartDir = WithTrailingSeparator(homeDir);
    // The pattern serves both as the starting file name and as the filter.
    request.FileName = kLanguageFilePattern;
    request.Filter = bf.Translate(Tr("Internationalisation files")) + "|" + kLanguageFilePattern;
    const std::optional<std::string> chosen = prompt.AskOpenFile(request);
    if (!chosen) return false;
    ChooseLanguage(bf, homeDir, *chosen, prompt);
    return true;
}

bool RefreshLanguageFile(const std::string& homeDir) {
    const std::string home = WithTrailingSeparator(homeDir);
    const std::string active = home + kActiveLanguageFile;
    // Only the first line holding the key is read. A missing active file throws from
    // ReadWholeFile.
    const std::optional<int> code = FindLanguageCode(ReadWholeFile(active), true);
    if (!code) return false;
    const std::string source = home + LanguageFileName(*code);
    if (!FileExists(source)) return false;
    // The source is read whole before the active file is replaced.
    WriteFileReplacing(active, ReadWholeFile(source));
    return true;
}

}  // namespace velmora
