// The map view widget: what a frame holds (empty message, map at and below
// the cache limit, graticule, markers, frame), mouse panning, zooming and
// the rubber band, and loading map images with the pixel limit.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "KVL_Error.h"
#include "TGeoMap.h"
#include "TSymbolRepository.h"

using namespace velmora;

namespace {

// 16 x 16 blocks of one colour each, so that a scaled copy can be checked at
// block centres whatever the filter.
QImage Blocks(int w, int h) {
    // Red follows the block column, green the block row and blue alternates 0 and 200 as a
    // checkerboard, so neighbouring blocks always differ in blue.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = qRgb((x / 16) * 7 % 256, (y / 16) * 11 % 256, ((x / 16 + y / 16) % 2) * 200);
    }
    return img;
}

// Must stay the same formula as Blocks: tests compare a view pixel with the colour of the image
// pixel it should show.
QRgb BlockColour(int x, int y) { return qRgb((x / 16) * 7 % 256, (y / 16) * 11 % 256, ((x / 16 + y / 16) % 2) * 200); }

void Mouse(TGeoMap& map, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // sendEvent delivers the event synchronously, so the view has handled it when Mouse returns;
    // the global position is derived from the widget position.
    QMouseEvent event(type, QPointF(pos), map.mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    QApplication::sendEvent(&map, &event);
}

void Move(TGeoMap& map, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton) {
    // A move event carries no changing button; buttons lists what is held, Left by default,
    // NoButton for a move without a drag.
    Mouse(map, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

// A plate carrée calibration of a 2000 x 1500 map: 60 pixels per degree,
// top-left at 57.5° N 10° W.
void CalibratePlateCarree(TGeoMap& map) {
    // Nine points: the corners, edge midpoints and centre; e.g. (0, 750) gives 57.5 - 12.5 = 45°
    // N, 10° W.
    for (int x : {0, 1000, 2000})
        for (int y : {0, 750, 1500}) map.Calibration().AddCalibPoint(x, y, 57.5 - y / 60.0, -10 + x / 60.0);
}

bool HasPixel(const QImage& img, QRect area, const std::function<bool(QColor)>& test) {
    // Bounds are inclusive: QRect's bottom and right are its last row and column.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixelColor(x, y))) return true;
    return false;
}

TEST(GeoMap, NewViewHasItsDefaultsAndClampsItsProperties) {
    TGeoMap map;
    EXPECT_EQ(map.width(), 500);
    EXPECT_EQ(map.height(), 400);
    EXPECT_TRUE(map.AllowPan());
    EXPECT_TRUE(map.AntiAlias());
    EXPECT_EQ(map.CalibModel(), cmBiquadraticPn);
    EXPECT_DOUBLE_EQ(map.CacheMagLimit(), 2.0 / 3);
    EXPECT_EQ(map.ColorBackGnd(), QColor(192, 192, 192));
    EXPECT_EQ(map.ColorGraticule(), QColor(0, 0, 255));
    EXPECT_EQ(map.ColorCalibPoints(), QColor(255, 0, 0));
    EXPECT_EQ(map.ColorFrame(), QColor(0, 0, 0));
    EXPECT_TRUE(map.ConfinePanToMapImage());
    EXPECT_EQ(map.EmptyMsg(), "GeoMap: empty");
    EXPECT_EQ(map.FrameStyle(), fsSimple);
    EXPECT_EQ(map.GratLineDist(), 0);
    EXPECT_EQ(map.MouseAction(), maPan);
    EXPECT_EQ(map.ShowGraticule(), sgNone);
    EXPECT_EQ(map.Magnification(), 1);

    // Out-of-range values are clamped, not refused: magnification to 0.1 to 10, the cache limit to
    // 0 to 2/3 and the graticule distance to at most 60.
    map.SetMagnification(12);
    EXPECT_EQ(map.Magnification(), 10);
    map.SetMagnification(0.05);
    EXPECT_EQ(map.Magnification(), 0.1);
    map.SetCacheMagLimit(-1);
    EXPECT_EQ(map.CacheMagLimit(), 0);
    map.SetCacheMagLimit(0.9);
    EXPECT_DOUBLE_EQ(map.CacheMagLimit(), 2.0 / 3);
    map.SetGratLineDist(75);
    EXPECT_EQ(map.GratLineDist(), 60);
    // Panning and the mouse action are one setting: no pan means maNone, and a zoom action reads
    // back as no pan.
    map.SetAllowPan(false);
    EXPECT_EQ(map.MouseAction(), maNone);
    map.SetMouseAction(maZoomWind);
    EXPECT_FALSE(map.AllowPan());
}

TEST(GeoMap, EmptyViewShowsItsMessageInTheFrameColour) {
    TGeoMap map;
    map.SetColorFrame(QColor(255, 0, 0));
    map.SetEmptyMsg("nothing to show here");
    // Render draws into the back buffer, which the test reads without showing the widget.
    map.Render();
    const QImage& img = map.BackBuffer();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0));  // fsSimple: black whatever ColorFrame
    EXPECT_EQ(img.pixelColor(250, 200), QColor(192, 192, 192));
    // Loose thresholds let anti-aliased text edges count as red.
    auto red = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    EXPECT_TRUE(HasPixel(img, QRect(10, 10, 120, 20), red));
    EXPECT_FALSE(HasPixel(img, QRect(2, 2, 7, 390), red));    // nothing left of x = 10
    EXPECT_FALSE(HasPixel(img, QRect(2, 2, 490, 7), red));    // nor above y = 10
    EXPECT_FALSE(HasPixel(img, QRect(2, 60, 490, 330), red));  // one line only
}

TEST(GeoMap, FrameStyles) {
    struct Case { TFrameStyle style; QColor corner, inner; };
    const QColor bg(192, 192, 192);
    for (const Case& c : {Case{fsNone, bg, bg}, Case{fsSimple, Qt::black, bg},
                          Case{fsLowered, QColor(128, 128, 128), Qt::black},
                          Case{fsRaised, QColor(192, 192, 192), Qt::white}}) {
        TGeoMap map;
        map.SetFrameStyle(c.style);
        // An empty message keeps text out of the sampled pixels.
        map.SetEmptyMsg("");
        map.Render();
        // Column 0 is the outer frame line and column 1 the inner one at mid height: lowered is
        // grey over black, raised light grey over white, simple a single black line.
        EXPECT_EQ(map.BackBuffer().pixelColor(0, 100), c.corner) << c.style;
        EXPECT_EQ(map.BackBuffer().pixelColor(1, 100), c.inner) << c.style;
    }
}

TEST(GeoMap, MapAtMagnificationOneIsCopiedPixelForPixel) {
    TGeoMap map;
    QImage img = Blocks(1000, 800);
    map.AssignMapImage(img);
    // An assigned image has no file, hence the placeholder name.
    EXPECT_EQ(map.MapImageName(), "$unknown$");
    EXPECT_EQ(map.MapWidth(), 1000);
    map.SetPan({37, 51});
    map.Render();
    const QImage& back = map.BackBuffer();
    for (QPoint s : {QPoint(1, 1), QPoint(100, 200), QPoint(498, 398), QPoint(17, 333)})
        EXPECT_EQ(back.pixel(s), img.pixel(s + QPoint(37, 51))) << s.x() << "," << s.y();
    EXPECT_EQ(map.CacheMagnification(), 0);  // above the cache limit: no cache
    EXPECT_EQ(map.CacheBuildCount(), 0);
}

TEST(GeoMap, ZoomCacheIsReusedUntilMagnificationOrAntiAliasChanges) {
    TGeoMap map;
    QImage img = Blocks(1600, 1200);
    map.AssignMapImage(img);
    // 0.5 is below the cache limit 2/3, so a scaled cache is built.
    map.SetMagnification(0.5);
    map.SetPan({96, 64});
    map.Render();
    EXPECT_EQ(map.CacheMagnification(), 0.5);
    EXPECT_EQ(map.CacheBuildCount(), 1);
    // Block centres: screen (sx, sy) shows image (2 sx + 96, 2 sy + 64).
    for (QPoint s : {QPoint(4 + 8 * 3, 4 + 8 * 5), QPoint(4 + 8 * 20, 4 + 8 * 30), QPoint(4 + 8 * 50, 4 + 8 * 40)})
        EXPECT_EQ(map.BackBuffer().pixel(s), BlockColour(2 * s.x() + 96, 2 * s.y() + 64)) << s.x() << "," << s.y();

    map.SetPan({200, 100});
    map.Render();
    EXPECT_EQ(map.CacheBuildCount(), 1);  // panning copies from the cache
    // A change of smoothing makes the cached copy stale.
    map.SetAntiAlias(false);
    map.Render();
    EXPECT_EQ(map.CacheBuildCount(), 2);
    QPoint s(4 + 8 * 10, 4 + 8 * 10);
    EXPECT_EQ(map.BackBuffer().pixel(s), BlockColour(2 * s.x() + 200, 2 * s.y() + 100));
    map.SetMagnification(1);  // above the limit: stretched, the cache stays
    map.Render();
    EXPECT_EQ(map.CacheBuildCount(), 2);
    EXPECT_EQ(map.BackBuffer().pixel(s), img.pixel(s + QPoint(200, 100)));
    // Back at 0.5 the cache kept from before still fits, so no rebuild.
    map.SetMagnification(0.5);
    map.Render();
    EXPECT_EQ(map.CacheBuildCount(), 2);
    // 0.25 differs from the cached 0.5 and rebuilds.
    map.SetMagnification(0.25);
    map.Render();
    EXPECT_EQ(map.CacheBuildCount(), 3);
    EXPECT_EQ(map.CacheMagnification(), 0.25);

    map.AssignMapImage(Blocks(800, 600));  // a new image invalidates the cache
    EXPECT_EQ(map.CacheMagnification(), 0);
    map.Render();
    EXPECT_EQ(map.CacheBuildCount(), 4);
}

TEST(GeoMap, MapSmallerThanTheViewLeavesTheBackgroundBeside) {
    TGeoMap map;
    map.AssignMapImage(Blocks(320, 160));
    map.SetMagnification(0.5);
    // At 0.5 the 320 x 160 map covers only 160 x 80 screen pixels from the top left; screen (20,
    // 20) shows image (40, 40) and (300, 200) lies beside the map.
    map.Render();
    EXPECT_EQ(map.BackBuffer().pixel(20, 20), BlockColour(40, 40));
    EXPECT_EQ(map.BackBuffer().pixelColor(300, 200), QColor(192, 192, 192));
}

TEST(GeoMap, GraticuleAndCalibrationMarkers) {
    TGeoMap map;
    QImage white(2000, 1500, QImage::Format_RGB32);
    white.fill(Qt::white);
    map.AssignMapImage(white);
    CalibratePlateCarree(map);
    map.SetFrameStyle(fsNone);
    map.SetGratLineDist(1);
    map.SetShowGraticule(sgLines);
    // Pan (800, 400) puts image (900, 450) at screen (100, 50), so the parallel runs along row 50
    // and the meridian down column 100; row 52 is off the line.
    map.SetPan({800, 400});
    map.Render();
    // Parallel 50° N at image y 450, meridian 5° E at image x 900.
    EXPECT_EQ(map.BackBuffer().pixelColor(300, 50), QColor(0, 0, 255));
    EXPECT_EQ(map.BackBuffer().pixelColor(100, 200), QColor(0, 0, 255));
    EXPECT_EQ(map.BackBuffer().pixelColor(300, 52), QColor(Qt::white));

    // The marker of the point at image (1000, 750): cross, red diamonds of
    // radius 8 and 10, a white one of radius 9 between.
    map.SetShowGraticule(sgPoints);
    // Pan (800, 600) puts the calibration point at image (1000, 750) on screen (200, 150).
    map.SetPan({800, 600});
    map.Render();
    const QImage& b = map.BackBuffer();
    const QColor red(255, 0, 0);
    EXPECT_EQ(b.pixelColor(200, 150 - 5), red);  // cross
    EXPECT_EQ(b.pixelColor(200 + 5, 150), red);
    EXPECT_EQ(b.pixelColor(200 + 8, 150), red);
    EXPECT_EQ(b.pixelColor(200 + 9, 150), QColor(Qt::white));
    EXPECT_EQ(b.pixelColor(200 + 10, 150), red);
    // Diamonds are measured in the sum of offsets: 4 + 4 = 8 and 5 + 5 = 10.
    EXPECT_EQ(b.pixelColor(200 + 4, 150 + 4), red);  // on the diamond of radius 8
    EXPECT_EQ(b.pixelColor(200 + 5, 150 + 5), red);  // radius 10
    EXPECT_EQ(b.pixelColor(200 + 11, 150), QColor(Qt::white));
    EXPECT_EQ(b.pixelColor(300, 50), QColor(Qt::white));  // no lines in sgPoints
}

TEST(GeoMap, LandmarksDataAndHighlightDrawInOrderOnTheBackBuffer) {
    TGeoMap map;
    map.resize(500, 400);
    map.AssignMapImage(Blocks(2000, 1500));
    CalibratePlateCarree(map);
    TSymbolRepository symbols;
    // (57.5 - 57) × 60 = 30 and (-9 + 10) × 60 = 60.
    map.AddLandmark(MakeLandmark(57.0, -9.0, 0, 1, "a", 0, symbols));  // pixel (60, 30)
    map.SetHighlightedLandmark(1);
    std::vector<std::string> calls;
    map.OnDrawLandmark = [&](TGeoMap&, bool&, QPainter&, TPixel at, const TLandMark&) {
        calls.push_back("landmark " + std::to_string(at.X) + "," + std::to_string(at.Y));
    };
    map.OnDataRendered = [&](TGeoMap&, QPainter& p) {
        calls.push_back("data");
        p.fillRect(150, 150, 10, 10, QColor(1, 2, 3));
    };
    map.Render();
    // The landmark is drawn, then the data callback runs, then the highlighted landmark is drawn
    // again on top.
    EXPECT_EQ(calls, (std::vector<std::string>{"landmark 60,30", "data", "landmark 60,30"}));
    EXPECT_EQ(map.BackBuffer().pixelColor(155, 155), QColor(1, 2, 3));
    // The default highlight leaves blue 8 pixels above the landmark.
    EXPECT_EQ(map.BackBuffer().pixelColor(60, 30 - 8), QColor(0, 0, 255));  // highlight line colour
    calls.clear();
    // Setting handled stops the view's own drawing: no landmark is counted and the highlight pixel
    // keeps the map colour.
    map.OnDrawLandmark = [&](TGeoMap&, bool& handled, QPainter&, TPixel, const TLandMark&) { handled = true; };
    map.Render();
    EXPECT_EQ(map.LandmarksDrawn(), 0);
    EXPECT_EQ(map.BackBuffer().pixel(60, 30 - 8), BlockColour(60, 30 - 8));
    calls.clear();
    map.ClearMap();  // an empty view has no map to draw on
    map.OnDataRendered = [&](TGeoMap&, QPainter&) { calls.push_back("data"); };
    map.Render();
    // The data callback is not called.
    EXPECT_TRUE(calls.empty());
}

TEST(GeoMap, MousePanMovesTheMapAndIsConfined) {
    TGeoMap map;
    map.AssignMapImage(Blocks(2000, 1500));
    int zoomPans = 0;
    map.OnZoomPan = [&](TGeoMap&) { ++zoomPans; };
    map.SetPan({500, 500});
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    // At magnification 1 the map pixel under the press is screen plus pan: (300 + 500, 300 + 500).
    EXPECT_EQ(map.MouseDownPixel(), (TPixel{800, 800}));
    Move(map, {300, 300});  // the first move anchors the drag
    Move(map, {250, 280});
    // Dragging by (-50, -20) moves the pan the opposite way, by (+50, +20).
    EXPECT_EQ(map.PanX(), 550);
    EXPECT_EQ(map.PanY(), 520);
    Move(map, {600, 200});  // outside the control: ignored
    EXPECT_EQ(map.PanX(), 550);
    Move(map, {0, 0});
    // The whole drag is (-300, -300) from the anchor, so the pan is 500 + 300 = 800 both ways.
    EXPECT_EQ(map.PanX(), 800);
    EXPECT_EQ(map.PanY(), 800);
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(zoomPans, 2);
    // The release records the final view once in the zoom history.
    ASSERT_EQ(map.ZoomHistory().Count(), 1);
    EXPECT_EQ(map.ZoomHistory().Latest(), (TViewState{800, 800, 1}));

    // Dragging the map far right is stopped at the image's left edge.
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    Move(map, {10, 10});
    Move(map, {490, 390});
    // 800 - 480 = 320 and 800 - 380 = 420.
    EXPECT_EQ(map.PanX(), 320);
    EXPECT_EQ(map.PanY(), 420);
    Move(map, {490, 390}, Qt::NoButton);  // moving without the button ends the drag
    Move(map, {100, 100});                // anchors a new one
    Move(map, {100, 50});
    // From the new anchor a 50-pixel move up adds 50: 420 + 50 = 470.
    EXPECT_EQ(map.PanY(), 470);

    map.SetConfinePanToMapImage(false);
    map.SetMouseAction(maPanVert);
    map.SetPan({0, 0});
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    Move(map, {100, 100});
    // The drag is (+50, +30); only the vertical part moves the pan, to 0 - 30.
    Move(map, {150, 130});
    EXPECT_EQ(map.PanX(), 0);  // vertical only
    EXPECT_EQ(map.PanY(), -30);  // not confined
}

TEST(GeoMap, ZoomDragZoomsAboutTheCentre) {
    TGeoMap map;
    map.AssignMapImage(Blocks(2000, 1500));
    map.SetMouseAction(maZoomDrag);
    map.SetPan({100, 100});
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(100, 200));
    Move(map, {100, 200});
    Move(map, {100, 100});
    EXPECT_DOUBLE_EQ(map.Magnification(), 1.25);
    // The view centre (250, 200) shows image (350, 300) and stays there: 350 - 250 / 1.25 = 150
    // and 300 - 200 / 1.25 = 140.
    EXPECT_EQ(map.PanX(), 150);
    EXPECT_EQ(map.PanY(), 140);
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The release stores the zoomed view.
    EXPECT_EQ(map.ZoomHistory().Latest(), (TViewState{150, 140, 1.25}));
}

