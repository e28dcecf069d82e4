// Language codes, choosing a language, the refresh after an update and the
// active help folder.
#include <filesystem>

#include "HelpTopics.h"
#include "KVL_Error.h"
#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The codes are English 1, German 2, French 3 and Spanish 4. The record's key and value match in
// any case, and when a record lists several names the last one counts. With firstLineOnly the
// first language record decides; otherwise the last one does.
TEST(LanguageCode, ReadFromTheLanguageLines) {
    const struct {
        const char* text;
        bool firstLineOnly;
        std::optional<int> code;
    } cases[] = {
        {"[$dlglanguage$]=lgGerman|$$", false, 2},
        {"[$DlgLanguage$]=LGFRENCH|$$", false, 3},
        {"x\r\n[$dlglanguage$]=lgSpanish|$$\r\n", false, 4},
        {"[$dlglanguage$]=lgEnglish|$$", false, 1},
        {"[$dlglanguage$]=lgFrench lgGerman|$$", false, 3},  // the later name of the list wins
        {"[$dlglanguage$]=lgGerman lgEnglish|$$", false, 1},
        {"[$dlglanguage$]=lgGerman|$$\n[$dlglanguage$]=lgEnglish|$$", false, 1},  // the later line wins
        {"[$dlglanguage$]=lgGerman|$$\n[$dlglanguage$]=lgEnglish|$$", true, 2},
        {"[$dlglanguage$]=klingon|$$\n", false, std::nullopt},
        {"[x]=lgGerman|$$", false, std::nullopt},
        {"[$dlglanguage$]=\nlgGerman|$$", false, std::nullopt},  // the name must be on the record's line
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindLanguageCode(c.text, c.firstLineOnly), c.code) << c.text;
    // When the text names no language, the code passed in is returned.
    EXPECT_EQ(ReadLanguageCode("[x]=y|$$", 3), 3);
}

