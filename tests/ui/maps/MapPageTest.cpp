// The main window's map page: stored maps loaded, imported, exported and
// copied through the window's commands; the status line, zoom, photo marks,
// the nearest photo and the copy commands.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QLabel>
#include <QTabWidget>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>

#include "AlbumController.h"
#include "DatabaseController.h"
#include "MapController.h"
#include "AlpsMap.h"
#include "BlobHeaderFields.h"
#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"
#include "MainWindowHome.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "ShellFiles.h"
#include "ShellFixture.h"
#include "StoredMaps.h"
#include "TDatabasePage.h"
#include "TFrmMain.h"
#include "TMapPage.h"
#include "TPhotoAlbumPage.h"
#include "TQSettingsStore.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// ---- the photo list behind the marks and the cursor

TEST(PhotoPositions, FilterTable) {
    // Each row pairs one StateFlags value and caption with the expected answer of every filter, so
    // Passes is indexed by filter number and must follow the filter order named above. Going by
    // the rows, flag value 1 makes an entry published and 2 puts it in the album: flags 3 passes
    // both of those yet fails "published not album", while flags 4 answers exactly like flags 0.
    struct TCase {
        uint32_t Flags;
        const char* Caption;
        std::array<bool, kPhotoPosFilterCount> Passes;
    };
    // all, published, unpublished, album, published not album, no title,
    // no keywords, no comment
    const TCase cases[] = {
        {0, "", {true, false, true, false, false, true, true, true}},
        {1, "t", {true, true, false, false, true, false, true, true}},
        {2, "", {true, false, false, true, false, true, true, true}},
        {3, "t", {true, true, false, true, false, false, true, true}},
        {4, "", {true, false, true, false, false, true, true, true}},
    };
    // Each entry gets only its flags and a header with only a caption, so every row expects the
    // no-keywords and no-comment filters to pass.
    for (const TCase& c : cases) {
        TGeoDBEntry e;
        e.StateFlags = c.Flags;
        TBlobHeader h;
        SetCaption(h, c.Caption);
        for (int f = 0; f < kPhotoPosFilterCount; ++f)
            EXPECT_EQ(PhotoPassesPosFilter(e, &h, f), c.Passes[size_t(f)]) << "flags " << c.Flags << " filter " << f;
        // A filter number one past the last is expected to refuse every entry, not to let it
        // through.
        EXPECT_FALSE(PhotoPassesPosFilter(e, &h, kPhotoPosFilterCount));
        EXPECT_FALSE(PhotoPassesPosFilter(e, nullptr, pfWithoutTitle)) << "no header, no answer";
    }
}

// Photos 1 and 3 share the position 47, 11. The cursor at 47.01, 11.01 is 0.01 off in both
// directions, and the expected Distance 0.0002 equals 0.01² + 0.01². So the distance is compared
// as a sum of squared degree differences, with no square root taken.
TEST(PhotoPositions, NearestCollectsEqualPositionsFromTheLastEntry) {
    const std::vector<TPhotoPosition> photos = {{1, 47, 11}, {2, 47.5, 11.5}, {3, 47, 11}, {4, 48, 12}};
    const TNearestPhotos n = NearestPhotos(photos, 47.01, 11.01);
    EXPECT_EQ(n.Entries, (std::vector<int>{3, 1})) << "scanned from the last entry";
    EXPECT_NEAR(n.Distance, 0.0002, 1e-12);
    EXPECT_EQ(NearestPhoto(photos, 47.01, 11.01), 1) << "the double click takes the first";
    // An empty photo list gives an empty list of entries, not an error.
    EXPECT_TRUE(NearestPhotos({}, 47, 11).Entries.empty());
}

// From 179.8 the photo at -179.9 is 0.3 degrees away going east across 180, while the one at 178
// is 1.8 away. From -179.5 the photo at -179.9 is 0.4 away and the one at 178 is 2.5 away the
// short way round. Photo 2 wins in both cases, and it is alone in the list.
TEST(PhotoPositions, NearestCountsTheShortWayRoundAcross180) {
    const std::vector<TPhotoPosition> photos = {{1, -17, 178}, {2, -17, -179.9}, {3, -17, 170}};
    EXPECT_EQ(NearestPhoto(photos, -17, 179.8), 2);
    EXPECT_EQ(NearestPhotos(photos, -17, -179.5).Entries, (std::vector<int>{2}));
}