TEST(GeoMap, ZoomWindowFitsTheRectangleAndRightButtonCancels) {
    TGeoMap map;
    map.AssignMapImage(Blocks(2000, 1500));
    map.SetMouseAction(maZoomWind);
    int zoomPans = 0;
    map.OnZoomPan = [&](TGeoMap&) { ++zoomPans; };

    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    Move(map, {300, 150});
    EXPECT_TRUE(map.ZoomWindowActive());
    // The rectangle is on the screen copy only, inverted; the back buffer
    // keeps the map.
    QImage screen = map.grab().toImage();
    EXPECT_EQ(map.BackBuffer().pixel(200, 100), BlockColour(200, 100));
    // Inverting XORs the colour; the alpha byte is masked off before comparing.
    EXPECT_EQ(screen.pixel(200, 100) & 0xFFFFFF, (BlockColour(200, 100) ^ 0xFFFFFF) & 0xFFFFFF);
    EXPECT_EQ(screen.pixel(200, 120), BlockColour(200, 120));  // no fill
    // A right-button release while the left is held cancels the rectangle; the left release that
    // follows does nothing and no zoom is reported.
    Mouse(map, QEvent::MouseButtonRelease, {300, 150}, Qt::RightButton, Qt::LeftButton);
    EXPECT_FALSE(map.ZoomWindowActive());
    EXPECT_EQ(map.ViewState(), (TViewState{0, 0, 1}));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    EXPECT_EQ(map.ViewState(), (TViewState{0, 0, 1}));
    EXPECT_EQ(zoomPans, 0);

    // Wider than high: the width fits.
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    Move(map, {300, 150});
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    // The 200 x 50 rectangle would allow 500 / 200 = 2.5 across and 400 / 50 = 8 down; the smaller
    // 2.5 wins. Left edge 100 becomes pan x, and the centre row 125 minus half of 400 / 2.5 = 160
    // gives pan y 45.
    EXPECT_EQ(map.ViewState(), (TViewState{100, 45, 2.5}));
    EXPECT_EQ(zoomPans, 1);

    // The corner is clamped to the control; higher than wide fits the height.
    map.SetMagnification(1);
    map.SetPan({0, 0});
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(400, 0));
    Move(map, {450, 900});  // clamped to y = 399
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(450, 399));
    // The 50 x 399 rectangle allows 10 across but 400 / 399 down, so the height decides.
    EXPECT_DOUBLE_EQ(map.Magnification(), 400.0 / 399);
    // A click without a rectangle changes nothing.
    TViewState before = map.ViewState();
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(map.ViewState(), before);
}

