// The photo strips of the main window: the catalogue strip on the photo
// album page and the photo strip on the map page, with their pictures,
// marks, clicks, the drag of a photo onto the map and the drop there.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <filesystem>
#include <fstream>

#include "AlbumController.h"
#include "DatabaseController.h"
#include "MapController.h"
#include "MetadataController.h"
#include "AlpsMap.h"
#include "BlobHeaderFields.h"
#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "TNeighbourList.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "StoredMaps.h"
#include "TFrmMain.h"
#include "TMapPage.h"
#include "TPhotoAlbumPage.h"
#include "TStripScrollBar.h"
#include "TThumbnails.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

const QRgb kBack = qRgb(0xF4, 0xF4, 0xF4);

class ThumbnailStrips : public TMainWindowRun {
protected:
    void SetUp() override {
        TMainWindowHome::SetUp();
        store.Write("ExpertMode", "TRUE");
    }
    // A database of five photos: 1 and 3 in the album (state bit 1), 2 and
    // 4 without a position, 5 without a caption.
    void MakeDatabase() {
        TGeoDB db;
        db.SetDBName(home / "trip");
        for (int i = 0; i < 5; ++i) {
            TBitmap picture(160, 120, 3);
            for (size_t b = 0; b < picture.Pixels.size(); ++b) picture.Pixels[b] = uint8_t(40 * i + b % 7);
            TMemoryStream bytes;
            bytes.Data = EncodeJpeg(picture, 85);
            TEntryFields f;
            f.Tag = btPhoto;
            const bool placed = i != 1 && i != 3;
            f.LowLat = f.HighLat = placed ? 47.0f : 0.0f;
            f.LowLong = f.HighLong = placed ? 11.0f + i * 0.1f : 0.0f;
            f.StateFlags = (i == 0 || i == 2) ? 2u : 0u;
            TBlobHeader h;
            if (i != 4) SetCaption(h, "Photo " + std::to_string(i + 1));
            photo[i] = db.AddBlobFromStream("p" + std::to_string(i + 1) + ".jpg", bytes, f, h);
        }
        alps = StoreAlps(db, home.Dir());
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    void ShowPage(TFrmMain& window, QWidget* page) {
        window.findChild<QTabWidget*>("PageControl")->setCurrentWidget(page);
        QApplication::processEvents();
    }
    // Sends a mouse event to the strip at the centre of slide n (moves: with
    // the left button held when `held`).
    static void Mouse(TThumbnails& strip, QEvent::Type type, QPoint at, bool held = false) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = held || type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), QPointF(strip.mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&strip, &event);
    }
    static QPoint Centre(TThumbnails& strip, int slide) {
        const int half = strip.SlideSize() / 2 + strip.SlideMargin();
        return strip.SlideOrigin(slide) + QPoint(half, half);
    }
    static void Click(TThumbnails& strip, int slide) {
        const QPoint at = Centre(strip, slide);
        Mouse(strip, QEvent::MouseMove, at);
        Mouse(strip, QEvent::MouseButtonPress, at);
        Mouse(strip, QEvent::MouseButtonRelease, at);
    }
    // The marker's pixel of slide n: the 7 x 7 square around (x + 10, y + 12).
    static QRgb MarkPixel(TThumbnails& strip, int slide) {
        const QPoint o = strip.SlideOrigin(slide);
        return strip.RenderStrip().pixel(o.x() + 10, o.y() + 12);
    }

    int photo[5] = {};
    int alps = 0;
};

TEST_F(ThumbnailStrips, WithoutDatabaseTheCatalogueShowsOneDummySlide) {
    auto window = Start({1200, 900});
    TThumbnails& strip = window->Album().CatalogueStrip();
    EXPECT_EQ(strip.Max(), 1);
    EXPECT_EQ(window->Album().MapStrip().Max(), 1);
    ASSERT_TRUE(fs::exists(home / "thumbnail_vlm_dummy_photo.jpg")) << "copied from data/ at start";
    ShowPage(*window, &window->Album().Page());
    const QImage& image = strip.RenderStrip();
    const QPoint o = strip.SlideOrigin(1);
    // The dummy picture (120 x 90) fills the middle of the slide.
    const int margin = strip.SlideMargin();
    EXPECT_NE(image.pixel(o.x() + margin + 60, o.y() + margin + 60), kBack);
    EXPECT_EQ(strip.SlideAt(o.x() + 200, o.y() + 60), 0) << "no second slide";
    Quit(*window);
}