// All 700 photos are equally near, so only the capacity ends the list. Its front is entry 700
// because the scan starts at the last entry.
TEST(PhotoPositions, NearestListStopsAtItsCapacity) {
    std::vector<TPhotoPosition> photos;
    for (int i = 1; i <= 700; ++i) photos.push_back({i, 47, 11});
    const TNearestPhotos n = NearestPhotos(photos, 47, 11);
    ASSERT_EQ(n.Entries.size(), kMaxNearestPhotos);
    EXPECT_EQ(n.Entries.front(), 700);
}

// Of the four blobs, b at 0, 0 counts as having no position and d is not a photo, so only a and c
// are expected. Photo c at -3, 0 still counts, because only its longitude is zero. The keywords on
// c are what drop it from pfWithoutKeywords.
TEST(PhotoPositions, ReadsPhotosWithAPositionOnly) {
    const fs::path dir = fs::path(::testing::TempDir()) / "photo_positions";
    fs::remove_all(dir);
    fs::create_directories(dir);
    TGeoDB db;
    db.SetDBName((dir / "db").string());
    TMemoryStream bytes;
    bytes.Data.assign(4, 1);
    const auto add = [&](const char* name, int tag, float lat, float lon, const char* keywords) {
        TEntryFields f;
        f.Tag = tag;
        f.LowLat = f.HighLat = lat;
        f.LowLong = f.HighLong = lon;
        TBlobHeader h;
        SetKeywords(h, keywords);
        return db.AddBlobFromStream(name, bytes, f, h);
    };
    const int a = add("a", btPhoto, 47, 11, "");
    add("b", btPhoto, 0, 0, "");
    const int c = add("c", btPhoto, -3, 0, "kw");
    add("d", btPositionData, 47, 11, "");
    const auto entries = [](const std::vector<TPhotoPosition>& list) {
        std::vector<int> out;
        for (const auto& p : list) out.push_back(p.Entry);
        return out;
    };
    EXPECT_EQ(entries(PhotoPositions(db, pfAllPhotos)), (std::vector<int>{a, c}));
    EXPECT_EQ(entries(PhotoPositions(db, pfWithoutKeywords)), (std::vector<int>{a}));
    db.SetDBName("");
}

// ---- the map page in the main window