TEST(GeoMap, RubberBandCtrlOnlyContinuesAnActiveBand) {
    TGeoMap map;
    map.AssignMapImage(Blocks(2000, 1500));
    map.SetMouseAction(maRubberBand);
    map.SetPan({100, 50});
    std::vector<std::pair<std::string, TPixel>> events;
    map.OnBeginRubberBand = [&](TGeoMap&, TPixel p) { events.emplace_back("begin", p); };
    map.OnContinueRubberBand = [&](TGeoMap&, TPixel p) { events.emplace_back("continue", p); };
    map.OnEndRubberBand = [&](TGeoMap&, TPixel p) { events.emplace_back("end", p); };

    QTest::mousePress(&map, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));  // starts
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    Move(map, {60, 10}, Qt::NoButton);
    EXPECT_TRUE(map.RubberBandActive());
    QImage screen = map.grab().toImage();  // the line, inverted, on the screen copy only
    // The band line runs from (10, 10) to the cursor (60, 10); its middle (35, 10) shows image
    // (135, 60) at pan (100, 50).
    EXPECT_EQ(screen.pixel(35, 10) & 0xFFFFFF, (BlockColour(135, 60) ^ 0xFFFFFF) & 0xFFFFFF);
    EXPECT_EQ(map.BackBuffer().pixel(35, 10), BlockColour(135, 60));
    QTest::mousePress(&map, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));  // other buttons do nothing
    QTest::mousePress(&map, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 30));
    QTest::mousePress(&map, Qt::LeftButton, Qt::ControlModifier, QPoint(40, 30));
    // A press without Ctrl ends the active band.
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(50, 70));
    EXPECT_FALSE(map.RubberBandActive());
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // a new band
    // Each reported pixel is the press position plus the pan (100, 50); the right press reports
    // nothing.
    const std::vector<std::pair<std::string, TPixel>> expected{
        {"begin", {110, 60}}, {"continue", {120, 80}}, {"continue", {140, 80}}, {"end", {150, 120}},
        {"begin", {105, 55}}};
    EXPECT_EQ(events, expected);
}