TEST_F(ThumbnailStrips, OpeningSetsMaxAndClickSelectsThePhotoOnTheAlbumPage) {
    MakeDatabase();
    auto window = Start({1200, 900});
    TThumbnails& strip = window->Album().CatalogueStrip();
    ASSERT_EQ(strip.Max(), 5);
    EXPECT_EQ(window->Album().MapStrip().Max(), 5);
    EXPECT_EQ(window->Album().Page().StripScrollBar().maximum(), 0) << "three rows fit: nothing to scroll";
    EXPECT_EQ(strip.SlideSelectMode(), ssmSingle);
    EXPECT_EQ(strip.Columns(), 2) << "two columns at start";

    ShowPage(*window, &window->Album().Page());
    Click(strip, 3);
    EXPECT_EQ(window->Database().CurrentEntry(), photo[2]);
    EXPECT_EQ(strip.SelectedSlides(), (std::vector<int>{3}));
    EXPECT_EQ(window->Album().Page().PanelCaption(), "Photo 3");
    EXPECT_FALSE(window->Album().Page().PanelPicture().isNull());
    EXPECT_EQ(window->findChild<QTabWidget*>("PageControl")->currentWidget(), &window->Album().Page())
        << "the click keeps the album page";

    // A click beside the slides changes nothing.
    Mouse(strip, QEvent::MouseMove, QPoint(3, 3));
    Mouse(strip, QEvent::MouseButtonRelease, QPoint(3, 3));
    EXPECT_EQ(window->Database().CurrentEntry(), photo[2]);
    EXPECT_EQ(strip.SelectedSlides(), (std::vector<int>{3}));

    // The photo without caption shows its name in brackets.
    window->Album().AlbumShowPhoto(photo[4]);
    EXPECT_EQ(window->Album().Page().PanelCaption(), "[p5.jpg]");
    EXPECT_EQ(strip.SelectedSlides(), (std::vector<int>{5}));
    EXPECT_DOUBLE_EQ(strip.ScrollPos(), 5) << "its row on top";

    // Selecting a map on the database page leaves the album's photo alone.
    window->Database().SelectEntry(photo[4], false);
    window->Database().SelectEntry(alps, false);
    EXPECT_EQ(window->Album().Page().ShownEntry(), photo[4]);
    EXPECT_EQ(window->Album().Page().PanelCaption(), "[p5.jpg]");

    // A photo without a position has no neighbours; unplaced photos are
    // nobody's neighbours.
    auto* neighbours = window->findChild<TNeighbourList*>("RLNearLoc");
    ASSERT_NE(neighbours, nullptr);
    window->Database().SelectEntry(photo[1], false);
    ASSERT_EQ(neighbours->rowCount(), 1);
    EXPECT_EQ(neighbours->EntryOfRow(0), 0);
    window->Database().SelectEntry(photo[0], false);
    EXPECT_EQ(neighbours->rowCount(), 3) << "itself and the two other placed photos";

    // The view menu's album commands come back to the page.
    auto* pages = window->findChild<QTabWidget*>("PageControl");
    for (const char* command : {"MenPhotoAlbumWindow", "MenNeighboringPhotosWindow"}) {
        pages->setCurrentWidget(&window->Maps().Page());
        QAction* action = window->findChild<QAction*>(command);
        ASSERT_NE(action, nullptr) << command;
        action->trigger();
        EXPECT_EQ(pages->currentWidget(), &window->Album().Page()) << command;
    }

    window->Database().MenCloseDBClick();
    EXPECT_EQ(strip.Max(), 1);
    EXPECT_EQ(window->Album().MapStrip().Max(), 1);
    Quit(*window);
}

TEST_F(ThumbnailStrips, ColumnChoiceLaysOutThatManyColumns) {
    MakeDatabase();
    auto window = Start({1200, 900});
    ShowPage(*window, &window->Album().Page());
    TPhotoAlbumPage& page = window->Album().Page();
    for (int columns : {1, 3, 4, 2}) {
        page.SetColumns(columns);
        QApplication::processEvents();
        EXPECT_EQ(page.Strip().Columns(), columns);
        EXPECT_EQ(page.StripScrollBar().pageStep(), 10 * columns);
        EXPECT_EQ(page.StripScrollBar().singleStep(), columns);
    }
    // One column in a low window: at the end of the bar the last photo sits
    // at the bottom, not alone at the top of an empty strip.
    window->resize(1200, 420);
    page.SetColumns(1);
    QApplication::processEvents();
    TStripScrollBar& bar = page.StripScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(bar.maximum());
    const int bottom = page.Strip().SlideOrigin(5).y() + page.Strip().SlideSize();
    EXPECT_LE(bottom, page.Strip().height()) << "the last photo is shown whole";
    EXPECT_GT(page.Strip().SlideOrigin(5).y(), 0) << "with the rows before it above";
    Quit(*window);
}