class MapPage : public TMainWindowRun {
protected:
    // The trip database is built before any test starts a window: four photos, then the Alps map.
    // LastDB is then pointed at it, so the database each test's window works on already holds
    // these photos and the map.
    void SetUp() override {
        TMainWindowHome::SetUp();
        store.Write("ExpertMode", "TRUE");
        // Photos 1 and 2 at the same place, 3 elsewhere, 4 without position.
        TGeoDB db;
        db.SetDBName(home / "trip");
        TMemoryStream bytes;
        bytes.Data.assign(16, 0);
        // The fourth photo sits at 0, 0, which the position readers treat as no position.
        // ShowPhotoPositionInMap relies on this below.
        const TLatLong where[] = {{47, 11}, {47, 11}, {46.5, 12.5}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            TEntryFields f;
            f.Tag = btPhoto;
            f.LowLat = f.HighLat = static_cast<float>(where[i].Lat);
            f.LowLong = f.HighLong = static_cast<float>(where[i].Long);
            // photo[i] keeps the entry number each add returns, so the tests below can compare
            // selections with the real entries rather than with assumed numbers.
            photo[i] = db.AddBlobFromStream("photo" + std::to_string(i + 1), bytes, f, TBlobHeader{});
        }
        // alps keeps the stored map entry returned by StoreAlps. LoadAlps and the export test
        // queue it as the chooser's answer.
        alps = StoreAlps(db, home.Dir());
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    void TearDown() override {
        TMainWindowHome::TearDown();
    }
    // The screen point of a position on the map shown.
    static TPixel ScreenOf(TFrmMain& window, double lat, double lon) {
        TGeoMap& map = window.Maps().Page().Map();
        int x = 0, y = 0;
        // The position must lie inside the loaded calibration, or the expectation fails.
        // ImageToScreen then applies the zoom and pan in force at the time of the call, so the
        // point must be computed again after either one changes.
        EXPECT_TRUE(map.Calibration().LatLongToPixel(lat, lon, x, y));
        return map.ImageToScreen({x, y});
    }
    // The selection is queued before the command runs, because the scripted chooser that
    // MenLoadMapClick opens takes its answer from Selections. The events are then processed so the
    // page can finish showing the map.
    void LoadAlps(TFrmMain& window) {
        select.Selections.push_back({alps});
        window.Maps().MenLoadMapClick();
        QApplication::processEvents();
    }
    // The last file dialog asked for.
    TFileRequest LastFileRequest() const {
        // The search runs backwards and skips message prompts, so the result is the newest open or
        // save request. It is an empty request if no file dialog was asked for.
        for (auto r = prompt.Asked().rbegin(); r != prompt.Asked().rend(); ++r)
            if (r->Kind != TPromptKind::pkMessage) return r->File;
        return {};
    }

    int photo[4] = {};
    int alps = 0;
};

// At start the database page is current and the map page is the second tab. The time-zone map is
// already loaded, and its image has been written out to work/$auxmap.jpg.
TEST_F(MapPage, TimeZoneMapShownAtStartWithTheDatabasePageCurrent) {
    auto window = Start();
    auto* pages = window->findChild<QTabWidget*>("PageControl");
    EXPECT_EQ(pages->currentWidget(), &window->Database().Page());
    EXPECT_EQ(pages->indexOf(&window->Maps().Page()), 1);
    EXPECT_EQ(window->Maps().Page().MapName().toStdString(), std::string(kTimeZoneMapName));
    EXPECT_FALSE(window->Maps().Page().Map().MapImageName().empty()) << "the image came out of the database";
    EXPECT_TRUE(fs::exists(home / "work/$auxmap.jpg"));
    Quit(*window);
}

// The rubber-band mode set before loading is expected to be replaced by panning. The Alps map is
// 400×300, and the fit takes the smaller ratio: a 800×450 view gives min(2, 1.5) = 1.5, which is
// then clamped to 0.1 through 10.
TEST_F(MapPage, LoadingAStoredMapFitsItAndShowsItsName) {
    auto window = Start();
    TMapPage& page = window->Maps().Page();
    page.SetMouseMode(maRubberBand);
    LoadAlps(*window);
    ASSERT_EQ(select.Chooser.size(), 1u);
    EXPECT_EQ(select.Chooser[0].Title, "Please select a map");
    EXPECT_EQ(select.Chooser[0].TypeMask, KindBit(btMapCal));
    TGeoMap& map = page.Map();
    EXPECT_EQ(page.MapName(), "Alps.xml");
    EXPECT_EQ(map.MouseAction(), maPan);
    EXPECT_EQ(map.MapWidth(), 400);
    const double fit = std::min(double(map.width()) / 400, double(map.height()) / 300);
    EXPECT_DOUBLE_EQ(map.Magnification(), std::clamp(fit, 0.1, 10.0));
    EXPECT_EQ(window->findChild<QTabWidget*>("PageControl")->currentWidget(), &page);
    EXPECT_EQ(window->findChild<QToolButton*>("EdMagnification")->text(),
              QString::number(map.Magnification() * 100, 'f', 0) + "%");

    // No maps: a message and no selector.
    select.Chooser.clear();
    TGeoDB& db = window->GeoDB1();
    while (!StoredMapEntries(db).empty()) db.DeleteEntry(StoredMapEntries(db).front());
    window->Maps().MenLoadMapClick();
    EXPECT_TRUE(select.Chooser.empty());
    EXPECT_EQ(prompt.MessageTexts().back(), "There are no calibrated maps in this database.");
    Quit(*window);
}

// The status fields are image x and y, latitude and longitude, and the zoom. The position is
// worked out here from the same pixel through the calibration, so the check does not depend on the
// view's size.
TEST_F(MapPage, StatusLineFollowsTheCursorInTheCurrentFormat) {
    auto window = Start();
    TMapPage& page = window->Maps().Page();
    LoadAlps(*window);
    // The zoom is reset to one-to-one first, so the last status field reads "100%".
    page.ZoomOneToOne();
    TGeoMap& map = page.Map();
    const TPixel screen{100, 50};
    page.MapMouseMove(screen, false);
    const TPixel image = map.ScreenToImage(screen);
    bool valid = false;
    const double lat = map.Calibration().PixelToLat(image.X, image.Y, valid);
    const double lon = map.Calibration().PixelToLong(image.X, image.Y, valid);
    EXPECT_EQ(page.StatusFields(),
              (QStringList{QString::number(image.X), QString::number(image.Y),
                           QString::fromStdString(LatToText(1, 4, lat)), QString::fromStdString(LongToText(1, 4, lon)),
                           "100%"}));
    // After one format switch, the latitude is expected as format 2 with 2 decimals instead of
    // format 1 with 4.
    window->SBSwitchFormatClick();
    page.MapMouseMove(screen, false);
    EXPECT_EQ(page.StatusFields()[2].toStdString(), LatToText(2, 2, lat));

    // Once the map is cleared, the position fields become empty strings, while the zoom field
    // still holds a value.
    map.ClearMap();
    page.MapMouseMove(screen, false);
    EXPECT_EQ(page.StatusFields().mid(0, 4), (QStringList{"", "", "", ""})) << "no map, no position";
    Quit(*window);
}

// kZoomStep shows as "141%", and ZoomOut returns to 1.0 exactly within rounding. ZoomWheel(2)
// reaching 1.21 from 1.0 matches two factors of 1.1.
TEST_F(MapPage, ZoomCommandsKeepTheCentreAndFollowTheFields) {
    auto window = Start();
    TMapPage& page = window->Maps().Page();
    LoadAlps(*window);
    TGeoMap& map = page.Map();
    page.ZoomOneToOne();
    page.ZoomIn();
    EXPECT_DOUBLE_EQ(map.Magnification(), kZoomStep);
    EXPECT_EQ(window->findChild<QToolButton*>("EdMagnification")->text(), "141%");
    page.ZoomOut();
    EXPECT_NEAR(map.Magnification(), 1.0, 1e-12);
    page.ZoomWheel(2);
    EXPECT_NEAR(map.Magnification(), 1.21, 1e-12);
    // Zoomed in far enough for the map to be larger than the view, the
    // image pixel at the centre stays there.
    map.SetMagnification(4);
    map.CenterOnPixel({200, 150});
    const TPixel centre{map.width() / 2, map.height() / 2};
    const TPixel before = map.ScreenToImage(centre);
    page.ZoomIn();
    const TPixel after = map.ScreenToImage(centre);
    EXPECT_LE(std::abs(after.X - before.X), 1);
    EXPECT_LE(std::abs(after.Y - before.Y), 1);
    auto* horizontal = window->findChild<QScrollBar*>("ScrollBarHoriz");
    EXPECT_EQ(horizontal->value(), map.PanX());
    // The page step is the view width measured in image pixels: for example, an 800-pixel view at
    // 4× gives 200.
    EXPECT_EQ(horizontal->pageStep(), RoundEven(map.width() / map.Magnification()));
    // Moving the scroll bar must pan the map, so the bar and PanX stay linked in both directions.
    horizontal->setValue(17);
    EXPECT_EQ(map.PanX(), 17);
    page.ZoomFit();
    EXPECT_EQ(map.PanX(), 0);
    page.ZoomOneToOne();
    EXPECT_DOUBLE_EQ(map.Magnification(), 1.0);
    // Twenty steps would pass 10× by far, so this shows the upper clamp.
    for (int i = 0; i < 20; ++i) page.ZoomIn();
    EXPECT_DOUBLE_EQ(map.Magnification(), 10.0) << "clamped";

    const bool panel = page.ControlsVisible();
    page.ToggleControls();
    EXPECT_NE(page.ControlsVisible(), panel);
    Quit(*window);
}

// Photos 1 and 2 share a place. The list is scanned from the last entry, so photo 2 is selected
// and previewed first, and CyclePreview alternates between the two and then wraps back.
TEST_F(MapPage, NearestPhotoCyclesThroughPhotosAtTheSamePlace) {
    auto window = Start();
    TMapPage& page = window->Maps().Page();
    LoadAlps(*window);
    page.MapMouseMove(ScreenOf(*window, 47.01, 11.01), false);
    EXPECT_EQ(page.SelectedPhoto(), photo[1]) << "the last of the equal ones";
    EXPECT_EQ(page.NearestList(), (std::vector<int>{photo[1], photo[0]}));
    EXPECT_TRUE(page.PreviewCycling());
    EXPECT_EQ(page.PreviewPhoto(), photo[1]);
    page.CyclePreview();
    EXPECT_EQ(page.PreviewPhoto(), photo[0]);
    page.CyclePreview();
    EXPECT_EQ(page.PreviewPhoto(), photo[1]);
    EXPECT_EQ(window->findChild<QLabel*>("LblPhotoPreview")->text(), "photo2");

    // A move made while a mouse button is held leaves the selection as it was. Only the later move
    // without a button selects photo 3, which is alone at its place, so cycling stops.
    page.MapMouseMove(ScreenOf(*window, 46.5, 12.4), true);
    EXPECT_EQ(page.SelectedPhoto(), photo[1]) << "not while a button is held";
    page.MapMouseMove(ScreenOf(*window, 46.5, 12.4), false);
    EXPECT_EQ(page.SelectedPhoto(), photo[2]);
    EXPECT_FALSE(page.PreviewCycling());

    // Double click: the nearest photo selected and shown on the album page.
    window->findChild<QTabWidget*>("PageControl")->setCurrentWidget(&page);
    TGeoMap& map = page.Map();
    const TPixel at = ScreenOf(*window, 47.02, 11.0);
    // A real press and release is sent to the map so that the page records where the last press
    // was. Both the double click and the copy command below use that point.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at.X, at.Y), QPointF(at.X, at.Y), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at.X, at.Y), QPointF(at.X, at.Y), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &release);
    // The double click takes the first of the equal photos, photo 1, not the photo 2 the hover
    // showed. It selects that photo on the database page and switches to the album.
    page.MapDoubleClick();
    EXPECT_EQ(window->Database().Page().SelectedEntry(), photo[0]);
    EXPECT_EQ(window->Database().CurrentEntry(), photo[0]);
    EXPECT_EQ(window->findChild<QTabWidget*>("PageControl")->currentWidget(), &window->Album().Page());

    // Copying the position of the last press.
    page.CopyCursorPositionToClipboard();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith("lat=47.0")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(";height=0.000000")) << text.toStdString();
    Quit(*window);
}

