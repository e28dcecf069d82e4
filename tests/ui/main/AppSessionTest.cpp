// The program's life cycle: home directory, language at creation, working
// directory and last database at the first showing, and the exit. Each "run"
// is one start of the program over the same settings file and home.
#include <stdlib.h>

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <memory>

#include "DatabaseController.h"
#include "AppSession.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "ShellFiles.h"
#include "ShellFixture.h"
#include "TDatabasePage.h"
#include "TFrmMain.h"
#include "TQSettingsStore.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A home filled as at the first start and a settings file, both temporary
// and named by the environment as the program reads them.
class AppSession : public ::testing::Test {
protected:
    // Both variables point at the temporary folders, so each run reads this home and settings
    // file. PrepareHomeDirectory fills the home from the source data and stores HomeDir.
    void SetUp() override {
        ::setenv("VELMORA_HOME", home.Dir().c_str(), 1);
        ::setenv("VELMORA_SETTINGS", (config / "velmora.conf").c_str(), 1);
        PrepareHomeDirectory(store, home.Dir(), SourceDir() + "data");
    }
    // The variables are removed so later tests do not read this test's temporary folders.
    void TearDown() override {
        ::unsetenv("VELMORA_HOME");
        ::unsetenv("VELMORA_SETTINGS");
    }

    // One start of the program up to the running state.
    struct TRun {
        // bf and db are declared before session and so are constructed first, which means the
        // references the session receives are valid. They are destroyed after it.
        TRun(AppSession& t, TScriptedPrompt& prompt) : session(t.store, prompt, bf, db, t.home.Dir()) {}
        TBabelfish2000 bf{"Velmora"};
        TGeoDB db{"GeoDB1"};
        TAppSession session;
    };

    // An active language file exists, so Create asks no language question.
    void WriteActiveLanguage() {
        WriteBytes(home / "velmora.itl", ReadBytes(home / "velmora.language.english"));
    }
    // A run that starts with a working directory and ends with Yes.
    void RunAndQuit(const std::function<void(TRun&)>& whileRunning = {}) {
        TScriptedPrompt prompt;
        TRun run(*this, prompt);
        ASSERT_TRUE(run.session.Create());
        ASSERT_TRUE(run.session.Show());
        if (whileRunning) whileRunning(run);
        prompt.AnswerMessage(mrYes);
        ASSERT_TRUE(run.session.CloseQuery());
        run.session.Close();
    }

    // Separate temporary folders for home and settings; the store writes velmora.conf in the
    // config folder.
    TTempHome home;
    TTempHome config;
    TQSettingsStore store{config / "velmora.conf"};
};

TEST_F(AppSession, FirstStartAsksLanguageAndProposesTheWorkingDirectory) {
    EXPECT_EQ(store.Read("HomeDir"), home.Dir());
    // With no velmora.itl, Create asks for a language file first. The folder answer is used later
    // by Show.
    EXPECT_FALSE(FileExists(home / "velmora.itl"));
    TScriptedPrompt prompt;
    prompt.AnswerOpenFiles({home / "velmora.language.deutsch"}).AnswerFolder(home / "workdir");
    TRun run(*this, prompt);
    ASSERT_TRUE(run.session.Create());
    EXPECT_EQ(run.bf.LanguageCode(), TBabelfish2000::lcGerman);
    EXPECT_EQ(ReadBytes(home / "velmora.itl"), ReadBytes(home / "velmora.language.deutsch"));
    // State flag names come from the German file chosen at creation.
    EXPECT_EQ(run.session.Options().StateFlagNames[0], "Veröffentlichen");
    EXPECT_EQ(run.session.Options().StateFlagNames[31], "undefiniert");

    ASSERT_TRUE(run.session.Show());
    // Both scripted answers are used up by the end of Show. The folder question opens on the
    // proposed workdir, which is then created and stored with a trailing separator.
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
    ASSERT_EQ(prompt.Asked().back().Kind, TPromptKind::pkFolder);
    EXPECT_EQ(prompt.Asked().back().Folder.StartDir, home / "workdir");
    EXPECT_TRUE(DirectoryExists(home / "workdir"));
    EXPECT_EQ(store.Read("WorkDir"), home / "workdir/");
    EXPECT_EQ(run.session.WorkDir(), home / "workdir/");
    // No database is open, because LastDB is empty in a fresh settings file.
    EXPECT_FALSE(run.db.IsOpen());
    EXPECT_FALSE(run.session.Options().DisplayPhotoHint);
    EXPECT_EQ(run.session.Options().MapCacheLimit, 0.0);

    // No keeps the program running; Yes ends it.
    prompt.AnswerMessage(mrNo).AnswerMessage(mrYes);
    EXPECT_FALSE(run.session.CloseQuery());
    EXPECT_TRUE(run.session.CloseQuery());
    EXPECT_NE(prompt.MessageTexts().back().find("Velmora"), std::string::npos);
    EXPECT_TRUE(prompt.Asked().back().Message.Buttons == (TMsgDlgButtons{mbYes, mbNo}));
    run.session.Close();
    // Close writes LastDB as empty, ExpertMode, and the state flag names keyed by two-digit index.
    EXPECT_EQ(store.Find(kMainGroup, "LastDB"), std::optional<std::string>(""));
    EXPECT_EQ(store.Read("ExpertMode"), "FALSE");
    EXPECT_EQ(store.Read(kStateFlagsGroup, "00"), "Veröffentlichen");
}

