// The help window shows the active language's page or says which is missing.
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <cstdlib>

#include "HelpTopics.h"
#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"
#include "TFrmHelp.h"
#include "TFrmMain.h"

namespace velmora::test {
namespace {

// One TFrmHelp serves both topics. Its window title and page change after ChooseLanguage switches
// the shared TBabelfish2000, so each ShowTopic call has to read the current language rather than
// the one the window was built with.
TEST(HelpWindow, ShowsThePageOfTheActiveLanguage) {
    TTempHome home;
    home.FillFromData();
    TBabelfish2000 bf("Velmora");
    TScriptedPrompt prompt;
    ChooseLanguage(bf, home.Dir(), home / "velmora.language.deutsch", prompt);
    TFrmHelp help(bf, home.Dir());
    EXPECT_TRUE(help.ShowTopic(kMainHelpTopic));
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.Browser()->documentTitle(), "Das Hauptfenster");
    EXPECT_EQ(help.windowTitle(), "Velmora-Hilfe");
    EXPECT_EQ(help.findChild<QPushButton*>("Close")->text(), QString::fromUtf8("&Schlie\xC3\x9F"
                                                                               "en"));

    ChooseLanguage(bf, home.Dir(), home / "velmora.language.english", prompt);
    EXPECT_TRUE(help.ShowTopic("_select_language.htm"));
    EXPECT_EQ(help.Browser()->documentTitle(), "Choosing a language");
    EXPECT_EQ(help.windowTitle(), "Velmora Help");
}

TEST(HelpWindow, MissingPageIsNamed) {
    TTempHome home;
    home.FillFromData();
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, home / "velmora.language.english");
    TFrmHelp help(bf, home.Dir());
    // ShowTopic returns false for a page that does not exist. It fills the browser with a message
    // that starts "The help page" and names both the topic and the file it looked for under
    // help/en.
    EXPECT_FALSE(help.ShowTopic("_no_such_window.htm"));
    const QString text = help.Browser()->toPlainText();
    EXPECT_TRUE(text.contains("_no_such_window.htm")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(home / "help/en/no_such_window.htm")))
        << text.toStdString();
    EXPECT_TRUE(text.startsWith("The help page")) << text.toStdString();
    // A topic that steps into the parent folder is refused as well.
    EXPECT_FALSE(help.ShowTopic("../velmora.itl"));
}

}  // namespace
}  // namespace velmora::test