TEST(GeoMap, MouseDownPositionConvertsThroughTheCalibration) {
    TGeoMap map;
    map.AssignMapImage(Blocks(2000, 1500));
    QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 240));
    QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, QPoint(300, 240));
    // An unfitted model gives no valid conversion, and the longitude then reads 0.
    map.Calibration().SetCalibModel(cmMillerCylindrical);  // unfitted: invalid
    EXPECT_EQ(map.MouseDownLong(), 0);
    map.Calibration().SetCalibModel(cmBiquadraticPn);
    CalibratePlateCarree(map);
    // 240 / 60 = 4 degrees below 57.5° N and 300 / 60 = 5 degrees east of 10° W.
    EXPECT_NEAR(map.MouseDownLat(), 57.5 - 240 / 60.0, 1e-9);
    EXPECT_NEAR(map.MouseDownLong(), -10 + 300 / 60.0, 1e-9);
    // The map spans 57.5° N down to 32.5° N, so 50° N is inside and 60° N is not.
    EXPECT_TRUE(map.InsideMapCorners(50, 5));
    EXPECT_FALSE(map.InsideMapCorners(60, 5));
}

TEST(GeoMap, ViewOperationsFollowTheMap) {
    TGeoMap map;
    map.AssignMapImage(Blocks(2000, 1500));
    CalibratePlateCarree(map);
    map.CenterOnLatLong(50, 5);  // pixel (900, 450)
    // (900, 450) centred in the 500 x 400 view: pan (900 - 250, 450 - 200).
    EXPECT_EQ(map.ViewState(), (TViewState{650, 250, 1}));
    map.CenterOnPixel({1990, 1490});
    // Centring would need pan (1740, 1290); it is confined to (2000 - 500, 1500 - 400).
    EXPECT_EQ(map.ViewState(), (TViewState{1500, 1100, 1}));
    map.ZoomToFit();
    // 500 / 2000 = 0.25 is smaller than 400 / 1500, so the width decides.
    EXPECT_EQ(map.ViewState(), (TViewState{0, 0, 0.25}));
    map.SetPan({-50, 9000});
    map.ConfinePan();
    EXPECT_EQ(map.ViewState(), (TViewState{0, 0, 0.25}));  // the whole map fits

    int renders = 0;
    map.OnDataRendered = [&](TGeoMap&, QPainter&) { ++renders; };
    map.grab();
    EXPECT_EQ(renders, 1);
    // While painting is suspended a grab renders nothing, even after the view changes.
    map.SuspendPainting(true);
    map.SetMagnification(2);
    map.CenterOnPixel({1000, 750});
    map.grab();
    EXPECT_EQ(renders, 1);
    map.SuspendPainting(false);
    map.grab();
    map.grab();  // nothing changed since: the back buffer is shown again
    // Resuming renders once for the pending changes.
    EXPECT_EQ(renders, 2);
}