TEST_F(AppSession, HomeIsFilledWithMissingFilesOnly) {
    EXPECT_TRUE(DirectoryExists(home / "help/en"));
    // The English file is overwritten and the German one removed. The fill then copies only the
    // missing file, returns 1, and keeps mine. A second fill has nothing to copy and returns 0.
    WriteBytes(home / "velmora.language.english", "mine");
    fs::remove(home / "velmora.language.deutsch");
    EXPECT_EQ(FillHomeDirectory(home.Dir(), SourceDir() + "data"), 1);
    EXPECT_EQ(ReadBytes(home / "velmora.language.english"), "mine");
    EXPECT_EQ(ReadBytes(home / "velmora.language.deutsch"),
              ReadBytes(SourceDir() + "data/velmora.language.deutsch"));
    EXPECT_EQ(FillHomeDirectory(home.Dir(), SourceDir() + "data"), 0);
    // With an empty first argument, the second is used if it exists, with a separator added. A
    // folder that does not exist gives an empty result.
    EXPECT_EQ(SupportFilesSource("", SourceDir() + "data"), SourceDir() + "data/");
    EXPECT_EQ(SupportFilesSource("", home / "none"), "");
}

TEST_F(AppSession, NoReadableLanguageEndsTheProgram) {
    // Writing keep inside velmora.language.x makes that path a folder, which the language file
    // chooser then picks as its file.
    WriteBytes(home / "folder/velmora.language.x/keep", "");  // a folder, not a file
    const struct {
        const char* name;
        std::vector<std::string> chosen;
    } cases[] = {{"cancelled", {}}, {"unreadable", {home / "folder/velmora.language.x"}}};
    // A cancelled choice and a folder both make Create fail with an error naming velmora.itl, and
    // no language file is written.
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        prompt.AnswerOpenFiles(c.chosen);
        TRun run(*this, prompt);
        EXPECT_FALSE(run.session.Create()) << c.name;
        ASSERT_FALSE(prompt.MessageTexts().empty()) << c.name;
        EXPECT_NE(prompt.MessageTexts().back().find("velmora.itl"), std::string::npos) << c.name;
        EXPECT_EQ(prompt.Asked().back().Message.Type, mtError) << c.name;
        EXPECT_FALSE(FileExists(home / "velmora.itl")) << c.name;
    }
}

