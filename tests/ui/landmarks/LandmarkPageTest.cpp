// The landmark page of the map: landmarks added, removed and moved with the
// mouse, highlighting with its status line and clipboard copy, landmark
// sets saved, loaded and shown from the database grid, the symbol dialog,
// visibility, delete all, and the commands that reach it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "AlpsMap.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "LandmarkController.h"
#include "ImportProcessor.h"
#include "LandmarkSets.h"
#include "MainMenu.h"
#include "MainWindowHome.h"
#include "MapController.h"
#include "ShellFiles.h"
#include "TDatabasePage.h"
#include "TFrmLMVisibility.h"
#include "TFrmSymbols.h"
#include "TMapPage.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the landmark page. Each window starts on a database named trip in the home folder;
// the database holds the Alps map and two landmark sets, and their entry ids are kept in alps, set
// and unplaced.
class LandmarkPage : public TMainWindowRun {
protected:
    // ExpertMode is written before any window starts, because only expert mode shows the landmark
    // page.
    void SetUp() override {
        TMainWindowHome::SetUp();
        store.Write("ExpertMode", "TRUE");
        TGeoDB db;
        // SetDBName opens the database file at home/trip, creating it if it is missing, so the
        // entries below can be stored in it.
        db.SetDBName(home / "trip");
        alps = StoreAlps(db, home.Dir());
        // A set of three points on the Alps map, one of symbol 4, and a
        // track whose first row has no position.
        TPosDataTable table = LandmarkSetTable({At(47.5, 11, 1, "hut"), At(47, 12, 4, "summit"), At(46.5, 12.5, 1, "lake")});
        set = SavePosDataEntry(db, "Three points", table, bf, 45000).Entry;
        TPosDataTable noPosition = LandmarkSetTable({At(0, 0, 1, "nowhere"), At(47, 11, 1, "there")});
        unplaced = SavePosDataEntry(db, "Unplaced", noPosition, bf, 45000).Entry;
        // The fixture's database is closed and LastDB points at trip, so the window opens the same
        // file itself when it is first shown.
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    // Every fixture landmark has altitude 100 and time stamp 45000.5, which the load test reads
    // back unchanged.
    static TLandMark At(double lat, double lon, uint8_t symbol, const char* name) {
        return MakeLandmark(lat, lon, 100, symbol, name, 45000.5, TSymbolRepository());
    }
    // The position goes to an image pixel through the map calibration, then to widget coordinates
    // through ImageToScreen. The expectation fails if the point is off the calibrated map.
    static TPixel ScreenOf(TFrmMain& window, double lat, double lon) {
        TGeoMap& map = window.Maps().Page().Map();
        int x = 0, y = 0;
        EXPECT_TRUE(map.Calibration().LatLongToPixel(lat, lon, x, y));
        return map.ImageToScreen({x, y});
    }
    // The Alps entry is queued in select before MenLoadMapClick, so the load command picks it
    // without a dialog. ZoomOneToOne fixes the scale, so later ScreenOf results match what the
    // clicks hit.
    std::unique_ptr<TFrmMain> StartOnAlps() {
        auto window = Start(QSize(1100, 760));
        select.Selections.push_back({alps});
        window->Maps().MenLoadMapClick();
        window->Maps().Page().ZoomOneToOne();
        QApplication::processEvents();
        return window;
    }
    static void Click(TGeoMap& map, TPixel at) {
        QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(at.X, at.Y));
    }

    // Translator passed to SavePosDataEntry when the fixture's sets are stored.
    TBabelfish2000 bf{"Velmora"};
    int alps = 0, set = 0, unplaced = 0;
};

