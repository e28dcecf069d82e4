// The main window over a database: what the first showing restores, the
// modes, the pages and the commands of the window itself.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QDialog>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "AlbumController.h"
#include "DatabaseController.h"
#include "MapController.h"
#include "AppSession.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "ScriptedPrompt.h"
#include "ShellFiles.h"
#include "ShellFixture.h"
#include "TDatabasePage.h"
#include "TFrmHelp.h"
#include "TFrmMain.h"
#include "TPhotoAlbumPage.h"
#include "TQSettingsStore.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

class MainWindow : public TMainWindowRun {
protected:
    // The qualified call runs TMainWindowHome's setup directly, so no SetUp that TMainWindowRun
    // itself might declare is run; TearDown below does the same.
    void SetUp() override {
        TMainWindowHome::SetUp();
    }
    void TearDown() override {
        TMainWindowHome::TearDown();
    }

    // A database of `photos` photos (the first one with a position) and one
    // map image, named in LastDB.
    void MakeLastDatabase(int photos) {
        // The name carries no extension: the file on disk is trip.kvlgds, the name the reopen menu
        // later shows, and LastDB holds this same base.
        const std::string base = home / "trip";
        TGeoDB db;
        db.SetDBName(base);
        TMemoryStream bytes;
        // Every entry gets the same 16 zero bytes as its content; the tests only look at counts,
        // tags and positions.
        bytes.Data.assign(16, 0);
        for (int i = 1; i <= photos; ++i) {
            TEntryFields fields;
            fields.Tag = 3;
            // Only photo 1 gets a position, so the position-format test must select row 1 to have
            // coordinates to show.
            if (i == 1) {
                fields.LowLat = 47.5f;
                fields.LowLong = 11.25f;
            }
            // Entries are added in order, photo1 to photoN and then the map. With 20 photos the
            // database holds 21 entries, which is the "20 [23]" count once the two time-zone
            // entries are added at start.
            db.AddBlobFromStream("photo" + std::to_string(i), bytes, fields, TBlobHeader{});
        }
        TEntryFields map;
        map.Tag = 2;
        db.AddBlobFromStream("map", bytes, map, TBlobHeader{});
        // Written before Start() reads the settings, so the window opens this database on its
        // first showing.
        store.Write("LastDB", base);
    }
};

// SelectedDoc 500 lies past the 20 photo rows. The window clamps it to the last row, 20, and
// writes 20 back to the store.
TEST_F(MainWindow, RestoresFilterAndClampsTheSelectedRow) {
    MakeLastDatabase(20);
    // The stored "-1" is not a combo index. The window maps it to combo index 3, the photo filter,
    // as checked below.
    store.Write("DataSelector", "-1");
    store.Write("SelectedDoc", "500");
    auto window = Start();
    EXPECT_EQ(window->findChild<QStackedWidget*>("Pages")->currentWidget()->objectName(), "PageControl");
    EXPECT_EQ(window->windowTitle(), "Velmora [trip]");
    TDatabasePage& page = window->Database().Page();
    EXPECT_EQ(page.FilterIndex(), 3) << "\"-1\" selects the photos";
    EXPECT_EQ(page.RowCount(), 20);
    EXPECT_EQ(page.SelectedEntry(), 20);
    // 21 entries and the time-zone map (calibration and image) imported at the start.
    EXPECT_EQ(window->findChild<QLabel*>("LblEntryCount")->text(), "20 [23]");
    EXPECT_EQ(store.Read("SelectedDoc"), "20") << "showing the row counts as selecting it";

    // Index 0 lifts the filter, so all 23 entries show, and the new choice is stored as "0", not
    // as "-1".
    window->findChild<QComboBox*>("CBoxSelect")->setCurrentIndex(0);
    EXPECT_EQ(page.RowCount(), 23);
    EXPECT_EQ(store.Read("DataSelector"), "0") << "the user's choice is stored";
    Quit(*window);
}

