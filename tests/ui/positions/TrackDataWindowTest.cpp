// The window that positions photos from track data: the choosers, the
// lists, pairing under time shift and tolerance, writing the positions,
// selection by row, keyboard and map marker, and the lists kept between
// openings from the main window.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>

#include "DatabaseController.h"
#include "GeotagController.h"
#include "AppSession.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "ShellFixture.h"
#include "TBabelfish2000.h"
#include "TFrmExtractTrackData.h"
#include "TFrmPhotoPopup.h"
#include "TPhotoPane.h"
#include "TFrmMain.h"
#include "TGeoMap.h"
#include "TQSettingsStore.h"
#include "TrackDataFixture.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Matches text with '&' removed, so mnemonic markers don't matter; when nothing matches it records
// a test failure and returns nullptr.
QPushButton* Button(QWidget& window, const QString& text) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text().remove('&') == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Reads every row's text in one column; each cell in that column must have an item.
std::vector<std::string> Column(QTableWidget* grid, int col) {
    std::vector<std::string> texts;
    for (int r = 0; r < grid->rowCount(); ++r) texts.push_back(grid->item(r, col)->text().toStdString());
    return texts;
}

// Index of the "GPS Ref." column, whose header is checked in ChoosersFillThePhotoAndTrackLists.
constexpr int kGpsRef = 3;

class TrackDataWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // English texts are loaded so titles such as "Please select photos" and the button names
        // can be compared literally.
        bf.LoadTranslations(ReadBytes(SourceDir() + "data/velmora.language.english"));
        fs::create_directories(home / "work");
        db.SetDBName(home / "trip");
    }
    // Clearing the name detaches the test database before the temporary home goes away.
    void TearDown() override { db.SetDBName(""); }

    // Photos 30, 100, 150 and 1000 s into the walk (points every 60 s).
    TFrmExtractTrackData& Open(bool withMap = true) {
        // With walk points at 0, 60, ..., 300 s, the photo at 1000 s has no point near it.
        data.Build(db, bf, home.Dir(), {30, 100, 150, 1000}, withMap);
        window = std::make_unique<TFrmExtractTrackData>(db, bf, prompt, select, home / "work/");
        return *window;
    }
    void LoadAll(TFrmExtractTrackData& w) {
        // Each chooser answer must be queued before its click, because the scripted chooser
        // replies from Selections.
        select.Selections.push_back(data.Photos);
        w.LoadPhotosClick();
        select.Selections.push_back({data.Track});
        w.LoadTrackDataClick();
    }
    // The shift set with the "-" and "+" buttons, then Recalculate.
    std::vector<std::string> Recalculate(TFrmExtractTrackData& w, int shift, int tolerance) {
        // The spin box is reset first, then clicked in 10-second steps: +60 takes six "+" clicks
        // and -30 takes three "-" clicks.
        w.TimeShift()->setValue(0);
        for (int s = 0; s != shift; s += shift > 0 ? 10 : -10) Button(w, shift > 0 ? "+" : "-")->click();
        w.Tolerance()->setValue(tolerance);
        Button(w, "Recalculate")->click();
        return Column(w.PhotoList(), kGpsRef);
    }

    TTempHome home;
    TBabelfish2000 bf{"velmora"};
    TGeoDB db;
    TTrackDataFixture data;
    TScriptedPrompt prompt;
    TScriptedSelect select;
    std::unique_ptr<TFrmExtractTrackData> window;
};