TEST_F(ThumbnailStrips, MarksFollowTheModeAndTheMapStripMarksMissingPositions) {
    MakeDatabase();
    auto window = Start({1200, 900});
    ShowPage(*window, &window->Album().Page());
    TThumbnails& strip = window->Album().CatalogueStrip();
    const QRgb black = qRgb(0, 0, 0);
    for (int slide = 1; slide <= 4; ++slide) EXPECT_NE(MarkPixel(strip, slide), black) << "mode 0 marks nothing";

    // Through the context menu: album slides.
    QMenu& menu = window->Album().CatalogueMenu();
    menu.findChild<QAction*>("PopmenMarkAlbum")->trigger();
    EXPECT_EQ(store.Read("MarkThumbnails"), "4");
    const bool album[] = {true, false, true, false};
    for (int slide = 1; slide <= 4; ++slide)
        EXPECT_EQ(MarkPixel(strip, slide) == black, album[slide - 1]) << "album mode, slide " << slide;

    window->Album().SetMarkThumbnails(mmPositionMissing);
    const bool unplaced[] = {false, true, false, true};
    for (int slide = 1; slide <= 4; ++slide)
        EXPECT_EQ(MarkPixel(strip, slide) == black, unplaced[slide - 1]) << "position mode, slide " << slide;

    // The map strip marks photos without position whatever the mode.
    window->Album().SetMarkThumbnails(mmNone);
    ShowPage(*window, &window->Maps().Page());
    for (int slide = 1; slide <= 4; ++slide)
        EXPECT_EQ(MarkPixel(window->Album().MapStrip(), slide) == black, unplaced[slide - 1]) << "map strip " << slide;
    Quit(*window);
}

TEST_F(ThumbnailStrips, DragFromTheMapStripStartsBeyondTenPixelsOnlyForPhotosWithoutPosition) {
    MakeDatabase();
    auto window = Start({1200, 900});
    ShowPage(*window, &window->Maps().Page());
    TThumbnails& strip = window->Album().MapStrip();
    std::vector<int> dragged;
    window->Album().StartPhotoDrag = [&](int entry) { dragged.push_back(entry); };

    const QPoint at = Centre(strip, 2);  // photo 2 has no position
    Mouse(strip, QEvent::MouseMove, at);
    ASSERT_EQ(strip.FocusedSlide(), 2);
    Mouse(strip, QEvent::MouseButtonPress, at);
    Mouse(strip, QEvent::MouseMove, at + QPoint(10, 0), true);
    Mouse(strip, QEvent::MouseMove, at + QPoint(6, 8), true);
    EXPECT_TRUE(dragged.empty()) << "exactly 10 pixels starts no drag";
    Mouse(strip, QEvent::MouseMove, at + QPoint(11, 0), true);
    EXPECT_EQ(dragged, (std::vector<int>{photo[1]}));
    Mouse(strip, QEvent::MouseMove, at + QPoint(30, 0), true);
    EXPECT_EQ(dragged.size(), 1u) << "one drag per press";
    Mouse(strip, QEvent::MouseButtonRelease, at + QPoint(30, 0));

    // A photo with a position is not dragged: a message instead.
    const QPoint placed = Centre(strip, 1);
    Mouse(strip, QEvent::MouseMove, placed);
    Mouse(strip, QEvent::MouseButtonPress, placed);
    Mouse(strip, QEvent::MouseMove, placed + QPoint(0, 15), true);
    EXPECT_EQ(dragged.size(), 1u);
    ASSERT_FALSE(prompt.MessageTexts().empty());
    EXPECT_EQ(prompt.MessageTexts().back(),
              "This photo already has a position. Only photos without a position can be dragged onto the map.");
    Quit(*window);
}