TEST(GeoMap, ClipboardImageIsTheViewFramedInBlack) {
    TGeoMap map;
    map.AssignMapImage(Blocks(600, 500));
    map.SetFrameStyle(fsNone);
    QImage out = map.ViewImage();
    ASSERT_EQ(out.size(), QSize(500, 400));
    // The copy gets a black frame two pixels wide over the view's edge, and the map shows from (2,
    // 2) on.
    EXPECT_EQ(out.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(498, 398), QColor(Qt::black));
    EXPECT_EQ(out.pixelColor(1, 200), QColor(Qt::black));
    EXPECT_EQ(out.pixel(2, 2), BlockColour(2, 2));
    EXPECT_EQ(out.pixel(250, 200), BlockColour(250, 200));
    EXPECT_NE(out.pixel(0, 0), BlockColour(0, 0));
    map.CopyViewToClipboard();
    // The clipboard may return another format, so it is converted before comparing.
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), out);
}

// ---------------------------------------------------------------- loading

class GeoMapFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    // Fails the test if the image cannot be written, yet still returns the path.
    std::string Save(const char* name, const QImage& img, const char* format) const {
        EXPECT_TRUE(img.save(dir_.filePath(name), format));
        return Path(name);
    }
    // A real small file whose header claims another size.
    std::string WithHeaderSize(const char* name, const char* format, int w, int h) const {
        std::string path = Save(name, Blocks(32, 32), format);
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // A BMP info header keeps width at bytes 18 to 21 and height at 22 to 25, least
        // significant byte first.
        if (std::string(format) == "BMP") {
            for (int i = 0; i < 4; ++i) {
                bytes[18 + i] = static_cast<char>((w >> (8 * i)) & 0xFF);
                bytes[22 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
            }
        } else {
            // Else JPEG: after the baseline frame marker FF C0 come a two-byte length and a
            // precision byte, then height and width as big-endian 16-bit values at offsets 5 and
            // 7.
            int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
            EXPECT_GT(sof, 0);
            bytes[sof + 5] = static_cast<char>(h >> 8);
            bytes[sof + 6] = static_cast<char>(h & 0xFF);
            bytes[sof + 7] = static_cast<char>(w >> 8);
            bytes[sof + 8] = static_cast<char>(w & 0xFF);
        }
        // The bytes keep their length, so writing over the start replaces the header in place.
        file.seek(0);
        file.write(bytes);
        return path;
    }
    // Deleted with its files when the fixture ends.
    QTemporaryDir dir_;
};