// The database open at start is on the reopen menu at once, and every open
// puts its database there without a restart.
TEST_F(MainWindow, ReopenMenuFollowsEveryOpen) {
    MakeLastDatabase(1);
    {
        // The scope destroys this TGeoDB before the window starts, leaving copy.kvlgds on disk for
        // MenReopenClick to open.
        TGeoDB other;
        other.SetDBName(home / "copy");
        other.SetRevision(2);
    }
    auto window = Start();
    auto* reopen = window->findChild<QMenu*>("MenReopen");
    ASSERT_NE(reopen, nullptr);
    const auto items = [&] {
        std::vector<std::string> texts;
        for (QAction* a : reopen->actions()) texts.push_back(a->text().toStdString());
        return texts;
    };
    // Right after start the menu lists only the database opened from LastDB, with its full file
    // name.
    EXPECT_EQ(items(), (std::vector<std::string>{home / "trip.kvlgds"}));
    window->Database().MenReopenClick(home / "copy.kvlgds");
    // Newest first: the database just opened goes above the one opened at start.
    EXPECT_EQ(items(), (std::vector<std::string>{home / "copy.kvlgds", home / "trip.kvlgds"}));
    Quit(*window);
}

TEST_F(MainWindow, CatalogueColumnsAndWindowSizeAreKeptAcrossRestarts) {
    MakeLastDatabase(1);
    {
        // The window starts at 900×700 and is resized to 1000×760. The next start must show
        // 1000×760, not the starting size.
        auto window = Start({900, 700});
        window->Album().Page().SetColumns(3);
        window->resize(1000, 760);
        // Delivers the pending resize before Quit, so the size kept for the next start is the new
        // one.
        QApplication::processEvents();
        Quit(*window);
    }
    auto window = Start();
    EXPECT_EQ(window->Album().Page().ColumnChoice(), 3);
    EXPECT_EQ(window->size(), QSize(1000, 760));
    Quit(*window);
}

TEST_F(MainWindow, MovedLastDatabaseGivesTheCoverPageSilently) {
    MakeLastDatabase(1);
    // LastDB still names trip, whose file is now missing. The window must fall back to the cover
    // page without a message box.
    fs::rename(home / "trip.kvlgds", home / "elsewhere.kvlgds");
    auto window = Start();
    EXPECT_EQ(window->findChild<QStackedWidget*>("Pages")->currentWidget()->objectName(), "PageCover");
    EXPECT_TRUE(prompt.MessageTexts().empty());
    EXPECT_EQ(window->windowTitle(), "Velmora");
    Quit(*window);
    // Find tells an empty value from a missing key: LastDB must still be present after Quit, but
    // empty.
    EXPECT_EQ(store.Find(kMainGroup, "LastDB"), std::optional<std::string>(""));
}

// Hovering a toolbar button tells what it does; a button is usable exactly
// when its command is.
TEST_F(MainWindow, ToolbarButtonsHaveTranslatedTipsAndFollowTheirCommands) {
    // No database is made here, so commands that need one, such as MenPhotoImpFiles, start
    // disabled.
    auto window = Start();
    auto* bar = window->findChild<QToolBar*>("ToolBarMain");
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) continue;
        // Each action that is not a separator must be shown as a QToolButton, or the checks below
        // have nothing to look at.
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << action->objectName().toStdString();
        ++buttons;
        EXPECT_FALSE(button->toolTip().isEmpty()) << action->objectName().toStdString();
        // A tip still starting with "BF_" is taken as an untranslated key.
        EXPECT_FALSE(button->toolTip().startsWith("BF_")) << button->toolTip().toStdString();
        EXPECT_EQ(button->isEnabled(), action->isEnabled()) << action->objectName().toStdString();
    }
    // More than three buttons must be found, so an empty toolbar cannot pass the loop.
    EXPECT_GT(buttons, 3);
    EXPECT_FALSE(window->findChild<QAction*>("MenPhotoImpFiles")->isEnabled()) << "no database open";
    Quit(*window);
}