TEST_F(ThumbnailStrips, DroppingAPhotoOnTheMapStoresItsPosition) {
    MakeDatabase();
    auto window = Start({1200, 900});
    select.Selections.push_back({alps});
    window->Maps().MenLoadMapClick();
    QApplication::processEvents();
    TMapPage& page = window->Maps().Page();
    TGeoMap& map = page.Map();
    ASSERT_FALSE(map.MapImageName().empty());
    int x = 0, y = 0;
    ASSERT_TRUE(map.Calibration().LatLongToPixel(47.5, 11.5, x, y));
    const TPixel screen = map.ImageToScreen({x, y});

    QMimeData data;
    data.setData(kPhotoEntryMimeType, QByteArray::number(photo[3]));
    QDragEnterEvent enter(QPoint(screen.X, screen.Y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(screen.X, screen.Y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &drop);

    const TGeoDBEntry e = window->GeoDB1().GetEntry(photo[3]);
    EXPECT_NEAR(e.LowLat, 47.5, 0.02);
    EXPECT_NEAR(e.LowLong, 11.5, 0.02);
    EXPECT_EQ(e.HighLat, e.LowLat);
    EXPECT_EQ(e.HighLong, e.LowLong);
    EXPECT_EQ(window->Database().CurrentEntry(), photo[3]);
    EXPECT_FLOAT_EQ(float(page.HighlightLat()), e.LowLat);
    EXPECT_NE(MarkPixel(window->Album().MapStrip(), 4), qRgb(0, 0, 0)) << "no longer marked";

    // Outside the map's corners nothing is stored.
    const TPixel outside = map.ImageToScreen({-50, -50});
    data.setData(kPhotoEntryMimeType, QByteArray::number(photo[1]));
    QDropEvent away(QPointF(outside.X, outside.Y), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &away);
    EXPECT_EQ(window->GeoDB1().GetEntry(photo[1]).LowLat, 0.0f);
    Quit(*window);
}

TEST_F(ThumbnailStrips, MapStripClickShowsThePhotoAndItsPosition) {
    MakeDatabase();
    auto window = Start({1200, 900});
    select.Selections.push_back({alps});
    window->Maps().MenLoadMapClick();
    QApplication::processEvents();
    TThumbnails& strip = window->Album().MapStrip();
    Click(strip, 3);
    EXPECT_EQ(window->Database().CurrentEntry(), photo[2]);
    EXPECT_EQ(window->Album().Page().PanelCaption(), "Photo 3");
    EXPECT_DOUBLE_EQ(window->Maps().Page().HighlightLat(), 47.0);
    EXPECT_EQ(window->findChild<QTabWidget*>("PageControl")->currentWidget(), &window->Maps().Page());
    EXPECT_EQ(window->Maps().Page().SideTabs().indexOf(strip.parentWidget()), 0) << "the first side tab";

    // A photo without position: current, no position message, no highlight.
    const size_t messages = prompt.MessageTexts().size();
    Click(strip, 2);
    EXPECT_EQ(window->Database().CurrentEntry(), photo[1]);
    EXPECT_EQ(prompt.MessageTexts().size(), messages);
    EXPECT_DOUBLE_EQ(window->Maps().Page().HighlightLat(), 0.0);
    Quit(*window);
}

// A double click on a slide of either strip opens the metadata dialog for
// its photo; the album's caption follows what was changed.
TEST_F(ThumbnailStrips, DoubleClickOnASlideEditsItsPhoto) {
    MakeDatabase();
    auto window = Start({1200, 900});
    ShowPage(*window, &window->Album().Page());
    int opened = 0;
    window->Metadata().RunDialog = [&](QDialog& dialog) {
        ++opened;
        dialog.findChild<QPlainTextEdit*>("MemoCaption")->setPlainText("Edited " + QString::number(opened));
        dialog.accept();
        return dialog.result();
    };
    TThumbnails& strip = window->Album().CatalogueStrip();
    Click(strip, 2);
    Mouse(strip, QEvent::MouseButtonDblClick, Centre(strip, 2));
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(window->Database().CurrentEntry(), photo[1]);
    EXPECT_EQ(window->Album().Page().PanelCaption(), "Edited 1");
    TBlobHeader header;
    ASSERT_TRUE(window->GeoDB1().ReadBlobHeader(photo[1], header));
    EXPECT_EQ(Caption(header), "Edited 1");

    ShowPage(*window, &window->Maps().Page());
    TThumbnails& mapStrip = window->Album().MapStrip();
    Mouse(mapStrip, QEvent::MouseMove, Centre(mapStrip, 3));
    Mouse(mapStrip, QEvent::MouseButtonDblClick, Centre(mapStrip, 3));
    EXPECT_EQ(opened, 2);
    ASSERT_TRUE(window->GeoDB1().ReadBlobHeader(photo[2], header));
    EXPECT_EQ(Caption(header), "Edited 2");
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