// A pixel at photo 3's place is sampled with the photo marks on and again with them off. A
// different colour shows that a mark was drawn there.
TEST_F(MapPage, PhotoMarksAndHighlightAreDrawn) {
    auto window = Start();
    TMapPage& page = window->Maps().Page();
    LoadAlps(*window);
    TGeoMap& map = page.Map();
    const TPixel at = ScreenOf(*window, 46.5, 12.5);
    map.Render();
    const QRgb marked = map.BackBuffer().pixel(at.X, at.Y);
    window->findChild<QCheckBox*>("CBIndicatePhotos")->setChecked(false);
    map.Render();
    EXPECT_NE(map.BackBuffer().pixel(at.X, at.Y), marked) << "the mark is gone";

    // Showing a photo's position: highlight and centre.
    window->Maps().ShowPhotoPositionInMap(photo[3]);
    EXPECT_EQ(prompt.MessageTexts().back(), "This photo has no position.");
    window->Maps().ShowPhotoPositionInMap(photo[2]);
    EXPECT_DOUBLE_EQ(page.HighlightLat(), 46.5);
    const TPixel h = ScreenOf(*window, 46.5, 12.5);
    map.Render();
    // A pixel 13 screen pixels right of the highlighted place is expected to be pure red.
    const QRgb ring = map.BackBuffer().pixel(h.X + 13, h.Y);
    EXPECT_EQ(QColor(ring), QColor(255, 0, 0)) << "the inner colour's circles";
    Quit(*window);
}