// The three answers to the working-directory question when the stored folder
// was deleted; without a folder the program ends without the exit question
// and leaves the stored settings alone.
TEST_F(AppSession, DeletedWorkingDirectoryIsAskedForAgain) {
    // The language is present, so the only question at Show is the working directory.
    WriteActiveLanguage();
    store.Write("WorkDir", home / "gone/");
    store.Write("LastDB", "/data/trip");
    const struct {
        const char* name;
        std::optional<std::string> answer;
        bool running;
        bool undefinedMessage;
    } cases[] = {
        {"cancel", std::nullopt, false, false},
        {"empty", std::string(), false, true},
        {"folder", home / "new/deep", true, false},
    };
    // Cancel asks once. An empty answer adds a message, so two things are asked. A folder answer
    // creates new/deep and stores it with a separator.
    for (const auto& c : cases) {
        TScriptedPrompt prompt;
        prompt.AnswerFolder(c.answer);
        TRun run(*this, prompt);
        ASSERT_TRUE(run.session.Create());
        EXPECT_EQ(run.session.Show(), c.running) << c.name;
        EXPECT_EQ(prompt.Asked().size(), c.undefinedMessage ? 2u : 1u) << c.name;
        EXPECT_EQ(run.session.StartAborted(), !c.running) << c.name;
        if (c.running) {
            EXPECT_EQ(store.Read("WorkDir"), home / "new/deep/");
            EXPECT_TRUE(DirectoryExists(home / "new/deep"));
            continue;
        }
        // An aborted start ends without the exit question, and the stored WorkDir and LastDB stay
        // unchanged.
        EXPECT_TRUE(run.session.CloseQuery()) << c.name;  // nothing asked
        run.session.Close();
        EXPECT_EQ(prompt.PendingAnswers(), 0u);
        EXPECT_EQ(store.Read("WorkDir"), home / "gone/") << c.name;
        EXPECT_EQ(store.Read("LastDB"), "/data/trip") << c.name;
    }
}

TEST_F(AppSession, LastDatabaseIsReopenedOrForgottenSilently) {
    WriteActiveLanguage();
    fs::create_directories(home / "work");
    store.Write("WorkDir", home / "work");  // the separator is added
    const std::string base = home / "databases/trip";
    fs::create_directories(home / "databases");
    {
        TGeoDB db;
        db.SetDBName(base);
        ASSERT_TRUE(FileExists(base + ".kvlgds"));
    }
    store.Write("LastDB", base);
    RunAndQuit([&](TRun& run) {
        EXPECT_EQ(run.session.WorkDir(), home / "work/");
        EXPECT_TRUE(run.db.IsOpen());
        EXPECT_EQ(run.db.DBName(), base);
    });
    // A database that reopens keeps LastDB as it was.
    EXPECT_EQ(store.Read("LastDB"), base);

    fs::create_directories(home / "moved");
    // The file is moved, so the stored path no longer exists. The run opens nothing, and LastDB is
    // cleared to empty.
    fs::rename(base + ".kvlgds", home / "moved/trip.kvlgds");
    RunAndQuit([&](TRun& run) { EXPECT_FALSE(run.db.IsOpen()); });
    EXPECT_EQ(store.Find(kMainGroup, "LastDB"), std::optional<std::string>(""));
}

TEST_F(AppSession, ExitEmptiesTheWorkingDirectoryOfItsFiles) {
    WriteActiveLanguage();
    store.Write("WorkDir", home / "work/");
    WriteBytes(home / "work/$$$$.jpg", "x");
    WriteBytes(home / "work/$auxmap.jpg", "x");
    WriteBytes(home / "work/.keep", "x");
    WriteBytes(home / "work/sub/inner.txt", "x");
    // Exit deletes the scratch images directly in the working folder. It keeps .keep and the
    // contents of subfolders.
    RunAndQuit();
    EXPECT_FALSE(fs::exists(home / "work/$$$$.jpg"));
    EXPECT_FALSE(fs::exists(home / "work/$auxmap.jpg"));
    EXPECT_TRUE(fs::exists(home / "work/.keep"));
    EXPECT_TRUE(fs::exists(home / "work/sub/inner.txt"));
}

TEST_F(AppSession, ExpertModeSurvivesARestart) {
    WriteActiveLanguage();
    store.Write("WorkDir", home / "work/");
    fs::create_directories(home / "work");
    RunAndQuit([](TRun& run) {
        EXPECT_FALSE(run.session.ExpertMode());
        EXPECT_STREQ(run.session.SwitchModeCaption(), "Switch to Expert Mode");
        // SwitchMode writes ExpertMode at once, so the second run starts in expert mode.
        run.session.SwitchMode();
        EXPECT_STREQ(run.session.SwitchModeCaption(), "Switch to Beginner's Mode");
    });
    EXPECT_EQ(store.Read("ExpertMode"), "TRUE") << "the mode command saves at once";
    RunAndQuit([](TRun& run) { EXPECT_TRUE(run.session.ExpertMode()); });
}