TEST_F(GeoMapFiles, JpegAndBitmapLoadByLowerCasedExtension) {
    TGeoMap map;
    for (const char* name : {"a.jpg", "b.JPEG", "c.Bmp"}) {
        // The format to save in follows the lower-cased suffix, so the JPEG and Bmp spellings are
        // covered.
        std::string ext = QFileInfo(name).suffix().toLower().toStdString();
        std::string path = Save(name, Blocks(300, 200), ext == "bmp" ? "BMP" : "JPG");
        map.SetPan({10, 10});
        map.LoadMapImage(path);
        EXPECT_EQ(map.MapImageName(), path);
        EXPECT_EQ(map.MapWidth(), 300) << name;
        EXPECT_EQ(map.MapHeight(), 200) << name;
        // Loading a map resets the pan set before it.
        EXPECT_EQ(map.PanX(), 0);
        EXPECT_EQ(map.MapImage().format(), QImage::Format_RGB32);
    }
    // A picture of another type is not a map: the view empties.
    std::string png = Save("d.png", Blocks(40, 40), "PNG");
    map.LoadMapImage(png);
    EXPECT_EQ(map.MapImageName(), "");
    EXPECT_EQ(map.MapWidth(), 0);
}

TEST_F(GeoMapFiles, MissingFileEmptiesTheView) {
    TGeoMap map;
    map.LoadMapImage(Save("map.jpg", Blocks(300, 200), "JPG"));
    // No exception: a file that is missing only empties the view.
    map.LoadMapImage(Path("gone.jpg"));
    EXPECT_EQ(map.MapImageName(), "");
    EXPECT_EQ(map.MapWidth(), 0);
    EXPECT_EQ(map.MapHeight(), 0);
    map.Render();
    auto dark = [](QColor c) { return c.value() < 80; };
    EXPECT_TRUE(HasPixel(map.BackBuffer(), QRect(10, 10, 100, 20), dark));  // the empty message
}