// Exporting writes the calibration and an image with the same base name beside it. The name
// offered in the save dialog is the stored map name with ".xml" added once more.
TEST_F(MapPage, ExportAndImportRoundTrip) {
    auto window = Start();
    fs::create_directories(home / "out");
    select.Selections.push_back({alps});
    prompt.AnswerSaveFile(home / "out/Alps export.xml");
    window->Maps().MenExportMapClick();
    ASSERT_TRUE(fs::exists(home / "out/Alps export.xml"));
    ASSERT_TRUE(fs::exists(home / "out/Alps export.jpg"));
    EXPECT_NE(prompt.MessageTexts().back().find("has been exported"), std::string::npos);
    EXPECT_EQ(LastFileRequest().FileName, "Alps.xml.xml");

    TGeoDB& db = window->GeoDB1();
    const int before = db.NumEntries();
    // Importing adds two entries, the calibration and its image. The folder of the imported file
    // is remembered as LastMapDir.
    prompt.AnswerOpenFiles({home / "out/Alps export.xml"});
    window->Maps().MenImportMapClick();
    EXPECT_EQ(db.NumEntries(), before + 2);
    EXPECT_EQ(prompt.MessageTexts().back(), "The map Alps.xml has been imported.");
    EXPECT_EQ(store.Read("LastMapDir"), home / "out/");
    EXPECT_EQ(LastFileRequest().StartDir, home.Dir()) << "the previous import's folder was empty";

    // The imported copy loads and shows the same map.
    select.Selections.push_back({db.FindEntry("=Alps export.xml")});
    window->Maps().MenLoadMapClick();
    EXPECT_EQ(window->Maps().Page().Map().MapWidth(), 400);

    // A file that is no calibration.
    WriteBytes(home / "out/bad.xml", "<nothing/>");
    prompt.AnswerOpenFiles({home / "out/bad.xml"});
    window->Maps().MenImportMapClick();
    EXPECT_EQ(prompt.MessageTexts().back(), home / "out/bad.xml" + " is no valid map calibration file.");
    EXPECT_EQ(LastFileRequest().StartDir, home / "out/");
    Quit(*window);
}