TEST_F(AppSession, ChangingTheWorkingDirectoryKeepsTheOldFiles) {
    WriteActiveLanguage();
    store.Write("WorkDir", home / "work/");
    WriteBytes(home / "work/$$$$.jpg", "x");
    RunAndQuit([&](TRun&) {});
    // The first run's exit deleted the image, so it is written again for the change test.
    WriteBytes(home / "work/$$$$.jpg", "x");
    TScriptedPrompt prompt;
    TRun run(*this, prompt);
    ASSERT_TRUE(run.session.Create());
    ASSERT_TRUE(run.session.Show());

    // A cancelled folder choice returns false and keeps the old directory.
    prompt.AnswerFolder(std::nullopt);
    EXPECT_FALSE(run.session.ChangeWorkingDirectory());
    EXPECT_EQ(run.session.WorkDir(), home / "work/");

    // The message count is taken before the change, to show that the change adds exactly one
    // message naming the new folder.
    const size_t asked = prompt.MessageTexts().size();
    prompt.AnswerFolder(home / "other/scratch");
    EXPECT_TRUE(run.session.ChangeWorkingDirectory());
    EXPECT_EQ(run.session.WorkDir(), home / "other/scratch/");
    EXPECT_EQ(store.Read("WorkDir"), home / "other/scratch/");
    EXPECT_TRUE(fs::is_directory(home / "other/scratch"));
    ASSERT_EQ(prompt.MessageTexts().size(), asked + 1);
    EXPECT_NE(prompt.MessageTexts().back().find(home / "other/scratch/"), std::string::npos);
    EXPECT_TRUE(fs::exists(home / "work/$$$$.jpg")) << "files of the old folder stay";

    // Exit cleans only the current working folder, so this file goes while the old folder's image
    // stays.
    WriteBytes(home / "other/scratch/$auxmap.jpg", "x");
    prompt.AnswerMessage(mrYes);
    ASSERT_TRUE(run.session.CloseQuery());
    run.session.Close();
    EXPECT_FALSE(fs::exists(home / "other/scratch/$auxmap.jpg")) << "exit cleans the new folder";
}

// The window runs the same steps: creation, first showing, exit question.
TEST_F(AppSession, MainWindowRunsTheLifeCycle) {
    TScriptedPrompt prompt;
    prompt.AnswerOpenFiles({home / "velmora.language.english"}).AnswerFolder(home / "workdir");
    // The constructor runs creation with the scripted answers, here the English language file.
    TFrmMain window(&prompt);
    ASSERT_TRUE(window.Created());
    EXPECT_EQ(window.GeoDB1().Name(), "GeoDB1");
    EXPECT_FALSE(window.GeoDB1().LazyWrite());
    // Processing events after show runs the first-showing step, which asks for and sets the
    // working directory.
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.Session().WorkDir(), home / "workdir/");
    EXPECT_TRUE(window.findChild<QLabel*>("LblNoDatabase")->isVisible());
    EXPECT_EQ(window.Database().Page().FilterIndex(), 3);
    EXPECT_FALSE(window.Session().Options().DisplayPhotoHint);
    EXPECT_EQ(window.Session().Options().MapCacheLimit, 0.0);
    auto* mode = window.findChild<QAction*>("MenSwitchMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->text(), "Switch to Expert Mode");
    auto* options = window.findChild<QAction*>("MenOptions");
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->isVisible()) << "beginner mode hides the options";
    mode->trigger();
    EXPECT_EQ(mode->text(), "Switch to Beginner's Mode");
    EXPECT_TRUE(options->isVisible());
    WriteBytes(home / "workdir/$$$$.jpg", "x");

    prompt.AnswerMessage(mrNo);
    // With No, close is refused and the window stays visible. With Yes, the window closes and the
    // scratch image is removed.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    prompt.AnswerMessage(mrYes);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(fs::exists(home / "workdir/$$$$.jpg"));
    // The exit question is placed 50 pixels right of the window's left edge.
    EXPECT_EQ(prompt.Asked().back().Message.Left, window.x() + 50);
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

}  // namespace
}  // namespace velmora::test