// Covers the add, move and remove modes, in that order. Each mode is chosen by its button and then
// driven by clicks on the map widget.
TEST_F(LandmarkPage, MouseAddsRemovesAndMovesLandmarks) {
    auto window = StartOnAlps();
    TLandmarkController& lm = window->Landmarks();
    TGeoMap& map = window->Maps().Page().Map();
    QTabWidget& tabs = window->Maps().Page().SideTabs();
    ASSERT_TRUE(tabs.isTabVisible(tabs.indexOf(&lm.Page()))) << "expert mode shows the page";

    // While adding, the map's own mouse action is maNone, so clicks reach the landmark page
    // instead of panning.
    window->findChild<QPushButton*>("BtnAddLandmark")->click();
    EXPECT_EQ(map.MouseAction(), maNone);
    EXPECT_FALSE(tabs.isTabVisible(0)) << "the options page hides while adding";
    const TPixel a = ScreenOf(*window, 47.5, 11), b = ScreenOf(*window, 47, 12);
    Click(map, a);
    Click(map, b);
    // Added landmarks are numbered in order of creation: the first click gives Mouse_0001, the
    // second Mouse_0002.
    ASSERT_EQ(map.LandmarkCount(), 2);
    const TLandMark first = map.GetLandmark(1);
    EXPECT_EQ(first.Name, "Mouse_0001");
    EXPECT_EQ(map.GetLandmark(2).Name, "Mouse_0002");
    EXPECT_NEAR(first.Latitude, 47.5, 0.02);
    EXPECT_EQ(first.SymbolNr, 1);
    EXPECT_EQ(first.Element, lm.Symbols().GetSymbol(1).Element) << "the current symbol's look";
    EXPECT_GT(first.TimeStamp, 40000);

    // Move drags the nearest landmark; the map does not pan meanwhile.
    window->findChild<QPushButton*>("BtnMoveLandmark")->click();
    // The pan is kept so the drag below can be shown to move only the landmark.
    const TPixel pan{map.PanX(), map.PanY()};
    const TPixel to{b.X + 30, b.Y + 20};
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(b.X, b.Y));
    // The move carries LeftButton in its button state, so the map treats it as a drag between the
    // press at b and the release at to.
    QMouseEvent move(QEvent::MouseMove, QPointF(to.X, to.Y), map.mapToGlobal(QPointF(to.X, to.Y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(to.X, to.Y));
    EXPECT_EQ((TPixel{map.PanX(), map.PanY()}), pan);
    // The dragged landmark ends exactly under the release point, 30 pixels right of and 20 pixels
    // below b.
    EXPECT_EQ(ScreenOf(*window, map.GetLandmark(2).Latitude, map.GetLandmark(2).Longitude), to);

    // Remove takes the nearest; when none is left the button pops up.
    window->findChild<QPushButton*>("BtnRemoveLandmark")->click();
    // The first click at a removes Mouse_0001, which lies there. The second click at a still
    // removes Mouse_0002, because removal takes the nearest landmark however far it is.
    Click(map, a);
    EXPECT_EQ(map.LandmarkCount(), 1);
    EXPECT_EQ(map.GetLandmark(1).Name, "Mouse_0002");
    Click(map, a);
    EXPECT_EQ(map.LandmarkCount(), 0);
    // Once the map has no landmarks left, the command resets to lmNone, the map returns to panning
    // and the options tab reappears.
    EXPECT_EQ(lm.Page().MouseCommand(), lmNone);
    EXPECT_EQ(map.MouseAction(), maPan);
    EXPECT_TRUE(tabs.isTabVisible(0));
    Quit(*window);
}

// Loads a set through the menu, saves it under a new name, shows sets from the database grid, and
// ends with Delete All.
TEST_F(LandmarkPage, SetsSaveLoadAndShowFromTheGrid) {
    auto window = StartOnAlps();
    TLandmarkController& lm = window->Landmarks();
    TGeoMap& map = window->Maps().Page().Map();

    // Loading: every row becomes a landmark with its symbol's look.
    select.Selections.push_back({set});
    // The load command takes the entry queued in select. The set name then shows in both the
    // controller and the page.
    window->Menu().Action("SBLoadLandmarks")->trigger();
    ASSERT_EQ(map.LandmarkCount(), 3);
    EXPECT_EQ(lm.SetName(), "Three points");
    EXPECT_EQ(lm.Page().SetName(), "Three points");
    const TLandMark summit = map.GetLandmark(2);
    EXPECT_EQ(summit.Name, "summit");
    EXPECT_EQ(summit.SymbolNr, 4);
    EXPECT_EQ(summit.Element, seTriangle) << "symbol 4 of the shipped repository";
    EXPECT_DOUBLE_EQ(summit.Altitude, 100);
    EXPECT_NEAR(summit.TimeStamp, 45000.5, 1e-6);

    // Saving under a new name stores the seven columns.
    prompt.AnswerText("Copy of three");
    lm.SaveLandmarksClick();
    ASSERT_FALSE(prompt.Asked().empty());
    EXPECT_EQ(prompt.Asked().back().Text.Initial, "Three points");
    TGeoDB& db = window->GeoDB1();
    const int saved = FindDocument(db, "Copy of three", btPositionData);
    ASSERT_GT(saved, 0);
    const auto table = LoadPosDataEntry(db, saved);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ColCount(), 7);
    // Cell takes column and row. Column 1 holds the five-digit index, column 3 the latitude with
    // six decimals and column 7 the symbol number. Row 2 is the summit: 47.000000 and 4.
    EXPECT_EQ(table->Cell(1, 3), "00003");
    EXPECT_EQ(table->Cell(3, 2), "47.000000");
    EXPECT_EQ(table->Cell(7, 2), "4");
    EXPECT_EQ(db.GetEntry(saved).Tag, btPositionData);
    // LowLat of the saved entry is the smallest latitude of the three points, 46.5 out of 47.5, 47
    // and 46.5.
    EXPECT_FLOAT_EQ(db.GetEntry(saved).LowLat, 46.5f);
    EXPECT_EQ(lm.SetName(), "Copy of three");

    // Display Data on Map: the first row has no position.
    window->Database().SelectEntry(unplaced, true);
    window->findChild<QAction*>("PopmenDisplayOnMap1")->trigger();
    // The unplaced set is refused because its first row lacks a position, and the three landmarks
    // already loaded stay on the map.
    EXPECT_EQ(prompt.MessageTexts().back(), "This photo has no position.");
    EXPECT_EQ(map.LandmarkCount(), 3) << "nothing replaced";
    window->Database().SelectEntry(set, true);
    window->findChild<QAction*>("PopmenDisplayOnMap1")->trigger();
    EXPECT_EQ(map.LandmarkCount(), 3);
    // Showing a set from the grid highlights its first row, the hut at 47.5.
    EXPECT_DOUBLE_EQ(window->Maps().Page().HighlightLat(), 47.5);

    // Delete All asks first.
    prompt.AnswerMessage(mrNo);
    window->findChild<QPushButton*>("BtnLMDeleteAll")->click();
    EXPECT_EQ(map.LandmarkCount(), 3);
    prompt.AnswerMessage(mrYes);
    window->findChild<QPushButton*>("BtnLMDeleteAll")->click();
    EXPECT_EQ(map.LandmarkCount(), 0);
    EXPECT_EQ(lm.Page().SetName(), "-");
    Quit(*window);
}