// A modal dialog blocks every other window: help asked for from it must be
// its own child to be read and closed; later help belongs to the main window.
TEST_F(MainWindow, HelpFromAModalDialogIsItsChild) {
    auto window = Start();
    TFrmHelp* help = nullptr;
    {
        QDialog dialog(window.get());
        dialog.setModal(true);
        // With a zero delay the lambda runs only once dialog.exec() has started its event loop, so
        // help is asked for while the modal dialog is active.
        QTimer::singleShot(0, &dialog, [&] {
            window->ShowHelpTopic("_prog_options.htm");
            help = window->findChild<TFrmHelp*>();
            EXPECT_TRUE(help != nullptr && help->parentWidget() == &dialog && help->isVisible());
            // Rejecting ends exec(). The dialog is then destroyed at the end of the block, and the
            // help window goes with it as its child.
            dialog.reject();
        });
        dialog.exec();
        ASSERT_NE(help, nullptr);
    }
    // The dialog is gone, so findChild can only find a help window made by this second call,
    // parented to the main window.
    window->ShowHelpTopic("_prog_options.htm");
    help = window->findChild<TFrmHelp*>();
    ASSERT_NE(help, nullptr) << "the first went with its dialog; a new one is made";
    EXPECT_EQ(help->parentWidget(), window.get());
    Quit(*window);
}

TEST_F(MainWindow, PositionFormatCyclesAndStartsAtFormatOne) {
    MakeLastDatabase(2);
    store.Write("SelectedDoc", "2");
    auto window = Start();
    // Row 1 is photo1, the only entry with a position. Without it the label would have no
    // coordinates to format.
    window->Database().Page().SelectRow(1);
    auto* position = window->findChild<QLabel*>("LblPosition");
    const QString start = position->text();
    EXPECT_EQ(window->PositionFormat(), (TPositionFormat{1, 4}));
    // Each click moves to the next {format, decimals} pair: {1,4} then {2,2}, {0,5}, and back to
    // {1,4}.
    const TPositionFormat expected[] = {{2, 2}, {0, 5}, {1, 4}};
    QStringList shown{start};
    for (const TPositionFormat& f : expected) {
        window->SBSwitchFormatClick();
        EXPECT_EQ(window->PositionFormat(), f);
        shown << position->text();
    }
    EXPECT_EQ(shown.back(), start) << "three clicks come back to the start";
    // removeDuplicates returns how many items it removed. Four texts with the last equal to the
    // first give exactly 1 only if the three formats show three different texts.
    EXPECT_EQ(shown.removeDuplicates(), 1) << shown.join(" | ").toStdString();
    Quit(*window);
}

TEST_F(MainWindow, ModesAndTheNoDatabaseState) {
    // No database is made, so the window opens on the cover page, and every check here is made
    // without one.
    auto window = Start();
    EXPECT_EQ(window->findChild<QStackedWidget*>("Pages")->currentWidget()->objectName(), "PageCover");
    auto* options = window->findChild<QAction*>("MenOptions");
    auto* workDir = window->findChild<QAction*>("MenChangeWorkingDirectory");
    auto* databaseWindow = window->findChild<QAction*>("MenDatabaseWindow");
    auto* notBuilt = window->findChild<QAction*>("MenCreateWebPages");
    ASSERT_TRUE(options && workDir && databaseWindow && notBuilt);
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(workDir->isVisible());
    EXPECT_FALSE(notBuilt->isVisible()) << "commands that are not built stay hidden";
    // One trigger of MenSwitchMode shows the options and working-directory commands. The options
    // stay disabled because no database is open.
    window->findChild<QAction*>("MenSwitchMode")->trigger();
    EXPECT_TRUE(options->isVisible());
    EXPECT_FALSE(options->isEnabled()) << "the options need a database";
    EXPECT_TRUE(workDir->isVisible());
    EXPECT_TRUE(workDir->isEnabled());
    EXPECT_TRUE(databaseWindow->isVisible());
    EXPECT_FALSE(window->findChild<QMenu*>("MenView")->menuAction()->isEnabled())
        << "the View menu needs a database";
    EXPECT_FALSE(notBuilt->isVisible());
    Quit(*window);
}