TEST_F(TrackDataWindow, ChoosersFillThePhotoAndTrackLists) {
    TFrmExtractTrackData& w = Open();
    // The chooser's order, not the database's.
    select.Selections.push_back({data.Photos[2], data.Photos[0]});
    w.LoadPhotosClick();
    ASSERT_EQ(select.Chooser.size(), 1u);
    EXPECT_EQ(select.Chooser[0].TypeMask, KindBit(btPhoto));
    EXPECT_FALSE(select.Chooser[0].KindChoice);
    EXPECT_TRUE(select.Chooser[0].Multiple);
    EXPECT_EQ(select.Chooser[0].Title, "Please select photos");
    QTableWidget* photos = w.PhotoList();
    EXPECT_TRUE(photos->isColumnHidden(0));
    EXPECT_EQ(photos->horizontalHeaderItem(3)->text(), "GPS Ref.");
    EXPECT_EQ(Column(photos, 1), (std::vector<std::string>{"IMG_0003.jpg", "IMG_0001.jpg"}));
    // IMG_0003 was taken at 150 s, so 12:02:30; the hidden column 0 holds the OLE date to six
    // decimals.
    EXPECT_EQ(Column(photos, 2), (std::vector<std::string>{"2024-06-01 12:02:30", "2024-06-01 12:00:30"}));
    EXPECT_EQ(photos->item(1, 0)->text(),
              QString::number(TTrackDataFixture::WalkStart() + 30.0 / 86400, 'f', 6));

    select.Selections.push_back({data.Track});
    w.LoadTrackDataClick();
    EXPECT_EQ(select.Chooser[1].TypeMask, KindBit(btPositionData));
    EXPECT_FALSE(select.Chooser[1].Multiple);
    QTableWidget* track = w.TrackList();
    ASSERT_EQ(track->rowCount(), TTrackDataFixture::kWalkPoints);
    EXPECT_EQ(track->item(1, 0)->text(),
              QString::number(TTrackDataFixture::WalkStart() + 60.0 / 86400, 'f', 6));
    // Row 1 is walk point 2, whose latitude is 48.0 + 0.0025.
    EXPECT_EQ(track->item(1, 2)->text(), "48.002500");

    // A cancelled chooser keeps the lists.
    select.Selections.push_back({});
    w.LoadPhotosClick();
    EXPECT_EQ(photos->rowCount(), 2);
}

TEST_F(TrackDataWindow, RecalculateUsesShiftAndTolerance) {
    TFrmExtractTrackData& w = Open(false);
    LoadAll(w);
    const struct {
        const char* What;
        int Shift, Tolerance;
        std::vector<std::string> Refs;
    } cases[] = {
        {"no shift: the point before each photo", 0, 120, {"1", "2", "3", ""}},
        {"+60 s moves every photo a point on", 60, 120, {"2", "3", "4", ""}},
        {"-30 s: a photo on a point pairs it as the point after", -30, 120, {"", "2", "2", ""}},
        {"45 s admits 30 s and 40 s gaps", 0, 45, {"1", "2", "3", ""}},
        {"25 s admits none", 0, 25, {"", "", "", ""}},
        {"below the least tolerance counts as 15 s", 0, 1, {"", "", "", ""}},
    };
    // All cases run one after another on the same window; each Recalculate resets the shift first.
    for (const auto& c : cases) EXPECT_EQ(Recalculate(w, c.Shift, c.Tolerance), c.Refs) << c.What;
    // A tolerance of 1 was raised to the least value, 15.
    EXPECT_EQ(w.Tolerance()->value(), 15);
}

// The camera's zone and sync points move the photos as a shift does; a
// text that does not read is reported and the pairing stays.
TEST_F(TrackDataWindow, CameraZoneAndSyncPointsMoveThePhotos) {
    TFrmExtractTrackData& w = Open(false);
    LoadAll(w);
    // A zone of -00:01 adds 60 s, so the result matches the +60 shift case.
    w.CameraZone()->setText("-00:01");  // a minute behind UTC: 60 s later in UTC
    EXPECT_EQ(Recalculate(w, 0, 120), (std::vector<std::string>{"2", "3", "4", ""}));
    w.CameraZone()->clear();
    // The camera showed 12:00:00 when the receiver showed 12:01:00 UTC.
    w.ClockSyncs()->setText("2024-06-01 12:00:00@2024-06-01 12:01:00");
    EXPECT_EQ(Recalculate(w, 0, 120), (std::vector<std::string>{"2", "3", "4", ""}));
    w.ClockSyncs()->setText("noon@one");
    // The expected refs equal the sync case just before, showing the unreadable text left that
    // pairing in place.
    EXPECT_EQ(Recalculate(w, 0, 120), (std::vector<std::string>{"2", "3", "4", ""}));
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_CAMERA_CLOCK_UNREADABLE", {"noon@one"}));
}