TEST(LanguageCode, FileAndHelpFolderPerCode) {
    const struct {
        int code;
        const char* file;
        const char* folder;
    } cases[] = {
        {1, "velmora.language.english", "en"},
        {2, "velmora.language.deutsch", "de"},
        {3, "velmora.language.francaise", "fr"},
        {4, "velmora.language.espanol", "es"},
        {0, "", "??"},
        {5, "", "??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageFileName(c.code), c.file);
        EXPECT_EQ(HelpLanguageFolder(c.code), c.folder);
    }
}

// A file without a language record keeps the code set before it. A missing file throws and leaves
// the loaded translations in place.
TEST(LanguageFile, LoadKeepsTheCodeOfAFileThatNamesNone) {
    TTempHome home;
    WriteBytes(home / "plain.itl", "[a]=b|$$");
    TBabelfish2000 bf("Velmora");
    bf.SetLanguageCode(3);
    LoadLanguageFile(bf, home / "plain.itl");
    EXPECT_EQ(bf.LanguageCode(), 3);
    EXPECT_EQ(bf.Translate("a"), "b");
    EXPECT_THROW(LoadLanguageFile(bf, home / "missing.itl"), EInOutError);
    EXPECT_EQ(bf.Translate("a"), "b");
}

struct TLanguageFixture : ::testing::Test {
    TTempHome home;
    TBabelfish2000 bf{"Velmora"};
    TScriptedPrompt prompt;
    void SetUp() override {
        home.FillFromData();
        LoadLanguageFile(bf, home / "velmora.language.english");
    }
};

TEST_F(TLanguageFixture, ChoosingCopiesLoadsActivatesHelpAndReports) {
    // Choosing German copies its file over velmora.itl, loads it, records help/de in velmora.help
    // and reports once with an information message. That message is translated in the new language
    // and names it.
    ChooseLanguage(bf, home.Dir(), home / "velmora.language.deutsch", prompt);
    EXPECT_EQ(ReadBytes(home / "velmora.itl"), ReadBytes(home / "velmora.language.deutsch"));
    EXPECT_EQ(bf.LanguageCode(), 2);
    EXPECT_EQ(bf.Translate("Database"), "Datenbank");
    EXPECT_EQ(ReadBytes(home / "velmora.help"), "help/de\n");
    EXPECT_EQ(ActiveHelpFolder(home.Dir(), 2), home / "help/de/");
    ASSERT_EQ(prompt.Asked().size(), 1u);
    EXPECT_EQ(prompt.Asked()[0].Message.Text, bf.Translate("MSG_LANGUAGE_CHANGE"));
    EXPECT_EQ(prompt.Asked()[0].Message.Type, mtInformation);
    EXPECT_NE(prompt.Asked()[0].Message.Text.find("Deutsch"), std::string::npos);

    // And back: the English help becomes active again.
    ChooseLanguage(bf, home.Dir(), home / "velmora.language.english", prompt);
    EXPECT_EQ(bf.LanguageCode(), 1);
    EXPECT_EQ(ActiveHelpFolder(home.Dir(), 1), home / "help/en/");
}

TEST_F(TLanguageFixture, UnreadableChoiceChangesNothing) {
    WriteBytes(home / "velmora.itl", "[Ready]=old|$$");
    // The unreadable file throws before anything changes: velmora.itl, the translations, the code
    // and the prompt all stay as they were.
    EXPECT_THROW(ChooseLanguage(bf, home.Dir(), home / "velmora.language.klingon", prompt), EInOutError);
    EXPECT_EQ(ReadBytes(home / "velmora.itl"), "[Ready]=old|$$");
    EXPECT_EQ(bf.Translate("Ready"), "Ready");
    EXPECT_EQ(bf.LanguageCode(), 1);
    EXPECT_TRUE(prompt.Asked().empty());
}

TEST_F(TLanguageFixture, HelpFolderOutsideTheHomeOrMissingIsRefused) {
    // The grandparent of the home lies outside it, so the symbolic link under help leads out of
    // the home.
    const std::string outside = (fs::path(home.Dir()).parent_path().parent_path()).string();
    fs::create_directory_symlink(outside, home / "help/link-out");
    // The refused folders are a parent escape, an absolute path, a folder that does not exist, a
    // backslash separator, and a link that leaves the home.
    const char* refused[] = {"../help/de", "/etc", "help/none", "help\\de", "help/link-out"};
    for (const char* folder : refused) {
        // velmora.help is reset on each pass so that a folder wrongly accepted in one pass cannot
        // hide a failure in the next.
        WriteBytes(home / "velmora.help", "help/en\n");
        WriteBytes(home / "mine.language.x",
                   std::string("[$helpfile$]=") + folder + "|$$[$dlglanguage$]=lgGerman|$$");
        TScriptedPrompt p;
        ChooseLanguage(bf, home.Dir(), home / "mine.language.x", p);
        EXPECT_EQ(bf.LanguageCode(), 2) << folder;  // the language changes all the same
        EXPECT_EQ(ReadBytes(home / "velmora.help"), "help/en\n") << folder;
        ASSERT_EQ(p.MessageTexts().size(), 2u) << folder;
        EXPECT_EQ(p.Asked()[0].Message.Type, mtWarning);
        // mine.language.x holds no translations, so each message text comes out as its key.
        EXPECT_EQ(p.MessageTexts()[0], "MSG_HELP_FOLDER_MISSING");
        EXPECT_EQ(p.MessageTexts()[1], "MSG_LANGUAGE_CHANGE");
    }
}

TEST_F(TLanguageFixture, NoHelpRecordKeepsTheActiveHelp) {
    WriteBytes(home / "velmora.help", "help/de\n");
    // The second file's help record holds only spaces, which counts as no record.
    for (const char* file : {"[$dlglanguage$]=lgEnglish|$$", "[$helpfile$]=  |$$"}) {
        WriteBytes(home / "mine.language.x", file);
        TScriptedPrompt p;
        ChooseLanguage(bf, home.Dir(), home / "mine.language.x", p);
        EXPECT_EQ(ReadBytes(home / "velmora.help"), "help/de\n");
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{"MSG_LANGUAGE_CHANGE"});
    }
}

