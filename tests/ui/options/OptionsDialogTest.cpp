// The options dialog shows the program options, edits the flag names in its
// own copy and writes everything back on OK only.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "LanguageFiles.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"
#include "TFrmOptions.h"

namespace velmora::test {
namespace {

// Fills the options with distinct values so each widget can be matched to its field; flag names
// read "flag 0", "flag 1" and so on.
TProgramOptions SampleOptions() {
    TProgramOptions options;
    options.DisplayPhotoHint = false;
    options.MarkThumbnails = 2;
    // 0.31 is not one of the listed percentages, yet the dialog shows it as 30 %, and Cancel must
    // leave it unchanged.
    options.MapCacheLimit = 0.31;
    options.PanAfterZoom = true;
    options.DefAuthor = "Anna";
    options.ImgEditor = "/usr/bin/gimp";
    options.ImgEdParams = "%1";
    options.BlueMarbleDir = "/data/bm/";
    options.WebMapAddress = "https://maps.example.net/";
    options.FlagDisplayMode = 2;
    for (int i = 0; i < kStateFlagCount; ++i) options.StateFlagNames[size_t(i)] = "flag " + std::to_string(i);
    // The user's text, not a caption to translate.
    options.StateFlagNames[7] = "BF_Off";
    return options;
}

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the data files into the temporary home and loads the German language file, so the
        // captions below are checked in German.
        home.FillFromData();
        LoadLanguageFile(bf, home / "velmora.language.deutsch");
    }
    template <class T>
    T* Child(QWidget& dialog, const char* name) {
        T* child = dialog.findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    std::vector<std::string> ShownNames(TFrmOptions& dialog) {
        // Reads column 1 of every row, which holds the names the dialog shows at that moment.
        std::vector<std::string> names;
        for (int row = 0; row < dialog.FlagTable()->rowCount(); ++row)
            names.push_back(dialog.FlagTable()->item(row, 1)->text().toStdString());
        return names;
    }
    // Answers the next rename dialog with `name` (OK) or cancels it.
    void AnswerRename(std::optional<std::string> name, std::string* title, std::string* state) {
        // The rename dialog runs modally, so the answer is scheduled with a zero timer to run
        // inside its event loop. title and state must stay alive until then.
        QTimer::singleShot(0, [=] {
            auto* edit = qobject_cast<TFrmEditStateFlag*>(QApplication::activeModalWidget());
            ASSERT_NE(edit, nullptr);
            *title = edit->windowTitle().toStdString();
            *state = edit->findChild<QLineEdit*>("State")->text().toStdString();
            // Without a name the dialog is rejected, so the flag name stays as it was.
            if (!name) return edit->reject();
            edit->IdentifierEdit()->setText(QString::fromStdString(*name));
            edit->accept();
        });
    }

    TTempHome home;
    TBabelfish2000 bf{"Velmora"};
    TScriptedPrompt prompt;
};

TEST_F(OptionsDialog, ShowsTheOptionsTranslated) {
    TProgramOptions options = SampleOptions();
    TFrmOptions dialog(bf, prompt, options);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Optionen");
    EXPECT_EQ(dialog.Pages()->count(), 4);
    EXPECT_EQ(dialog.Pages()->tabText(3), "Statusmarken");
    EXPECT_FALSE(Child<QCheckBox>(dialog, "PhotoHint")->isChecked());
    // The thumbnail marking list offers four entries, and the stored 2 selects the third.
    EXPECT_EQ(Child<QComboBox>(dialog, "MarkThumbnails")->count(), 4);
    EXPECT_EQ(Child<QComboBox>(dialog, "MarkThumbnails")->currentIndex(), 2);
    auto* cache = Child<QComboBox>(dialog, "MapCacheLimit");
    QStringList offered;
    for (int i = 0; i < cache->count(); ++i) offered << cache->itemText(i);
    // The last entry means off (Aus); the stored 0.31 shows as 30 %.
    EXPECT_EQ(offered, (QStringList{"66 %", "50 %", "30 %", "25 %", "Aus"}));
    EXPECT_EQ(cache->currentText(), "30 %");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "PanAfterZoom")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(dialog, "DefAuthor")->text(), "Anna");
    EXPECT_EQ(Child<QLineEdit>(dialog, "ImgEditor")->text(), "/usr/bin/gimp");
    EXPECT_EQ(Child<QLineEdit>(dialog, "ImgEdParams")->text(), "%1");
    EXPECT_EQ(Child<QLineEdit>(dialog, "BlueMarbleDir")->text(), "/data/bm/");
    EXPECT_EQ(Child<QLineEdit>(dialog, "WebMapAddress")->text(), "https://maps.example.net/");
    EXPECT_EQ(Child<QComboBox>(dialog, "FlagDisplayMode")->currentIndex(), 2);

    QTableWidget* table = dialog.FlagTable();
    ASSERT_EQ(table->rowCount(), 32);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Marke");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Name der Marke");
    // The first column shows the flag number with two digits.
    EXPECT_EQ(table->item(0, 0)->text(), "00");
    EXPECT_EQ(table->item(31, 0)->text(), "31");
    std::vector<std::string> expected(options.StateFlagNames.begin(), options.StateFlagNames.end());
    EXPECT_EQ(ShownNames(dialog), expected);
}