// The other database is filled and given up before the window starts, so the window opens it only
// as an outside file.
TEST_F(MapPage, MapsCopiedFromAnotherDatabase) {
    {
        TGeoDB other;
        other.SetDBName(home / "other");
        StoreAlps(other, home.Dir());
        other.SetDBName("");
    }
    auto window = Start();
    TGeoDB& db = window->GeoDB1();
    const int before = db.NumEntries();
    prompt.AnswerOpenFiles({home / "other.kvlgds"});
    // The queued answer for the multiple-choice list picks its first map. Copying that map brings
    // both its calibration and its image, which is why two entries are added.
    select.Selections.push_back({1});
    window->Maps().MenMapFromOtherDBClick();
    EXPECT_EQ(db.NumEntries(), before + 2);
    EXPECT_EQ(prompt.MessageTexts().back(), "One map has been copied.");
    EXPECT_EQ(store.Read("LastExtDBDir"), home.Dir());
    EXPECT_TRUE(select.Chooser.back().Multiple);
    EXPECT_EQ(window->Maps().Page().Map().MapWidth(), 400) << "the copied map is shown";
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

// Hovering first selects photo 3, the photo that will be moved. Switching move mode on sets the
// map's mouse action to none and disables panning, while the zoom-window mode set before it is
// kept for later.
TEST_F(MapPage, MovingAPhotoStoresEachPositionAndEndsOnRelease) {
    auto window = Start();
    TMapPage& page = window->Maps().Page();
    LoadAlps(*window);
    page.MapMouseMove(ScreenOf(*window, 46.5, 12.5), false);
    ASSERT_EQ(page.SelectedPhoto(), photo[2]);
    page.SetMouseMode(maZoomWind);
    page.SetMovePhotoMode(true);
    TGeoMap& map = page.Map();
    EXPECT_EQ(map.MouseAction(), maNone);
    EXPECT_FALSE(window->findChild<QAction*>("SBMapPan")->isEnabled());

    // Each event carries the left button as its cause; held gives the buttons down after the
    // event. So a press and a move hold the button, and the release holds none.
    const auto send = [&](QEvent::Type type, TPixel at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at.X, at.Y), QPointF(at.X, at.Y), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&map, &e);
    };
    const TPixel to = ScreenOf(*window, 46.8, 12.0);
    send(QEvent::MouseButtonPress, ScreenOf(*window, 46.5, 12.5), Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The entry is read back in the middle of the drag, which shows that each move writes the
    // position at once rather than waiting for the release.
    const TGeoDBEntry moved = window->GeoDB1().GetEntry(photo[2]);
    EXPECT_NEAR(moved.LowLat, 46.8, 0.01) << "written while the button moves";
    EXPECT_NEAR(moved.LowLong, 12.0, 0.01);
    EXPECT_TRUE(page.MovingPhoto());

    // The release ends the move. The highlight follows the photo to its new place, and the mouse
    // mode and pan action are restored.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_FALSE(page.MovingPhoto());
    EXPECT_NEAR(page.HighlightLat(), 46.8, 0.01);
    EXPECT_EQ(map.MouseAction(), maZoomWind) << "the mode before the move comes back";
    EXPECT_TRUE(window->findChild<QAction*>("SBMapPan")->isEnabled());
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