// Checks highlighting by cursor position, the status line, clipboard copy, and the colour
// settings.
TEST_F(LandmarkPage, HighlightingFollowsTheCursorAndCopiesItsPosition) {
    auto window = StartOnAlps();
    TLandmarkController& lm = window->Landmarks();
    TGeoMap& map = window->Maps().Page().Map();
    lm.LoadLandmarkSet(set);
    window->findChild<QCheckBox*>("CBoxHighlightLandmarks")->setChecked(true);
    // The point lies slightly off the summit at 47, 12, so it is the nearest landmark and has
    // index 2.
    const TPixel near = ScreenOf(*window, 47.02, 12.03);
    QTest::mouseMove(&map, QPoint(near.X, near.Y));
    // A plain move with no buttons is sent straight to the map, so the highlight check has a
    // button-free move event to follow.
    QMouseEvent move(QEvent::MouseMove, QPointF(near.X, near.Y), map.mapToGlobal(QPointF(near.X, near.Y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
    ASSERT_EQ(map.HighlightedLandmark(), 2);
    // Status format: the index as five digits, latitude and longitude text each with its last two
    // characters cut, and the height with one decimal.
    EXPECT_EQ(lm.HighlightStatus().toStdString(),
              "LMix = 00002    Lat=" + LatToText(1, 4, 47).substr(0, LatToText(1, 4, 47).size() - 2) +
                  "    Long=" + LongToText(1, 4, 12).substr(0, LongToText(1, 4, 12).size() - 2) + "    Hgt=100.0");
    EXPECT_EQ(window->findChild<QLabel*>("LblLMName")->text(), "summit");
    auto* copy = window->findChild<QAction*>("PopMenCopyPosDataToClipbd");
    ASSERT_TRUE(copy->isEnabled());
    copy->trigger();
    // The clipboard text gives the stored position with six decimals, not the cursor position.
    EXPECT_EQ(QApplication::clipboard()->text(), "lat=47.000000;long=12.000000;height=100.000000");

    // Off: nothing highlighted, the copy command has nothing to copy.
    window->findChild<QCheckBox*>("CBoxHighlightLandmarks")->setChecked(false);
    EXPECT_EQ(map.HighlightedLandmark(), 0);
    EXPECT_FALSE(copy->isEnabled());
    // Even when called directly, the copy leaves the clipboard empty while nothing is highlighted.
    lm.CopyHighlightedPosition();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // The highlight colours are kept in the settings.
    lm.SetHighlightColours(QColor(255, 0, 0), QColor(0, 0, 255));
    EXPECT_EQ(store.Read("HighlightLM1"), "000000FF");
    EXPECT_EQ(store.Read("HighlightLM2"), "00FF0000");
    Quit(*window);
}

// RunSymbolDialog replaces the modal run of the dialog. It edits the dialog in code, and its
// return value counts as OK (true) or Cancel (false).
TEST_F(LandmarkPage, SymbolDialogSavesOnOkAndRestoresOnCancel) {
    auto window = StartOnAlps();
    TLandmarkController& lm = window->Landmarks();
    TGeoMap& map = window->Maps().Page().Map();
    lm.LoadLandmarkSet(set);
    const TLMSymbol before = lm.Symbols().GetSymbol(4);

    lm.RunSymbolDialog = [](TFrmSymbols& dialog) {
        dialog.Grid().Select(4);
        dialog.findChild<QComboBox*>("CBoxShape")->setCurrentIndex(seSpade);
        dialog.SetFillColour(QColor(0, 255, 0));
        return false;
    };
    lm.MenSymbolsClick(true);
    // After Cancel, symbol 4 and the current symbol keep their values, even though the dialog
    // selected and edited symbol 4.
    EXPECT_EQ(lm.Symbols().GetSymbol(4), before) << "cancelled";
    EXPECT_EQ(lm.CurrentSymbol(), 1);

    // The OK run copies the edited symbol 4 onto symbol 5. The symbol last selected in the grid
    // becomes the current symbol.
    lm.RunSymbolDialog = [](TFrmSymbols& dialog) {
        EXPECT_EQ(dialog.Grid().Selected(), 1) << "opens on the current symbol";
        dialog.Grid().Select(4);
        dialog.findChild<QComboBox*>("CBoxShape")->setCurrentIndex(seSpade);
        dialog.CopySymbol();
        dialog.Grid().Select(5);
        dialog.PasteSymbol();
        return true;
    };
    lm.MenSymbolsClick(true);
    EXPECT_EQ(lm.CurrentSymbol(), 5);
    EXPECT_EQ(lm.Symbols().GetSymbol(4).Element, seSpade);
    EXPECT_EQ(lm.Symbols().GetSymbol(5), lm.Symbols().GetSymbol(4));
    // Landmarks that use symbol 4 are restyled, and the repository is written to vlm_symbols.cfg
    // in the home folder.
    EXPECT_EQ(map.GetLandmark(2).Element, seSpade) << "landmarks of symbol 4 take the new look";
    TSymbolRepository stored;
    ASSERT_TRUE(stored.LoadSymbols(home / "vlm_symbols.cfg", "trevanto"));
    EXPECT_EQ(stored.GetSymbol(4).Element, seSpade);
    Quit(*window);
}

TEST_F(LandmarkPage, VisibilityListsTheClassesOnTheMap) {
    auto window = StartOnAlps();
    TLandmarkController& lm = window->Landmarks();
    TGeoMap& map = window->Maps().Page().Map();
    // With an empty map no dialog opens; a message is shown instead.
    lm.VisibilityClick();
    EXPECT_EQ(prompt.MessageTexts().back(), "There are no landmarks on the map.");
    lm.LoadLandmarkSet(set);
    std::vector<std::pair<int, bool>> listed;
    // The hook records the classes the dialog lists and unchecks the second list item, class 4.
    lm.RunVisibilityDialog = [&](TFrmLMVisibility& dialog) {
        listed = dialog.Classes();
        dialog.List()->item(1)->setCheckState(Qt::Unchecked);
        return true;
    };
    lm.VisibilityClick();
    // Each listed pair is a symbol class found on the map with its visibility. The set uses
    // classes 1 and 4.
    EXPECT_EQ(listed, (std::vector<std::pair<int, bool>>{{1, true}, {4, true}}));
    EXPECT_FALSE(map.ClassVisible(4));
    EXPECT_TRUE(map.ClassVisible(1));
    Quit(*window);
}

TEST_F(LandmarkPage, CommandsAreReachable) {
    // Start without the Alps map: these commands must be reachable even with nothing loaded.
    auto window = Start();
    for (const char* name : {"MenSymbols", "SBLoadLandmarks", "MenLandmarksFromOtherDB"})
        EXPECT_TRUE(window->Menu().Action(name)->isVisible()) << name;
    for (const char* name : {"PopmenLoadMap1", "PopmenDisplayOnMap1", "MenEditPosData1"})
        EXPECT_TRUE(window->findChild<QAction*>(name) && window->findChild<QAction*>(name)->isVisible()) << name;
    EXPECT_TRUE(window->findChild<QToolButton*>("SBLoadAnotherMap"));
    // Beginner mode hides the page.
    store.Write("ExpertMode", "FALSE");
    window->Session().Options().ExpertMode = false;
    window->ApplyUserMode();
    QTabWidget& tabs = window->Maps().Page().SideTabs();
    EXPECT_FALSE(tabs.isTabVisible(tabs.indexOf(&window->Landmarks().Page())));
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