TEST_F(OptionsDialog, DoubleClickRenamesAFlagInTheDialogOnly) {
    TProgramOptions options = SampleOptions();
    TFrmOptions dialog(bf, prompt, options);
    dialog.show();
    dialog.Pages()->setCurrentIndex(3);
    // Mouse clicks only reach the table once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    std::string title, state;
    AnswerRename("Printed", &title, &state);
    QTableWidget* table = dialog.FlagTable();
    const QPoint cell = table->visualItemRect(table->item(5, 1)).center();
    // A single click first selects the cell, so the double click that follows lands on it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    // The German title arrives as UTF-8 bytes; the rename dialog also shows the flag number as 05.
    EXPECT_EQ(title, "Name der Statusmarke \xC3\xA4ndern");
    EXPECT_EQ(state, "05");
    EXPECT_EQ(table->item(5, 1)->text(), "Printed");
    // The rename changes only the dialog's copy; the options still hold "flag 5".
    EXPECT_EQ(options.StateFlagNames[5], "flag 5");

    AnswerRename(std::nullopt, &title, &state);
    // EditFlagName returns false when the rename is cancelled, and row 6 keeps its name.
    EXPECT_FALSE(dialog.EditFlagName(6));
    EXPECT_EQ(state, "06");
    EXPECT_EQ(table->item(6, 1)->text(), "flag 6");
}

TEST_F(OptionsDialog, ResetAndReloadTheNamesShown) {
    TProgramOptions options = SampleOptions();
    TFrmOptions dialog(bf, prompt, options);
    dialog.show();
    Child<QPushButton>(dialog, "ResetFlags")->click();
    // Reset shows undefined for all 32 names but leaves the options alone; Reload shows the
    // options' names again.
    EXPECT_EQ(ShownNames(dialog), std::vector<std::string>(32, "undefined"));
    EXPECT_EQ(options.StateFlagNames[0], "flag 0");
    Child<QPushButton>(dialog, "ReloadFlags")->click();
    std::vector<std::string> expected(options.StateFlagNames.begin(), options.StateFlagNames.end());
    EXPECT_EQ(ShownNames(dialog), expected);
}

TEST_F(OptionsDialog, OkWritesBackAndCancelDoesNot) {
    // The same edits run once ending in OK and once in Cancel. Only OK writes them back and calls
    // OnAccepted.
    for (const bool ok : {true, false}) {
        TProgramOptions options = SampleOptions();
        options.MarkThumbnails = 5;  // set elsewhere; the list doesn't offer it
        int accepted = 0;
        TFrmOptions dialog(bf, prompt, options, {.OnAccepted = [&] { ++accepted; }});
        dialog.show();
        Child<QCheckBox>(dialog, "PhotoHint")->setChecked(true);
        // Index 4 is the last entry, off, which stores a cache limit of 0.
        Child<QComboBox>(dialog, "MapCacheLimit")->setCurrentIndex(4);
        Child<QLineEdit>(dialog, "TxtEditor")->setText("/usr/bin/kate");
        // Only spaces count as empty, so OK stores the default web map address.
        Child<QLineEdit>(dialog, "WebMapAddress")->setText("  ");
        Child<QComboBox>(dialog, "FlagDisplayMode")->setCurrentIndex(1);
        Child<QPushButton>(dialog, "ResetFlags")->click();
        Child<QPushButton>(dialog, ok ? "OK" : "Cancel")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(accepted, ok ? 1 : 0);
        EXPECT_EQ(options.DisplayPhotoHint, ok);
        EXPECT_EQ(options.MapCacheLimit, ok ? 0.0 : 0.31);
        EXPECT_EQ(options.TxtEditor, ok ? "/usr/bin/kate" : "");
        EXPECT_EQ(options.WebMapAddress, ok ? kDefaultWebMapAddress : "https://maps.example.net/")
            << "an emptied address is the default again";
        EXPECT_EQ(options.FlagDisplayMode, ok ? 1 : 2);
        // Flag 7 held BF_Off; after Reset and OK it reads undefined, not translated.
        EXPECT_EQ(options.StateFlagNames[7], ok ? "undefined" : "BF_Off");
        // Fields left untouched keep their values, even 5, which the list cannot select.
        EXPECT_EQ(options.MarkThumbnails, 5);
        EXPECT_EQ(options.DefAuthor, "Anna");
    }
}

TEST_F(OptionsDialog, BrowseButtonsAndHelpGoThroughTheirSeams) {
    TProgramOptions options = SampleOptions();
    std::string topic;
    TFrmOptions dialog(bf, prompt, options, {.OnHelp = [&](const std::string& t) { topic = t; }});
    dialog.show();
    // Answers are used in click order: one file for the image editor, an empty list (cancel) for
    // the text editor, and a folder for Blue Marble.
    prompt.AnswerOpenFiles({"/opt/editor"}).AnswerOpenFiles({}).AnswerFolder("/srv/bluemarble/");
    Child<QPushButton>(dialog, "BrowseImgEditor")->click();
    Child<QPushButton>(dialog, "BrowseTxtEditor")->click();
    Child<QPushButton>(dialog, "BrowseBlueMarble")->click();
    // No answer left means each button asked exactly once.
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
    EXPECT_EQ(Child<QLineEdit>(dialog, "ImgEditor")->text(), "/opt/editor");
    EXPECT_EQ(Child<QLineEdit>(dialog, "TxtEditor")->text(), "") << "cancelled";
    EXPECT_EQ(Child<QLineEdit>(dialog, "BlueMarbleDir")->text(), "/srv/bluemarble/");
    ASSERT_EQ(prompt.Asked().size(), 3u);
    EXPECT_EQ(prompt.Asked()[0].File.Filter, "Programme|*");
    // The folder browser starts in the current Blue Marble folder.
    EXPECT_EQ(prompt.Asked()[2].Folder.StartDir, "/data/bm/");
    Child<QPushButton>(dialog, "Help")->click();
    // The help button passes the options page topic to the hook.
    EXPECT_EQ(topic, "_prog_options.htm");
    EXPECT_EQ(options.ImgEditor, "/usr/bin/gimp") << "nothing is written before OK";
}

}  // namespace
}  // namespace velmora::test