TEST_F(TrackDataWindow, AssignWritesInterpolatedPositionsAndRefreshes) {
    TFrmExtractTrackData& w = Open(false);
    LoadAll(w);
    int refreshed = 0;
    // Counts calls, so each successful assignment can be checked to fire the refresh once.
    w.OnPositionsAssigned = [&] { ++refreshed; };
    Recalculate(w, 0, 120);
    for (int round = 1; round <= 2; ++round) {
        // The second round would replace what the first wrote: it asks.
        if (round == 2) prompt.AnswerMessage(mrYes);
        EXPECT_EQ(w.AssignPositionsClick(), 3);
        // The second number is 0 in the first round and 3 in the second.
        EXPECT_EQ(prompt.MessageTexts().back(),
                  bf.Translate("MSG_POSITIONS_ASSIGNED", {"3", round == 1 ? "0" : "3"}));
        // IMG_0002 at 100 s: two thirds from point 2 to point 3.
        const TGeoDBEntry e = db.GetEntry(data.Photos[1]);
        // IMG_0002 at 100 s is 40 s past point 2 (60 s) in a 60-s step, so it sits 2/3 of the way:
        // 48.0025 + 0.0025 * 2 / 3 ≈ 48.004167.
        EXPECT_NEAR(e.LowLat, 48.0025 + 0.0025 * 2 / 3, 1e-5);
        EXPECT_NEAR(e.LowLong, 11.004 + 0.004 * 2 / 3, 1e-5);
        EXPECT_NEAR(e.Altitude, 505 + 5.0 * 2 / 3, 1e-3);
        EXPECT_EQ(e.HighLat, 0.0f);
        EXPECT_EQ(e.DateTime, TTrackDataFixture::WalkStart() + 100.0 / 86400);
        EXPECT_EQ(refreshed, round);
    }
    // The replace question is the message just before the round-2 result.
    EXPECT_EQ(prompt.MessageTexts()[prompt.MessageTexts().size() - 2],
              bf.Translate("MSG_ASSIGN_REPLACES_POSITIONS", {"3", "3"}));
    // A shift changed after pairing takes effect with the next Recalculate.
    w.TimeShift()->setValue(600);
    prompt.AnswerMessage(mrYes);
    EXPECT_EQ(w.AssignPositionsClick(), 3);
    EXPECT_NEAR(db.GetEntry(data.Photos[1]).LowLat, 48.0025 + 0.0025 * 2 / 3, 1e-5);
    // The photo at 1000 s was never paired and keeps zero coordinates.
    const TGeoDBEntry unpaired = db.GetEntry(data.Photos[3]);
    EXPECT_EQ(unpaired.LowLat, 0.0f);
    EXPECT_EQ(unpaired.LowLong, 0.0f);
}

TEST_F(TrackDataWindow, NoToReplacingPositionsWritesNothing) {
    TFrmExtractTrackData& w = Open(false);
    LoadAll(w);
    TGeoDBEntry placed = db.GetEntry(data.Photos[0]);
    // Giving one photo a position makes the question report 3 pairs with 1 to replace.
    placed.LowLat = 10;
    placed.LowLong = 20;
    db.UpdateEntryRecord(data.Photos[0], placed);
    Recalculate(w, 0, 120);
    prompt.AnswerMessage(mrNo);
    EXPECT_EQ(w.AssignPositionsClick(), 0);
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_ASSIGN_REPLACES_POSITIONS", {"3", "1"}));
    EXPECT_EQ(db.GetEntry(data.Photos[0]).LowLat, 10.0f);
    // Answering no writes none of the three, not even the photos that had no position.
    EXPECT_EQ(db.GetEntry(data.Photos[1]).LowLat, 0.0f) << "nothing half-written";

    // A tolerance of 25 pairs nothing, so assigning reports that there is nothing to write.
    Recalculate(w, 0, 25);
    EXPECT_EQ(w.AssignPositionsClick(), 0);
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_NO_POSITIONS_TO_ASSIGN"));
}

TEST_F(TrackDataWindow, MissingPhotosAndMapsAreReported) {
    // The database is left empty here: no Build, so neither photos nor maps exist.
    window = std::make_unique<TFrmExtractTrackData>(db, bf, prompt, select, home / "work/");
    window->LoadPhotosClick();
    window->LoadMapClick();
    EXPECT_TRUE(select.Chooser.empty()) << "no chooser without candidates";
    EXPECT_EQ(prompt.MessageTexts(), (std::vector<std::string>{bf.Translate("MSG_NOSUCHDATA_AVAILABLE"),
                                                               bf.Translate("MSG_NOMAPS_AVAILABLE")}));
}