TEST_F(MainWindow, BeginnerModeHidesTheDatabasePage) {
    MakeLastDatabase(1);
    // The window starts in the mode where the database page and the options are available.
    store.Write("ExpertMode", "TRUE");
    auto window = Start();
    auto* pages = window->findChild<QTabWidget*>("PageControl");
    const int database = pages->indexOf(&window->Database().Page());
    EXPECT_TRUE(pages->isTabVisible(database));
    EXPECT_TRUE(window->findChild<QAction*>("MenOptions")->isEnabled());
    window->findChild<QAction*>("MenSwitchMode")->trigger();
    EXPECT_FALSE(window->findChild<QAction*>("MenDatabaseWindow")->isVisible());
    // In the other mode the database tab is hidden only if it has company. As the only tab it
    // stays visible.
    EXPECT_EQ(pages->isTabVisible(database), pages->count() == 1) << "hidden unless it is the only page";
    // addTab gives the tab widget ownership of the new page. Two triggers go back and forth, so
    // the mode is re-applied with two tabs present.
    auto* other = new QWidget;
    pages->addTab(other, "other");
    window->findChild<QAction*>("MenSwitchMode")->trigger();
    window->findChild<QAction*>("MenSwitchMode")->trigger();
    EXPECT_FALSE(pages->isTabVisible(database));
    Quit(*window);
}

TEST_F(MainWindow, SupportFilesAndSettingsRestoredAtStart) {
    // Without the symbols file the window shows one message naming the file and uses its built-in
    // photo icon.
    fs::remove(home / "vlm_symbols.cfg");
    store.Write("GratColor", "000000FF");
    store.Write("GratDistDeg", "2");
    // The distance is degrees plus minutes: 2 + 30/60 = 2.5 degrees.
    store.Write("GratDistMin", "30.000");
    store.Write("GratDisplayMode", "3");
    // "$00FF00" is read as hexadecimal, giving 0x0000FF00.
    store.Write("PhotoColBG", "$00FF00");
    auto window = Start();
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find(home / "vlm_symbols.cfg"), std::string::npos)
        << prompt.MessageTexts()[0];
    EXPECT_FALSE(window->Maps().PhotoIcon().isNull()) << "the built-in photo icon";
    const TMapDisplaySettings& display = window->Maps().MapDisplay();
    EXPECT_EQ(display.GratColor, 0x000000FFu);
    EXPECT_DOUBLE_EQ(display.GratDistance(), 2.5);
    EXPECT_EQ(display.GratDisplayMode, 3);
    EXPECT_EQ(display.PhotoColBG, 0x0000FF00u);
    // HighlightLM1 was not written, so it keeps its default, yellow.
    EXPECT_EQ(display.HighlightLM1, kColourYellow);
    Quit(*window);
}

TEST_F(MainWindow, CaptionsComeFromTheActiveLanguage) {
    // Copying the German language file over velmora.itl makes it the active language, with code 2.
    WriteBytes(home / "velmora.itl", ReadBytes(home / "velmora.language.deutsch"));
    auto window = Start();
    EXPECT_EQ(window->Translator().LanguageCode(), 2);
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&Datenbank", "D&aten", "&Karten", "Dia&schau", "&Werkzeuge", "&Ansicht",
                                  "&Einstellungen", "&Hilfe"}));
    auto* notice = window->findChild<QLabel*>("LblNoDatabase");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith("Es ist keine Datenbank ge")) << notice->text().toStdString();
    // Answers yes to the question asked on close, whose translated text must contain "beenden".
    prompt.AnswerMessage(mrYes);
    EXPECT_TRUE(window->close());
    EXPECT_NE(prompt.MessageTexts().back().find("beenden"), std::string::npos) << "a translated message";
}

TEST_F(MainWindow, ShippedSymbolFileLoadsWithoutAMessage) {
    auto window = Start();
    // Unlike the test above, the symbols file from the home setup is present, so no message at all
    // is shown.
    EXPECT_TRUE(prompt.MessageTexts().empty());
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