TEST_F(GeoMapFiles, MapImageRequestChoosesTheFileAndProgressIsReported) {
    TGeoMap map;
    std::string real = Save("extracted.jpg", Blocks(300, 200), "JPG");
    map.OnMapImageRequest = [&](TGeoMap&, std::string& name) {
        if (name == "stored map.jpg") name = real;
    };
    std::vector<int> progress;
    map.OnDataLoading = [&](TGeoMap&, TLoadStage, int percent, const std::string&) { progress.push_back(percent); };
    map.LoadMapImage("stored map.jpg");
    // The request handler swaps the file to read, but the view keeps the requested name.
    EXPECT_EQ(map.MapImageName(), "stored map.jpg");  // the name as given
    EXPECT_EQ(map.MapWidth(), 300);
    ASSERT_FALSE(progress.empty());
    // Progress is reported from 0 to 100.
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(GeoMapFiles, PixelLimitIsCheckedFromTheHeaderBeforeDecoding) {
    TGeoMap map;
    std::string good = Save("good.jpg", Blocks(300, 200), "JPG");
    map.LoadMapImage(good);
    struct Case { const char* name; const char* format; int w, h; };
    // 6200 × 6200 = 38,440,000 and 38,000,001 × 1 both pass the 38,000,000-pixel limit, though
    // each file holds only 32 x 32 pixels; the size comes from the header before decoding.
    for (const Case& c : {Case{"big.jpg", "JPG", 6200, 6200}, Case{"big.bmp", "BMP", 6200, 6200},
                          Case{"wide.bmp", "BMP", 38000001, 1}}) {
        std::string path = WithHeaderSize(c.name, c.format, c.w, c.h);
        try {
            map.LoadMapImage(path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EKVLGeoMapError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Component \"GeoMap1\": Cannot use map image, maximum of 38000000 pixels exceeded (size of map is " +
                          std::to_string(c.w) + " x " + std::to_string(c.h) + ")");
        }
        // The rejected file leaves the earlier map and its name in place.
        EXPECT_EQ(map.MapImageName(), good) << c.name;  // the previous map stays
        EXPECT_EQ(map.MapWidth(), 300) << c.name;
    }
    // A 1-bit image keeps the test small; the limit is on pixels.
    EXPECT_THROW(map.AssignMapImage(QImage(6200, 6200, QImage::Format_Mono)), EKVLGeoMapError);
    EXPECT_EQ(map.MapImageName(), good);
}

TEST_F(GeoMapFiles, DamagedImageRaisesAndKeepsTheMap) {
    TGeoMap map;
    std::string good = Save("good.jpg", Blocks(300, 200), "JPG");
    map.LoadMapImage(good);
    QFile bad(dir_.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    bad.close();
    // Undecodable data raises an input/output error and leaves the earlier map.
    EXPECT_THROW(map.LoadMapImage(Path("bad.jpg")), EInOutError);
    EXPECT_EQ(map.MapImageName(), good);
}

TEST_F(GeoMapFiles, CalibrationRoundTripLoadsTheNamedImage) {
    TGeoMap map;
    std::string image = Save("Europe Map.JPG", Blocks(2000, 1500), "JPG");
    map.LoadMapImage(image);
    CalibratePlateCarree(map);
    // The calibration goes both to a file and to a string.
    map.SaveCalibration(Path("map.xml"), "myDataID");
    std::string stream;
    map.SaveCalibration(stream, "myDataID");
    EXPECT_NE(stream.find("<geomap sig=\"KVLCSuite\""), std::string::npos);

    TGeoMap other;
    // A missing calibration file returns false rather than raising.
    EXPECT_FALSE(other.LoadCalibration(Path("none.xml"), "myDataID"));
    other.LoadCalibration(Path("map.xml"), "myDataID");
    // The file keeps the name lower-cased; the image is still found.
    EXPECT_EQ(other.MapWidth(), 2000);
    EXPECT_EQ(other.Calibration().Data().NumCalPoints, 9);
    bool valid = false;
    // Image row 750 is 12.5 degrees below 57.5° N: 45° N.
    EXPECT_NEAR(other.Calibration().PixelToLat(0, 750, valid), 45, 1e-6);
    other.ClearMap();
    // ClearMap drops the image name and all calibration points.
    EXPECT_EQ(other.MapImageName(), "");
    EXPECT_EQ(other.Calibration().Data().NumCalPoints, 0);
}

}  // namespace
