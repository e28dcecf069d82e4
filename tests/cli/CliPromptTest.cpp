// The prompt of velmora-cli: what it writes and how it answers, and its
// built-in English texts.
#include <filesystem>
#include <sstream>

#include "CliFixture.h"
#include "CliHome.h"
#include "CliPrompt.h"
#include "LanguageFiles.h"

namespace velmora::test {
namespace {

// Each button set must yield the answer that changes nothing: No over Yes, Cancel over OK or Yes,
// Abort over Retry and Ignore. A lone Yes or OK is taken as given, and an empty set gives mrNone.
// The chosen button is written after the text, except for OK and none.
TEST(CliPromptTest, QuestionsGetTheAnswerThatChangesNothing) {
    struct TCase {
        TMsgDlgButtons Buttons;
        int Answer;
        std::string Shown;  // behind the text
    };
    const TCase cases[] = {
        {{mbYes, mbNo}, mrNo, " [answered No]"},
        {{mbYes, mbNo, mbCancel}, mrCancel, " [answered Cancel]"},
        {{mbOK, mbCancel}, mrCancel, " [answered Cancel]"},
        {{mbYes, mbCancel}, mrCancel, " [answered Cancel]"},
        {{mbAbort, mbRetry, mbIgnore}, mrAbort, " [answered Abort]"},
        {{mbRetry, mbIgnore}, mrRetry, " [answered Retry]"},
        {{mbYes}, mrYes, " [answered Yes]"},
        {{mbOK}, mrOk, ""},
        {{mbOK, mbHelp}, mrOk, ""},
        {{}, mrNone, ""},
    };
    for (const auto& c : cases) {
        // The mask identifies the failing case in the gtest output.
        SCOPED_TRACE(c.Buttons.Mask());
        std::ostringstream err;
        TCliPrompt prompt(err, "velmora-cli: db x: ");
        // The message is written as one line: the inner newline becomes a space and the trailing
        // one is dropped.
        EXPECT_EQ(ShowMessageBox(prompt, "First line\nsecond line\n", mtConfirmation, c.Buttons), c.Answer);
        EXPECT_EQ(err.str(), "velmora-cli: db x: First line second line" + c.Shown + "\n");
        EXPECT_EQ(prompt.MessagesShown(), 1);
    }
}

// AskText gives nullopt until TextAnswer is set. File and folder dialogs are always cancelled and
// logged under their title, or as "a dialog" when there is none. None of them counts in
// MessagesShown.
TEST(CliPromptTest, TextPromptsTakeTheCommandLineAnswerAndDialogsAreCancelled) {
    std::ostringstream err;
    TCliPrompt prompt(err, "p: ");
    TTextRequest text;
    text.Title = "Please enter new name";
    EXPECT_EQ(prompt.AskText(text), std::nullopt);
    prompt.TextAnswer = "new.jpg";
    EXPECT_EQ(prompt.AskText(text), std::optional<std::string>("new.jpg"));
    TFileRequest file;
    file.Title = "Open";
    EXPECT_TRUE(prompt.AskOpenFiles(file).empty());
    EXPECT_EQ(prompt.AskSaveFile(file), std::nullopt);
    EXPECT_EQ(prompt.AskFolder(TFolderRequest{}), std::nullopt);
    EXPECT_EQ(err.str(),
              "p: Please enter new name [cancelled]\np: Open [cancelled]\np: Open [cancelled]\n"
              "p: a dialog [cancelled]\n");
    EXPECT_EQ(prompt.MessagesShown(), 0);
}

// Each key of the built-in texts must exist in the installed English file. With the argument "X"
// it must translate the same, so placeholders have to agree as well.
TEST(CliPromptTest, BuiltInTextsAgreeWithTheInstalledEnglishLanguageFile) {
    TBabelfish2000 builtIn("Velmora"), installed("Velmora");
    builtIn.LoadTranslations(kCliFallbackTexts);
    LoadLanguageFile(installed, (std::filesystem::path(VELMORA_DATA_DIR) / "velmora.language.english").string());
    ASSERT_FALSE(builtIn.Keys().empty());
    for (const std::string& key : builtIn.Keys()) {
        SCOPED_TRACE(key);
        // ASSERT rather than EXPECT stops at the first missing key, before Translate is called for
        // it.
        ASSERT_GE(installed.Find(key), 0);
        EXPECT_EQ(builtIn.Translate(key, {"X"}), installed.Translate(key, {"X"}));
    }
}

}  // namespace
}  // namespace velmora::test