TEST_F(TLanguageFixture, SelectLanguageAsksInTheHomeDirectory) {
    // Queues the file that the prompt hands back to the next open-files request.
    prompt.AnswerOpenFiles({home / "velmora.language.deutsch"});
    EXPECT_TRUE(SelectLanguage(bf, home.Dir(), prompt));
    ASSERT_GE(prompt.Asked().size(), 1u);
    const TFileRequest& asked = prompt.Asked()[0].File;
    EXPECT_EQ(prompt.Asked()[0].Kind, TPromptKind::pkOpenFiles);
    EXPECT_EQ(asked.Title, "Select the language of Velmora");
    EXPECT_EQ(asked.StartDir, home.Dir());
    EXPECT_EQ(asked.FileName, "*.language.*");
    EXPECT_EQ(asked.Filter, "Language files|*.language.*");
    EXPECT_FALSE(asked.AllowMultiple);
    EXPECT_EQ(bf.LanguageCode(), 2);
    // No answer is left pending, which shows the queued answer was used.
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

// With an empty translator the title is English text, not the key of a missing translation.
TEST_F(TLanguageFixture, FirstChoiceIsAskedInEnglishNotByKey) {
    TBabelfish2000 empty("Velmora");
    prompt.AnswerOpenFiles({});
    EXPECT_FALSE(SelectLanguage(empty, home.Dir(), prompt));
    EXPECT_EQ(prompt.Asked()[0].File.Title, "Select the language of Velmora");
}

// An empty answer means the selection was cancelled: the result is false and no velmora.itl is
// written.
TEST_F(TLanguageFixture, CancelledSelectionChangesNothing) {
    prompt.AnswerOpenFiles({});
    EXPECT_FALSE(SelectLanguage(bf, home.Dir(), prompt));
    EXPECT_FALSE(fs::exists(home / "velmora.itl"));
    EXPECT_EQ(bf.Translate("Ready"), "Ready");
    EXPECT_EQ(prompt.Asked().size(), 1u);
}

TEST_F(TLanguageFixture, RefreshCopiesTheInstalledFileOfTheActiveCode) {
    // German comes first and English later in this file. Unlike FindLanguageCode without
    // firstLineOnly, the refresh goes by the first record.
    WriteBytes(home / "velmora.itl",
               "[$dlglanguage$]=lgGerman|$$\n[Ready]=old|$$\n[$dlglanguage$]=lgEnglish|$$");
    EXPECT_TRUE(RefreshLanguageFile(home.Dir()));  // the first language line counts
    EXPECT_EQ(ReadBytes(home / "velmora.itl"), ReadBytes(home / "velmora.language.deutsch"));
}

TEST_F(TLanguageFixture, RefreshLeavesOwnOrUninstalledLanguagesAlone) {
    // One text has no language record, and French counts as uninstalled here; both are kept byte
    // for byte.
    const char* kept[] = {"[Ready]=my own|$$", "[$dlglanguage$]=lgFrench|$$"};
    for (const char* text : kept) {
        WriteBytes(home / "velmora.itl", text);
        EXPECT_FALSE(RefreshLanguageFile(home.Dir())) << text;
        EXPECT_EQ(ReadBytes(home / "velmora.itl"), text);
    }
    fs::remove(home / "velmora.itl");
    // Without a velmora.itl there is nothing to refresh, and the call throws.
    EXPECT_THROW(RefreshLanguageFile(home.Dir()), EInOutError);
}

TEST(HelpTopics, PagesOfTheActiveFolder) {
    TTempHome home;
    fs::create_directories(home / "help/en");
    fs::create_directories(home / "help/de");
    const struct {
        const char* topic;
        int code;
        std::string expected;
    } cases[] = {
        {"_prog_options.htm", 1, home / "help/en/prog_options.htm"},
        {"_prog_options.htm", 2, home / "help/de/prog_options.htm"},
        {"state_flags.htm", 1, home / "help/en/state_flags.htm"},
        {"_slideshow.htm", 0,
         home / "help/?"
                "?/slideshow.htm"},
        {"../secret.htm", 1, ""},
        {"_../x", 1, ""},
        {"sub/page.htm", 1, ""},
        {"_", 1, ""},
        {"", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HelpTopicPath(home.Dir(), c.code, c.topic), c.expected) << c.topic;

    // A recorded folder wins over the language code while it exists.
    ASSERT_TRUE(SetActiveHelpFolder(home.Dir(), "help/de"));
    EXPECT_EQ(HelpTopicPath(home.Dir(), 1, "_a.htm"), home / "help/de/a.htm");
    fs::remove_all(home / "help/de");
    EXPECT_EQ(HelpTopicPath(home.Dir(), 1, "_a.htm"), home / "help/en/a.htm");
    WriteBytes(home / "velmora.help", "../../etc\n");
    EXPECT_EQ(HelpTopicPath(home.Dir(), 1, "_a.htm"), home / "help/en/a.htm");
}

}  // namespace
}  // namespace velmora::test