TEST_F(TrackDataWindow, RowKeyboardAndMarkerSelectPhotoAndTrackPoint) {
    TFrmExtractTrackData& w = Open();
    LoadAll(w);
    select.Selections.push_back({data.MapCal});
    w.LoadMapClick();
    EXPECT_EQ(select.Chooser.back().Title, bf.Translate("MSG_SELECT_MAP"));
    ASSERT_EQ(select.Chooser.back().Entries, std::vector<int>{data.MapCal});
    // Loading the map leaves an image file in the work folder.
    EXPECT_TRUE(fs::exists(home / "work/$auxmap.jpg"));
    w.show();
    QApplication::processEvents();
    Recalculate(w, 0, 120);
    QTableWidget* photos = w.PhotoList();
    QTableWidget* track = w.TrackList();

    // Mouse on a row: thumbnail and the row named by GPS Ref.
    const QRect cell = photos->visualItemRect(photos->item(1, 1));
    QTest::mouseClick(photos->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(photos->currentRow(), 1);
    ASSERT_NE(w.Thumbnail()->pixmap().isNull(), true);
    EXPECT_LE(w.Thumbnail()->pixmap().width(), 120);
    EXPECT_EQ(track->selectionModel()->selectedRows().value(0).row(), 1);

    // Keyboard: the next row, then an unpaired one clears the track point.
    photos->setFocus();
    QTest::keyClick(photos, Qt::Key_Down);
    EXPECT_EQ(photos->currentRow(), 2);
    EXPECT_EQ(track->selectionModel()->selectedRows().value(0).row(), 2);
    // Row 3 is the photo at 1000 s, which has no track point, so the track selection is cleared.
    QTest::keyClick(photos, Qt::Key_Down);
    EXPECT_TRUE(track->selectionModel()->selectedRows().isEmpty());

    // Enter shows the photo larger and leaves the window open.
    QTest::keyClick(photos, Qt::Key_Up);
    // Enter opens the popup at the photo's full 320-pixel width, not the thumbnail's.
    QTest::keyClick(photos, Qt::Key_Return);
    auto* preview = w.findChild<TFrmPhotoPopup*>("FrmPhotoPopup");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->Pane().PhotoSize().width(), 320);
    EXPECT_TRUE(w.isVisible());
    preview->close();
    const QRect first = photos->visualItemRect(photos->item(0, 1));
    QTest::mouseClick(photos->viewport(), Qt::LeftButton, {}, first.center());
    // A single click then a double click on row 0 reopens the popup for IMG_0001.jpg.
    QTest::mouseDClick(photos->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->windowTitle().endsWith("IMG_0001.jpg")) << preview->windowTitle().toStdString();
    preview->close();

    // A click on the first photo's marker selects it and its track point;
    // a click away from every marker changes nothing.
    QPointF at;
    // MarkerPosition fills `at` and returns false for a photo with no pairing.
    ASSERT_TRUE(w.MarkerPosition(0, at));
    EXPECT_FALSE(w.MarkerPosition(3, at)) << "an unpaired photo has no marker";
    ASSERT_TRUE(w.MarkerPosition(0, at));
    ASSERT_TRUE(w.Map()->rect().contains(at.toPoint()));
    QTest::mouseClick(w.Map(), Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(photos->currentRow(), 0);
    EXPECT_EQ(track->selectionModel()->selectedRows().value(0).row(), 0);
    // The map's top-left corner is at latitude 48.018, longitude 10.992, away from every walk
    // point, so no marker is hit there.
    EXPECT_EQ(w.MarkerAt(QPoint(2, 2)), -1);
}

// The main window keeps the window with its lists until another database opens.
class TrackDataFromMainWindow : public TMainWindowHome {
protected:
    void SetUp() override {
        TMainWindowHome::SetUp();
        // The fixture is built with its own translator and database, then the name is cleared and
        // the file recorded as LastDB, so the main window opens it at start.
        TBabelfish2000 bf("velmora");
        bf.LoadTranslations(ReadBytes(home / "velmora.language.english"));
        TGeoDB db;
        db.SetDBName(home / "tour");
        data.Build(db, bf, home.Dir(), {30, 100}, false);
        db.SetDBName("");
        store.Write("LastDB", home / "tour");
    }
    void TearDown() override {
        if (main) {
            // Closing the main window asks a question, answered yes here.
            prompt.AnswerMessage(mrYes);
            EXPECT_TRUE(main->close());
            main.reset();
        }
        TMainWindowHome::TearDown();
    }
    // Opens the window from the main window; `act` runs while it is shown.
    void OpenWindow(const std::function<void(TFrmExtractTrackData&)>& act, bool fromMenu = false) {
        bool seen = false;
        // A zero-delay timer runs once the window's modal loop has started; it finds the window as
        // the active modal widget, runs `act`, then accepts. `seen` confirms that this happened.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TFrmExtractTrackData*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            seen = true;
            act(*w);
            w->accept();
        });
        if (fromMenu) {
            // The menu path also checks that the command is shown and enabled.
            QAction* command = main->findChild<QAction*>("MenAssignPosFromTrackData");
            ASSERT_NE(command, nullptr);
            EXPECT_TRUE(command->isVisible());
            EXPECT_TRUE(command->isEnabled());
            command->trigger();
        } else {
            main->Geotag().AssignPosFromTrackDataClick();
        }
        EXPECT_TRUE(seen);
    }

    TScriptedPrompt prompt;
    TScriptedSelect select;
    TTrackDataFixture data;
    std::unique_ptr<TFrmMain> main;
};

