// The photo viewer of the album page (panes, comparison, scale, wheel,
// dragging, decoding off the interface thread), turning and renaming photos
// from the main window, the photo preview window and the renaming tool's
// window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "AlbumController.h"
#include "BlobHeaderFields.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "PhotoController.h"
#include "PhotoRename.h"
#include "PhotoViewMath.h"
#include "TBabelfish2000.h"
#include "TFrmMain.h"
#include "TFrmPhotoPopup.h"
#include "TFrmRename.h"
#include "TPhotoAlbumPage.h"
#include "TPhotoViewer.h"
#include "ThumbnailIndex.h"
#include "ViewerController.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A JPEG: left half red, right half blue.
std::vector<uint8_t> Jpeg(int width, int height) {
    TBitmap bitmap(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.Row(y)[x * 3 + (x < width / 2 ? 0 : 2)] = 255;
    return EncodeJpeg(bitmap, 90);
}

TPhotoPane::TBytes Bytes(int width, int height) {
    return std::make_shared<const std::vector<uint8_t>>(Jpeg(width, height));
}

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void Wheel(QWidget& w, QPoint at, int steps) {
    QWheelEvent event(QPointF(at), QPointF(w.mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

TEST(PhotoViewMath, WheelStepsMultiplyOrDivideByOnePointOneRoundedAndAlwaysMove) {
    const struct {
        int Percent;
        double Steps;
        int Expected;
    } cases[] = {{100, 1, 110}, {100, -1, 91}, {100, 2, 121}, {5, 1, 6},    {5, -1, 4},
                 {1, -1, 1},    {800, 1, 800}, {9, 1, 10},    {100, 0, 100}, {2000, 0, 800}};
    for (const auto& c : cases) EXPECT_EQ(WheelScale(c.Percent, c.Steps), c.Expected) << c.Percent << " " << c.Steps;
}

TEST(PhotoViewMath, ZoomAroundKeepsThePointUnderTheCursorAndClampKeepsThePhotoInView) {
    TPaneView view{500, 400, 0.5};
    const double x = 130, y = 70, paneW = 600, paneH = 300;
    const double px = view.CentreX + (x - paneW / 2) / view.Factor;
    view.ZoomAround(1.1, x, y, paneW, paneH);
    EXPECT_NEAR(view.ScreenX(px, paneW), x, 1e-9);
    EXPECT_NEAR(view.CentreY + (y - paneH / 2) / view.Factor, 400 + (y - paneH / 2) / 0.5, 1e-9);
    // A photo smaller than the pane is centred; a larger one shows no band.
    TPaneView small{0, 0, 1};
    small.Clamp(200, 100, 600, 300);
    EXPECT_DOUBLE_EQ(small.CentreX, 100);
    TPaneView large{-50, 5000, 1};
    large.Clamp(2000, 1000, 600, 300);
    EXPECT_DOUBLE_EQ(large.CentreX, 300);
    EXPECT_DOUBLE_EQ(large.CentreY, 850);
}

TEST(PhotoViewer, ComparisonShowsTwoPanesHidesRotationAndMarksTheActivePane) {
    TPhotoViewer viewer;
    viewer.resize(900, 600);
    viewer.show();
    auto* cw = viewer.findChild<QToolButton*>("SBRotateCW");
    auto* ccw = viewer.findChild<QToolButton*>("SBRotateCCW");
    ASSERT_NE(cw, nullptr);
    EXPECT_FALSE(viewer.Compare()) << "comparison is off at start";
    EXPECT_FALSE(viewer.Pane(1).isVisible());
    EXPECT_TRUE(cw->isVisible());
    EXPECT_FALSE(cw->isEnabled()) << "no photo: no rotation";
    viewer.ShowPhoto(0, Bytes(64, 48), "a.jpg", "A", 7);
    EXPECT_TRUE(cw->isEnabled());
    EXPECT_TRUE(ccw->isEnabled());

    viewer.findChild<QCheckBox*>("CBoxCompare")->click();
    ASSERT_TRUE(viewer.Compare());
    EXPECT_TRUE(viewer.Pane(1).isVisible());
    EXPECT_FALSE(cw->isVisible());
    EXPECT_FALSE(ccw->isVisible());
    EXPECT_EQ(viewer.findChild<QLabel*>("LblPaneState1")->text(), "active");
    EXPECT_EQ(viewer.findChild<QLabel*>("LblPaneState2")->text(), "inactive");

    std::vector<int> activated;
    viewer.OnActivePaneChanged = [&](int pane) { activated.push_back(pane); };
    Mouse(viewer.Pane(1), QEvent::MouseButtonPress, QPoint(20, 20));
    Mouse(viewer.Pane(1), QEvent::MouseButtonRelease, QPoint(20, 20));
    EXPECT_EQ(viewer.ActivePane(), 1);
    EXPECT_EQ(viewer.findChild<QLabel*>("LblPaneState2")->text(), "active");
    EXPECT_EQ(viewer.findChild<QLabel*>("LblPaneState1")->text(), "inactive");
    bool rotated = false;
    viewer.OnRotate = [&](bool) { rotated = true; };
    QTest::keyClick(&viewer.Pane(1), Qt::Key_R);
    EXPECT_FALSE(rotated) << "no turning while comparing";

    // "C" leaves comparison: the first pane alone, active again.
    QTest::keyClick(&viewer.Pane(1), Qt::Key_C);
    EXPECT_FALSE(viewer.Compare());
    EXPECT_EQ(viewer.ActivePane(), 0);
    EXPECT_FALSE(viewer.Pane(1).isVisible());
    EXPECT_EQ(activated, (std::vector<int>{1, 0}));
    QTest::keyClick(&viewer.Pane(0), Qt::Key_R);
    EXPECT_TRUE(rotated);
    viewer.ClearAll();
    EXPECT_FALSE(cw->isEnabled());
    EXPECT_EQ(viewer.Entry(0), 0);
}

TEST(PhotoViewer, ScaleBarOneToOneWheelAndDraggingActOnBothPanes) {
    TPhotoViewer viewer;
    viewer.resize(1000, 600);
    viewer.show();
    viewer.SetCompare(true);
    viewer.ShowPhoto(0, Bytes(1600, 1200), "a.jpg", "A", 1);
    viewer.ShowPhoto(1, Bytes(1600, 1200), "b.jpg", "B", 2);
    QApplication::processEvents();
    EXPECT_LT(viewer.ShownScale(), 100) << "fitted at first";

    viewer.findChild<QToolButton*>("SBOneToOne")->click();
    EXPECT_EQ(viewer.Pane(0).ShownScale(), 100);
    EXPECT_EQ(viewer.Pane(1).ShownScale(), 100);
    EXPECT_EQ(viewer.findChild<QSlider*>("TrackBarScale")->value(), 100);
    EXPECT_EQ(viewer.findChild<QLabel*>("LblScale")->text(), "100 %");
    EXPECT_EQ(viewer.Pane(0).Picture().width(), 1600) << "decoded at full size for 1:1";

    viewer.findChild<QSlider*>("TrackBarScale")->setValue(50);
    EXPECT_EQ(viewer.Pane(1).ShownScale(), 50);
    viewer.SetScale(100);

    // The wheel zooms by 1.1 around the cursor: the photo point under it stays.
    TPhotoPane& pane = viewer.Pane(0);
    const QPoint at(60, 80);
    const TPaneView before = pane.View();
    const double px = before.CentreX + (at.x() - pane.width() / 2.0) / before.Factor;
    const double py = before.CentreY + (at.y() - pane.height() / 2.0) / before.Factor;
    Wheel(pane, at, 1);
    EXPECT_EQ(pane.ShownScale(), 110);
    EXPECT_EQ(viewer.Pane(1).ShownScale(), 110);
    EXPECT_NEAR(pane.View().ScreenX(px, pane.width()), at.x(), 0.5);
    EXPECT_NEAR(pane.View().ScreenY(py, pane.height()), at.y(), 0.5);

    // Dragging moves the photo with the mouse.
    const TPaneView start = pane.View();
    Mouse(pane, QEvent::MouseButtonPress, QPoint(200, 200));
    Mouse(pane, QEvent::MouseMove, QPoint(240, 230));
    Mouse(pane, QEvent::MouseButtonRelease, QPoint(240, 230));
    EXPECT_NEAR(pane.View().CentreX, start.CentreX - 40 / start.Factor, 1e-6);
    EXPECT_NEAR(pane.View().CentreY, start.CentreY - 30 / start.Factor, 1e-6);
    // So do the arrow keys; "0" fits again.
    QTest::keyClick(&pane, Qt::Key_Left);
    EXPECT_LT(pane.View().CentreX, start.CentreX - 40 / start.Factor);
    QTest::keyClick(&pane, Qt::Key_0);
    EXPECT_TRUE(pane.Fitted());
    EXPECT_TRUE(viewer.Pane(1).Fitted());
}

TEST(PhotoViewer, LargePhotosDecodeOnAWorkerAtTheSizeShown) {
    TPhotoPane pane;
    pane.resize(800, 600);
    pane.show();
    pane.SetPhoto(Bytes(3200, 2400), "big.jpg");
    EXPECT_TRUE(pane.Decoding()) << "the interface thread does not wait for it";
    EXPECT_TRUE(pane.Picture().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!pane.Picture().isNull(), 10000);
    EXPECT_EQ(pane.Picture().width(), 800) << "a quarter of the photo covers the pane";
    pane.SetScale(100);
    QTRY_COMPARE_WITH_TIMEOUT(pane.Picture().width(), 3200, 10000);
    // A photo shown meanwhile wins over a decode still under way.
    pane.SetFit();
    pane.SetPhoto(Bytes(3200, 2400), "other.jpg");
    pane.SetPhoto(Bytes(64, 48), "small.jpg");
    EXPECT_EQ(pane.Picture().width(), 64) << "small photos decode at once";
    QTest::qWait(300);
    EXPECT_EQ(pane.Picture().width(), 64);
}

// ---- in the main window

class AlbumViewer : public TMainWindowRun {
protected:
    void SetUp() override {
        TMainWindowHome::SetUp();
        store.Write("ExpertMode", "TRUE");
        TGeoDB db;
        db.SetDBName(home / "trip");
        // Opening selects entry 1; a photo there would show at once.
        TMemoryStream note;
        note.Data = {'n', 'o', 't', 'e'};
        TEntryFields comment;
        comment.Tag = 9;
        db.AddBlobFromStream("note.txt", note, comment, TBlobHeader{});
        for (int i = 0; i < 3; ++i) {
            TMemoryStream bytes;
            bytes.Data = Jpeg(64, 48);
            TEntryFields f;
            f.Tag = btPhoto;
            f.LowLat = f.HighLat = i == 1 ? 0.0f : 47.0f;
            f.LowLong = f.HighLong = i == 1 ? 0.0f : 11.0f;
            photo[i] = db.AddBlobFromStream("p" + std::to_string(i + 1) + ".jpg", bytes, f, TBlobHeader{});
        }
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    TPhotoViewer& Viewer(TFrmMain& window) { return window.Album().Page().Viewer(); }
    void ShowAlbum(TFrmMain& window) {
        window.findChild<QTabWidget*>("PageControl")->setCurrentWidget(&window.Album().Page());
        QApplication::processEvents();
    }
    int photo[3] = {};
};

TEST_F(AlbumViewer, TheRotateButtonTurnsTheFirstPanesPhotoAndItsThumbnail) {
    auto window = Start({1200, 900});
    ShowAlbum(*window);
    TPhotoViewer& viewer = Viewer(*window);
    EXPECT_FALSE(viewer.Compare());
    window->Album().AlbumShowPhoto(photo[0]);
    ASSERT_EQ(viewer.Entry(0), photo[0]);
    EXPECT_EQ(viewer.Pane(0).PhotoSize(), QSize(64, 48));

    viewer.findChild<QToolButton*>("SBRotateCW")->click();
    EXPECT_EQ(viewer.Pane(0).PhotoSize(), QSize(48, 64)) << "shown turned";
    TGeoDB& db = window->GeoDB1();
    TMemoryStream stream;
    TBlobHeader header;
    ASSERT_TRUE(db.RetrieveBLOB(photo[0], stream, header));
    EXPECT_EQ(ReadImageInfo(stream.Data.data(), stream.Data.size()).Width, 48);
    const int32_t id = db.GetEntry(photo[0]).ItemId;
    const auto& thumbs = window->Album().Thumbs();
    const auto record = std::find_if(thumbs.begin(), thumbs.end(), [&](const TThumbRecord& r) { return r.ItemId == id; });
    ASSERT_NE(record, thumbs.end());
    EXPECT_EQ(record->Width, 48);
    EXPECT_EQ(record->Height, 64);
    EXPECT_EQ(LoadThumbnailIndex(db), thumbs) << "the index is saved";

    QTest::keyClick(&viewer.Pane(0), Qt::Key_L);
    EXPECT_EQ(viewer.Pane(0).PhotoSize(), QSize(64, 48));
    Quit(*window);
}

TEST_F(AlbumViewer, DoubleClickAndPopUpActOnThePhotoOfTheirPane) {
    auto window = Start({1200, 900});
    ShowAlbum(*window);
    TPhotoViewer& viewer = Viewer(*window);
    viewer.SetCompare(true);
    window->Album().AlbumShowPhoto(photo[0]);
    viewer.SetActivePane(1);
    window->Album().AlbumShowPhoto(photo[1]);
    EXPECT_EQ(viewer.Entry(0), photo[0]);
    EXPECT_EQ(viewer.Entry(1), photo[1]) << "the chosen photo goes to the active pane";

    prompt.AnswerMessage(mrOk);
    QTest::mouseDClick(&viewer.Pane(1), Qt::LeftButton);
    EXPECT_EQ(prompt.MessageTexts().back(), "This photo has no position.");

    std::vector<std::string> opened;
    window->Album().Viewer().OpenWebAddress = [&](const std::string& address) { opened.push_back(address); };
    window->Album().Viewer().ShowPositionInWebMap(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("googlemap.php?lat=47.000000&long=11.000000&mag=14"), std::string::npos) << opened[0];
    prompt.AnswerMessage(mrOk);
    window->Album().Viewer().ShowPositionInWebMap(1);
    EXPECT_EQ(prompt.MessageTexts().back(), "This photo has no position.");
    EXPECT_EQ(opened.size(), 1u);

    // The pop-up of an empty pane offers nothing; turning is not offered
    // while comparing.
    viewer.ClearPane(1);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), viewer.Pane(1).mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&viewer.Pane(1), &event);
    QMenu& menu = window->Album().Viewer().PaneMenu();
    EXPECT_FALSE(menu.findChild<QAction*>("PopMen_SetStateFlags")->isEnabled());
    EXPECT_FALSE(menu.findChild<QAction*>("PopmenShowPhotoPositiononGoogleMap1")->isEnabled());
    EXPECT_FALSE(menu.findChild<QAction*>("PopMenRotatePhotoCW")->isVisible());
    menu.close();
    prompt.AnswerMessage(mrOk);
    QTest::mouseDClick(&viewer.Pane(1), Qt::LeftButton);
    EXPECT_EQ(prompt.MessageTexts().back(), "No photo is selected.");

    // Another database: both panes are emptied.
    window->Database().MenReopenClick(home / "trip.kvlgds");
    EXPECT_EQ(viewer.Entry(0), 0);
    EXPECT_EQ(viewer.Entry(1), 0);
    Quit(*window);
}

TEST_F(AlbumViewer, RenamingRunsTheToolAndAppliesTheNamesItReturns) {
    const fs::path tool = home / "fake-rename.sh";
    std::ofstream(tool) << "#!/bin/sh\n"
                           "dir=$(dirname \"$1\")\n"
                           "printf '2\\r\\n<p1.jpg>=<Lake_1.jpg>\\r\\n<p2.jpg>=<p3.jpg>\\r\\n' > \"$dir\"/'$renamed$_$tvrename.txt'\n";
    fs::permissions(tool, fs::perms::owner_all);
    auto window = Start({1200, 900});
    window->Photos().RenameTool = tool.string();
    select.Selections.push_back({photo[0], photo[1]});
    prompt.AnswerMessage(mrOk);
    window->Photos().MenRenameMultiplePhotosClick();
    const std::string report = prompt.MessageTexts().back();
    EXPECT_EQ(report.substr(0, report.find('\n')), "One photo has been renamed.");
    EXPECT_NE(report.find("p2.jpg -> p3.jpg: Another entry has that name."), std::string::npos) << report;
    TGeoDB& db = window->GeoDB1();
    EXPECT_EQ(db.GetEntry(photo[0]).Name, "Lake_1.jpg");
    EXPECT_EQ(db.GetEntry(photo[1]).Name, "p2.jpg") << "p3.jpg is taken";
    ASSERT_EQ(select.Chooser.size(), 1u);
    EXPECT_EQ(select.Chooser[0].Title, "Select photos");
    EXPECT_FALSE(fs::exists(fs::path(home / "work") / kRenameRequestFile));

    // Without the tool nothing is asked of the database.
    window->Photos().RenameTool = home / "missing-tool";
    select.Selections.push_back({photo[0]});
    prompt.AnswerMessage(mrOk);
    window->Photos().MenRenameMultiplePhotosClick();
    EXPECT_NE(prompt.MessageTexts().back().find("missing-tool"), std::string::npos);
    Quit(*window);
}

// ---- the preview window and the renaming tool's window

TEST_F(AlbumViewer, ThePreviewShowsEntriesByNameAndFilesAndPrints) {
    auto window = Start({1200, 900});
    TBabelfish2000 bf("Velmora");
    TFrmPhotoPopup popup(bf);
    TGeoDB& db = window->GeoDB1();
    ASSERT_TRUE(popup.ShowEntry(db, photo[0]));
    EXPECT_EQ(popup.CaptionText(), "[p1.jpg]");
    EXPECT_EQ(popup.Pane().PhotoSize(), QSize(64, 48));
    EXPECT_FALSE(popup.ShowEntry(db, FindThumbnailOf(db, db.GetEntry(photo[0]).ItemId) + 1000));
    EXPECT_TRUE(PreviewableName("A.JPEG"));
    EXPECT_TRUE(PreviewableName("scan.Bmp"));
    EXPECT_FALSE(PreviewableName("track.nmea"));

    const fs::path file = home / "file.jpg";
    const std::vector<uint8_t> bytes = Jpeg(100, 50);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(popup.ShowFile(file.string(), "From disk"));
    EXPECT_EQ(popup.CaptionText(), "From disk");
    EXPECT_EQ(popup.Pane().PhotoSize(), QSize(100, 50));
    EXPECT_FALSE(popup.ShowFile(home / "none.jpg"));
    popup.findChild<QPushButton*>("SBOneToOne")->click();
    EXPECT_EQ(popup.Pane().ShownScale(), 100);
    popup.findChild<QPushButton*>("SBZoomIn")->click();
    EXPECT_EQ(popup.Pane().ShownScale(), 110);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(home / "photo.pdf"));
    popup.PrintTo(printer);
    EXPECT_GT(fs::file_size(home / "photo.pdf"), 1000u);
    popup.close();
    Quit(*window);
}

TEST(RenameWindow, ThePatternPreviewsTheNamesAndOnlyChangedNamesGoBack) {
    TBabelfish2000 bf("Velmora");
    TFrmRename window(bf, {{45488.58567129629, "IMG_1.jpg"}, {45488.6, "IMG_2.jpg"}});
    TRenamePattern pattern;
    pattern.Prefix = "Lake";
    window.SetPattern(pattern);
    EXPECT_EQ(window.NewNames(), (std::vector<std::string>{"Lake_2024-07-15_001.jpg", "Lake_2024-07-15_002.jpg"}));
    auto* grid = window.findChild<QTableWidget*>("GridRename");
    ASSERT_NE(grid, nullptr);
    grid->item(1, 2)->setText("IMG_2.jpg");  // edited back by hand
    EXPECT_EQ(window.Pairs(), (std::vector<TRenamePair>{{"IMG_1.jpg", "Lake_2024-07-15_001.jpg"}}));
    grid->item(1, 2)->setText("lake_2024-07-15_001.JPG");
    EXPECT_EQ(grid->item(0, 3)->text(), "The name is given twice.");
    grid->item(1, 2)->setText("a/b.jpg");
    EXPECT_EQ(grid->item(1, 3)->text(), "The new name holds a path separator.");
    EXPECT_TRUE(grid->item(0, 3)->text().isEmpty());
}

}  // namespace
}  // namespace velmora::test