TEST_F(TrackDataFromMainWindow, ListsStayBetweenOpeningsUntilAnotherDatabaseOpens) {
    main = std::make_unique<TFrmMain>(&prompt, &select);
    ASSERT_TRUE(main->Created());
    main->show();
    QApplication::processEvents();
    ASSERT_TRUE(main->GeoDB1().IsOpen());

    // Opening the database refreshes thumbnails, which may move entries.
    TGeoDB& db = main->GeoDB1();
    const std::vector<int> photos = {FindDocument(db, "IMG_0001.jpg", btPhoto),
                                     FindDocument(db, "IMG_0002.jpg", btPhoto)};
    OpenWindow([&](TFrmExtractTrackData& w) {
        select.Selections.push_back(photos);
        w.LoadPhotosClick();
        select.Selections.push_back({FindDocument(db, "walk", btPositionData)});
        w.LoadTrackDataClick();
        // A tolerance of 200 pairs both photos (30 s and 100 s) with points 1 and 2.
        w.Tolerance()->setValue(200);
        Button(w, "Recalculate")->click();
    });
    TFrmExtractTrackData* first = main->Geotag().TrackDataWindow();
    ASSERT_NE(first, nullptr);
    OpenWindow(
        [&](TFrmExtractTrackData& w) {
            // The second opening must show the same window object with its lists and tolerance
            // intact.
            EXPECT_EQ(&w, first);
            EXPECT_EQ(Column(w.PhotoList(), 1), (std::vector<std::string>{"IMG_0001.jpg", "IMG_0002.jpg"}));
            EXPECT_EQ(Column(w.PhotoList(), kGpsRef), (std::vector<std::string>{"1", "2"}));
            EXPECT_EQ(w.TrackList()->rowCount(), TTrackDataFixture::kWalkPoints);
            EXPECT_EQ(w.Tolerance()->value(), 200);
            EXPECT_EQ(w.AssignPositionsClick(), 2);
        },
        true);
    EXPECT_NE(db.GetEntry(FindDocument(db, "IMG_0002.jpg", btPhoto)).LowLat, 0.0f);

    // Reopening the database drops the kept window, so the next opening shows empty lists.
    main->Database().MenReopenClick(home / "tour");
    ASSERT_TRUE(main->GeoDB1().IsOpen());
    EXPECT_EQ(main->Geotag().TrackDataWindow(), nullptr);
    OpenWindow([&](TFrmExtractTrackData& w) { EXPECT_EQ(w.PhotoList()->rowCount(), 0); });
}

}  // namespace
}  // namespace velmora::test
