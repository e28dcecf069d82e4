// The map calibration procedure through the main window: a map projected
// with an outside tool calibrated by clicks, stored, loaded, adjusted and
// stored again; and the map extension wizard on two overlapping crops.
#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "CalibrationController.h"
#include "DatabaseController.h"
#include "MapController.h"
#include "CalibrationFile.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "ProgramSettings.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "StoredMaps.h"
#include "TCalibrationPage.h"
#include "TDatabasePage.h"
#include "TFrmExtendMap.h"
#include "TFrmMain.h"
#include "TMapPage.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

fs::path ProjFolder() {
    // A set but empty VELMORA_SHARED_DATA is ignored, and the path built into the program is used.
    if (const char* env = std::getenv("VELMORA_SHARED_DATA"); env && *env) return fs::path(env) / "proj";
    return fs::path(VELMORA_SHARED_DATA) / "proj";
}

// id -> point of a PROJ point file.
std::map<int, TCalibPoint> ReadPoints(const fs::path& file) {
    // The first line is skipped as a header. Each later line must read "id lat long x y"; lines
    // that fail to parse are dropped, and a repeated id keeps its last line.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::map<int, TCalibPoint> points;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int id = 0;
        TCalibPoint p;
        if (fields >> id >> p.Lat >> p.Long >> p.X >> p.Y) points[id] = p;
    }
    return points;
}

void WriteJpeg(const fs::path& file, const TBitmap& bitmap) {
    // Quality 95. The temporary ofstream is closed at the end of the statement, so the file is
    // complete before any later reading.
    const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 95);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
}

bool MenuEnabled(TFrmMain& window, const char* name) {
    auto* menu = window.findChild<QMenu*>(name);
    // A missing menu is recorded as a failure and reported as disabled, instead of being
    // dereferenced.
    EXPECT_NE(menu, nullptr) << name;
    return menu != nullptr && menu->menuAction()->isEnabled();
}

int Entry(TGeoDB& db, const std::string& name) {
    // Matches the whole name. The tests treat a result above 0 as found.
    return db.FindEntry(ExactNamePattern(name));
}

// Runs in expert mode over an empty trip database named in LastDB. Start installs hooks so that
// coordinate questions and web addresses are answered by the test and not by dialogs.
class CalibrationProcedure : public TMainWindowRun {
protected:
    void SetUp() override {
        TMainWindowHome::SetUp();
        store.Write("ExpertMode", "TRUE");
        // Naming the database and then naming none leaves an empty trip database on disk for
        // LastDB to open.
        TGeoDB db;
        db.SetDBName(home / "trip");
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    // Hides TMainWindowRun::Start, so every window started here has the hooks below.
    std::unique_ptr<TFrmMain> Start() {
        auto window = TMainWindowRun::Start();
        // The coordinate dialog answers from the point table by pixel.
        window->Calibration().AskCalibPoint = [this](const TCalibPoint& at, bool) -> std::optional<TCalibPoint> {
            asked.push_back({at.X, at.Y});
            for (const auto& [id, p] : known)
                if (p.X == at.X && p.Y == at.Y) return p;
            ADD_FAILURE() << "no known position at " << at.X << ", " << at.Y;
            return std::nullopt;
        };
        // Addresses are collected instead of opened, so the web-map check can compare them.
        window->Calibration().OpenWebAddress = [this](const std::string& address) { opened.push_back(address); };
        return window;
    }
    // A click with the left button on image pixel `pixel`, shown 1:1.
    static void ClickPixel(TFrmMain& window, TPixel pixel) {
        // At magnification 1 with the pixel centred, the round trip through screen coordinates
        // must give the same pixel, or the click would land on a neighbour. The ASSERT only leaves
        // this helper.
        TGeoMap& map = window.Maps().Page().Map();
        map.SetMagnification(1);
        map.CenterOnPixel(pixel);
        const TPixel screen = map.ImageToScreen(pixel);
        ASSERT_EQ(map.ScreenToImage(screen), pixel);
        QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(screen.X, screen.Y));
    }
    void AddPoint(TFrmMain& window, int id) {
        // Add mode lasts for one click: after the point is placed the page is back to no mode.
        window.Calibration().Page().AddButton()->click();
        ASSERT_EQ(window.Calibration().Page().PointMode(), cptAdd);
        ClickPixel(window, {known[id].X, known[id].Y});
        EXPECT_EQ(window.Calibration().Page().PointMode(), cptNone) << "the add button pops up";
    }
    QString Text(TFrmMain& window, const std::string& key, const std::vector<std::string>& params = {}) {
        // Looks up the active language's text for a key with its parameters, so expectations do
        // not depend on the language.
        return QString::fromStdString(window.Translator().Translate(key, params));
    }

    // Point-file id to its position and pixel; AddPoint clicks at known[id]'s pixel, and the
    // coordinate hook answers from the same map.
    std::map<int, TCalibPoint> known;
    std::vector<TPixel> asked;
    std::vector<std::string> opened;
};

TEST_F(CalibrationProcedure, ProjectedMapCalibratedStoredLoadedAndAdjusted) {
    const fs::path folder = ProjFolder();
    // Without the point files the test is skipped, not failed.
    if (!fs::exists(folder / "miller_world_calibration.tsv")) GTEST_SKIP() << "sample folder absent: " << folder;
    known = ReadPoints(folder / "miller_world_calibration.tsv");
    const std::map<int, TCalibPoint> check = ReadPoints(folder / "miller_world_check.tsv");
    const fs::path scan = home / "scan 07.jpg";
    // A 2000×1467 image of 50-pixel checks in the third channel: at x=60, y=10 the value is
    // (1+0)%2*200 = 200.
    TBitmap bitmap(2000, 1467, 3);
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x) bitmap.Row(y)[x * 3 + 2] = uint8_t((x / 50 + y / 50) % 2 * 200);
    WriteJpeg(scan, bitmap);

    auto window = Start();
    TCalibrationPage& page = window->Calibration().Page();
    TGeoMap& map = window->Maps().Page().Map();
    QTabWidget& side = window->Maps().Page().SideTabs();
    auto* pages = window->findChild<QTabWidget*>("PageControl");
    EXPECT_FALSE(side.isTabVisible(side.indexOf(&page))) << "hidden until a calibration starts";

    window->Calibration().MenNewCalibratedMapClick();
    ASSERT_TRUE(window->Calibration().Calibrating());
    EXPECT_TRUE(side.isTabVisible(side.indexOf(&page)));
    EXPECT_EQ(side.currentWidget(), &page);
    EXPECT_FALSE(side.isTabVisible(0)) << "the options page waits";
    EXPECT_EQ(pages->currentWidget(), &window->Maps().Page());
    EXPECT_FALSE(pages->isTabEnabled(pages->indexOf(&window->Database().Page())));
    // While calibrating, every main menu and MenOpenDB are disabled, so nothing can leave the map
    // page.
    for (const char* menu : {"MenDatabase", "MenData", "MenMaps", "MenTools", "MenView", "MenSetup", "MenHelp"})
        EXPECT_FALSE(MenuEnabled(*window, menu)) << menu;
    EXPECT_FALSE(window->findChild<QAction*>("MenOpenDB")->isEnabled()) << "also on the toolbar";
    // Choosing a model before an image is loaded must not enable storing; the test then goes on
    // with the biquadratic model.
    window->Calibration().ChooseCalibModel(cmConicConformal);
    EXPECT_FALSE(page.StoreButton()->isEnabled()) << "no image, nothing to store";
    window->Calibration().ChooseCalibModel(cmBiquadraticPn);
    EXPECT_EQ(window->Maps().Page().MapName(), "Untitled_Map");
    EXPECT_EQ(page.InstructionText(), Text(*window, "MSG_MAPCAL_STEP0"));
    EXPECT_TRUE(page.LoadImageButton()->isEnabled());
    EXPECT_TRUE(page.LoadImageButton()->font().bold());
    EXPECT_FALSE(page.AddButton()->isEnabled());

    prompt.AnswerOpenFiles({scan.string()});
    page.LoadImageButton()->click();
    // The file question asks for JPEG or BMP map images and proposes both patterns.
    ASSERT_EQ(prompt.Asked().back().File.Filter, "Map Images|*.bmp;*.jpg");
    EXPECT_EQ(prompt.Asked().back().File.FileName, "*.jpg;*.bmp");
    ASSERT_EQ(map.MapWidth(), 2000);
    EXPECT_FALSE(page.LoadImageButton()->isEnabled());
    EXPECT_TRUE(page.AddButton()->isEnabled() && page.AddButton()->font().bold());
    EXPECT_EQ(page.InstructionText(), Text(*window, "MSG_MAPCAL_STEP2", {"0"}));

    // Seven points spread over three quarters of the map's width and height.
    const int ids[] = {2, 6, 7, 10, 12, 16, 19};
    // With six points the instruction still counts up and storing stays disabled. The seventh
    // point, below, reaches step 3 and enables Store.
    for (int i = 0; i < 6; ++i) AddPoint(*window, ids[i]);
    EXPECT_EQ(map.Calibration().Data().NumCalPoints, 6);
    EXPECT_EQ(page.InstructionText(), Text(*window, "MSG_MAPCAL_STEP2", {"6"}));
    EXPECT_FALSE(page.StoreButton()->isEnabled());
    AddPoint(*window, ids[6]);
    EXPECT_EQ(page.InstructionText(), Text(*window, "MSG_MAPCAL_STEP3", {"7"}));
    EXPECT_TRUE(page.StoreButton()->isEnabled() && page.StoreButton()->font().bold());
    EXPECT_FALSE(page.Blinking());
    EXPECT_EQ(asked.size(), 7u);
    ASSERT_EQ(page.PointList()->rowCount(), 7);
    // Rows follow the order points were added, so row 1 is id 6, its latitude written in the
    // window's current position format.
    EXPECT_EQ(page.PointList()->item(1, 0)->text().toStdString(),
              LatToText(window->PositionFormat().Format, window->PositionFormat().Decimals, known[6].Lat));
    EXPECT_EQ(page.PointList()->item(1, 2)->text(), "1500");
    // Each point's errors in pixels and metres and left out; the worst marked.
    int worst = 0;
    // Columns 4 to 6 must all hold numbers. Exactly one row carries a tooltip, the point marked as
    // the worst.
    for (int row = 0; row < 7; ++row) {
        for (int column : {4, 5, 6}) {
            bool number = false;
            page.PointList()->item(row, column)->text().toDouble(&number);
            EXPECT_TRUE(number) << row << ' ' << column;
        }
        worst += !page.PointList()->item(row, 0)->toolTip().isEmpty();
    }
    EXPECT_EQ(worst, 1);
    window->Calibration().ChooseCalibModel(cmMillerCylindrical);
    EXPECT_EQ(map.CalibModel(), cmMillerCylindrical);
    // The quality text must hold two numbers with six decimals each, separated by " / ".
    EXPECT_TRUE(page.Quality().contains(QRegularExpression("\\d\\.\\d{6} / \\d\\.\\d{6}"))) << page.Quality().toStdString();

    // Moving drags the nearest point; removing and Oops bring it back.
    page.MoveButton()->click();
    // Clicking in move mode takes the nearest point, index 2, to (505, 503) and selects its row.
    // The next click moves it on to (500, 498).
    ClickPixel(*window, {505, 503});
    EXPECT_EQ(map.Calibration().Data().CalPoints[2].X, 505);
    EXPECT_EQ(page.PointList()->currentRow(), 2) << "the moved point's row";
    ClickPixel(*window, {500, 498});
    page.MoveButton()->click();
    page.RemoveButton()->click();
    // In remove mode the click near (1499, 351) removes the nearest point, 7 to 6, and enables
    // Oops.
    ClickPixel(*window, {1499, 351});
    EXPECT_EQ(map.Calibration().Data().NumCalPoints, 6);
    EXPECT_TRUE(page.OopsButton()->isEnabled());
    page.RemoveButton()->click();
    // Oops brings the count back to 7 and then disables itself.
    page.OopsButton()->click();
    EXPECT_EQ(map.Calibration().Data().NumCalPoints, 7);
    EXPECT_FALSE(page.OopsButton()->isEnabled());

    // A badly spread set blinks.
    TCalibration poor;
    // The three pixels are on one line, (300,100), (500,500), (700,900), with slope 2. A separate
    // procedure shows this set on the page, and the window's own procedure is shown again
    // afterwards.
    poor.SetImageSize(1000, 1000);
    for (const TPixel p : {TPixel{300, 100}, TPixel{700, 900}, TPixel{500, 500}})
        poor.AddCalibPoint(p.X, p.Y, 50 - p.Y * 0.01, 10 + p.X * 0.01);
    TCalibrationProcedure blinking;
    blinking.StartNew();
    blinking.PointAdded(poor);
    page.ShowState(blinking);
    EXPECT_TRUE(page.Blinking());
    EXPECT_EQ(page.InstructionText(), Text(*window, "MSG_POORCALPOINTS"));
    page.ShowState(window->Calibration().CalibrationProcedure());
    EXPECT_FALSE(page.Blinking());

    // Point 0's web address is built from the default address and that point's latitude and
    // longitude.
    window->Calibration().ShowCalibPointOnWebMap(0);
    const TCalibPoint first = map.Calibration().Data().CalPoints[0];
    EXPECT_EQ(opened, std::vector<std::string>{WebMapAddress(kDefaultWebMapAddress, first.Lat, first.Long)});

    // The name is queued before Store is clicked; the name request proposes the map name,
    // "Untitled_Map".
    select.Names.push_back("River map 1");
    page.StoreButton()->click();
    ASSERT_EQ(select.NameRequests.size(), 1u);
    EXPECT_EQ(select.NameRequests[0].Caption, Text(*window, "MSG_ENTER_CALMAP_NAME").toStdString());
    EXPECT_EQ(select.NameRequests[0].ProposedName, "Untitled_Map");
    EXPECT_FALSE(window->Calibration().Calibrating());
    EXPECT_FALSE(side.isTabVisible(side.indexOf(&page)));
    EXPECT_TRUE(side.isTabVisible(0));
    EXPECT_TRUE(pages->isTabEnabled(pages->indexOf(&window->Database().Page())));
    EXPECT_TRUE(MenuEnabled(*window, "MenMaps"));
    EXPECT_TRUE(window->findChild<QAction*>("MenAdjustCalibration")->isEnabled());
    TGeoDB& db = window->GeoDB1();
    // The calibration is stored under the typed name plus ".xml". The image is named with
    // underscores for spaces, and the scan file is moved to that name, not copied.
    const int cal = Entry(db, "River map 1.xml");
    const int image = Entry(db, "River_map_1.jpg");
    ASSERT_GT(cal, 0);
    ASSERT_GT(image, 0);
    EXPECT_EQ(db.GetEntry(cal).Tag, btMapCal);
    EXPECT_EQ(db.GetEntry(image).Tag, btMapImg);
    EXPECT_TRUE(fs::exists(home / "River_map_1.jpg"));
    EXPECT_FALSE(fs::exists(scan)) << "renamed";
    // Kept to show that the adjustment below replaces entries instead of adding new ones.
    const int entries = db.NumEntries();

    // Loaded again: an independent check point lands within two pixels.
    map.ClearMap();
    // Reloading from the store must bring back the Miller model for both the map and the page's
    // choice.
    select.Selections.push_back({cal});
    window->Maps().MenLoadMapClick();
    ASSERT_EQ(map.MapWidth(), 2000);
    EXPECT_EQ(map.CalibModel(), cmMillerCylindrical);
    EXPECT_EQ(page.ChosenModel(), cmMillerCylindrical);
    // Check points 5, 11 and 18 are not calibration points. Each must map to within 2 pixels,
    // measured as a straight-line distance.
    for (int id : {5, 11, 18}) {
        int x = 0, y = 0;
        ASSERT_TRUE(map.Calibration().LatLongToPixel(check.at(id).Lat, check.at(id).Long, x, y));
        EXPECT_LE(std::hypot(x - check.at(id).X, y - check.at(id).Y), 2.0) << "check point " << id;
    }

    // Adjusting: storing waits for a change, then replaces the calibration
    // and keeps the image entry.
    window->Calibration().MenAdjustCalibrationClick();
    // Adjusting starts with Store disabled until a point changes, with no image to load, and with
    // graticule points and lines shown.
    ASSERT_TRUE(window->Calibration().Calibrating());
    EXPECT_EQ(page.InstructionText(), Text(*window, "MSG_MAPCAL_ADJUST"));
    EXPECT_FALSE(page.StoreButton()->isEnabled());
    EXPECT_FALSE(page.LoadImageButton()->isEnabled());
    EXPECT_EQ(map.ShowGraticule(), sgPointsAndLines);
    // A new eighth point at pixel (1111, 650); storing then keeps both entry numbers and writes 8
    // points.
    known[99] = {12.5, 40.25, 1111, 650};
    AddPoint(*window, 99);
    EXPECT_TRUE(page.StoreButton()->isEnabled());
    select.Names.push_back("River map 1");
    page.StoreButton()->click();
    EXPECT_EQ(select.NameRequests.back().ProposedName, "River map 1");
    EXPECT_EQ(db.NumEntries(), entries) << "replaced, nothing added";
    EXPECT_EQ(Entry(db, "River map 1.xml"), cal);
    EXPECT_EQ(Entry(db, "River_map_1.jpg"), image);
    TCalibData stored;
    int model = 0;
    ASSERT_TRUE(ReadStoredMap(db, cal, stored, model));
    EXPECT_EQ(stored.NumCalPoints, 8);
    EXPECT_EQ(model, int(cmMillerCylindrical));
    Quit(*window);
}

TEST_F(CalibrationProcedure, AbortKeepsTheMapAndMovingNeedsAPointModel) {
    const fs::path scan = home / "plain.jpg";
    // Any picture will do for this test; the zero-filled 400×300 image is enough to load.
    WriteJpeg(scan, TBitmap(400, 300, 3));
    auto window = Start();
    const int entries = window->GeoDB1().NumEntries();
    TCalibrationPage& page = window->Calibration().Page();
    const QString before = window->Maps().Page().MapName();
    // The time-zone map shown at start gives a name to compare against after aborting.
    ASSERT_FALSE(before.isEmpty()) << "the time-zone map is shown at start";
    window->Calibration().MenNewCalibratedMapClick();
    // Aborting before an image is loaded must put back the map shown before, including its image.
    window->Calibration().AbortCalibrationClick();
    EXPECT_EQ(window->Maps().Page().MapName(), before) << "aborted before an image: the map shown before";
    EXPECT_FALSE(window->Maps().Page().Map().MapImageName().empty());

    window->Calibration().MenNewCalibratedMapClick();
    prompt.AnswerOpenFiles({scan.string()});
    window->Calibration().LoadCalibrationImageClick();
    known[1] = {50, 10, 20, 20};
    AddPoint(*window, 1);
    // Aborting after one point leaves that calibration on screen, stores nothing, clears the
    // instruction and turns the menus back on.
    window->Calibration().AbortCalibrationClick();
    EXPECT_FALSE(window->Calibration().Calibrating());
    EXPECT_EQ(window->Maps().Page().Map().Calibration().Data().NumCalPoints, 1) << "the calibration shown stays";
    EXPECT_FALSE(page.AddButton()->isEnabled());
    EXPECT_TRUE(page.InstructionText().isEmpty());
    EXPECT_TRUE(MenuEnabled(*window, "MenData"));
    EXPECT_EQ(window->GeoDB1().NumEntries(), entries) << "nothing stored";

    // The graticule model has no points to move.
    window->Calibration().MenNewCalibratedMapClick();
    prompt.AnswerOpenFiles({scan.string()});
    window->Calibration().LoadCalibrationImageClick();
    // The parabolic model has no points to drag, so the move click must show that message.
    window->Maps().Page().Map().SetCalibModel(cmParabolicIp);
    page.MoveButton()->click();
    ClickPixel(*window, {30, 30});
    EXPECT_EQ(prompt.MessageTexts().back(), "wrong calibration model!");
    window->Calibration().AbortCalibrationClick();
    Quit(*window);
}

// ---- the map extension wizard

// A textured scene; the map and the added image are windows of it.
uint8_t Scene(int x, int y) {
    // A smooth grey texture the same for any window onto it. Values are clamped to 0–1 and scaled
    // to 0–255.
    const double v = 0.5 + 0.25 * std::sin(x * 0.37 + std::cos(y * 0.21)) + 0.2 * std::sin(y * 0.53 - x * 0.11);
    return uint8_t(std::clamp(v, 0.0, 1.0) * 255);
}

// Crop pixel (x, y) is scene (originX + x, originY + y), so two crops that overlap agree wherever
// they share scene pixels.
TBitmap Crop(int originX, int originY, int w, int h) {
    TBitmap b(w, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) b.Row(y)[x * 3 + c] = Scene(originX + x, originY + y);
    return b;
}

TEST_F(CalibrationProcedure, ExtensionWizardCombinesTwoOverlappingCrops) {
    // The map is the scene from (150, 20); the added image from (0, 0) lies
    // up and left of it, so the map's points move in the combined image.
    const fs::path mapFile = home / "East.jpg", addedFile = home / "west.jpg";
    // The map covers scene x 150–399, y 20–299; the added image covers x 0–219, y 0–299. Their
    // union is 400×300.
    WriteJpeg(mapFile, Crop(150, 20, 250, 280));
    WriteJpeg(addedFile, Crop(0, 0, 220, 300));
    int calEntry = 0;
    {
        TGeoDB db;
        db.SetDBName(home / "trip");
        TCalibData d;
        d.MapName = "East.jpg";
        d.NumCalPoints = 4;
        // The four corners of the 250×280 map, each given latitude 50 − y·0.01 and longitude 10 +
        // x·0.01.
        const TPixel pixels[] = {{0, 0}, {0, 279}, {249, 279}, {249, 0}};
        for (int i = 0; i < 4; ++i)
            d.CalPoints[size_t(i)] = {50 - pixels[i].Y * 0.01, 10 + pixels[i].X * 0.01, pixels[i].X, pixels[i].Y};
        d.Corners = {{{50, 10}, {47.2, 10}, {47.2, 12.5}, {50, 12.5}}};
        std::string text;
        WriteCalibData(text, true, kCalibIdStored, cmBiquadraticPn, d);
        calEntry = StoreMap(db, "East.xml", text, mapFile.string(), d.Corners, 45000).CalEntry;
        db.SetDBName("");
    }
    // The file is gone, so the 250-pixel map the wizard shows must come from what StoreMap put in
    // the database.
    fs::remove(mapFile);
    auto window = Start();
    TGeoDB& db = window->GeoDB1();
    bool ran = false;
    // The hook receives the wizard and drives it step by step; `ran` shows the hook was actually
    // called.
    window->Calibration().ExtendMapWizard = [&](TFrmExtendMap& wizard) {
        ran = true;
        wizard.resize(900, 600);
        wizard.show();
        QApplication::processEvents();
        EXPECT_EQ(wizard.Step(), 1);
        EXPECT_EQ(wizard.Explanation(), Text(*window, "MSG_EXPLAIN_EXTMAP1", {"1"}));
        EXPECT_FALSE(wizard.NextButton()->isEnabled());
        EXPECT_EQ(wizard.MapView().MapWidth(), 250);
        wizard.LoadImageFile(addedFile.string());
        EXPECT_TRUE(wizard.NextButton()->isEnabled());
        // Two clicks go from step 1 past step 2 to step 3, the tie points.
        wizard.NextClick();
        wizard.NextClick();
        ASSERT_EQ(wizard.Step(), 3);
        // The same feature: scene (200, 100) is map (50, 80) and added
        // (200, 100); the user clicks the added one 4 px right, 3 px up.
        for (TGeoMap* view : {&wizard.MapView(), &wizard.AddedView()}) view->SetMagnification(1);
        wizard.MapView().SetPan({0, 0});
        wizard.AddedView().SetPan({0, 0});
        // The map tie (50, 80) is scene (200, 100). The added tie (204, 97) is 4 px off in x and 3
        // px in y, so matching must find the shift 200−204 = −4, 100−97 = 3.
        wizard.SetTiePoint(true, wizard.MapView().ImageToScreen({50, 80}));
        wizard.SetTiePoint(false, wizard.AddedView().ImageToScreen({204, 97}));
        EXPECT_EQ(wizard.MapTie(), (TPixel{50, 80}));
        EXPECT_EQ(wizard.AddedTie(), (TPixel{204, 97}));
        wizard.NextClick();
        EXPECT_EQ(wizard.NextButton()->text(), Text(*window, "Finish"));
        // Queues a yes for the question asked on Finish and the name for the new map before Next
        // runs.
        prompt.AnswerMessage(mrYes);
        select.Names.push_back("Wide map");
        wizard.NextClick();
        EXPECT_EQ(wizard.Correlation().ShiftX, -4);
        EXPECT_EQ(wizard.Correlation().ShiftY, 3);
        EXPECT_GT(wizard.Correlation().Coefficient, 0.95);
    };
    select.Selections.push_back({calEntry});
    window->Calibration().MenExtendMapClick();
    ASSERT_TRUE(ran);
    ASSERT_EQ(select.NameRequests.size(), 1u);
    // The proposed name begins with the old map's name, two spaces and an opening parenthesis.
    EXPECT_EQ(select.NameRequests[0].ProposedName.rfind("East  (", 0), 0u) << select.NameRequests[0].ProposedName;
    EXPECT_NE(prompt.MessageTexts().back().find("-4, 3"), std::string::npos) << prompt.MessageTexts().back();
    const int cal = Entry(db, "Wide map");
    const int image = Entry(db, "Wide_map.jpg");
    ASSERT_GT(cal, 0);
    ASSERT_GT(image, 0);
    EXPECT_EQ(db.GetEntry(cal).Tag, btMapCal);
    EXPECT_EQ(db.GetEntry(image).Tag, btMapImg);
    TCalibData stored;
    int model = 0;
    ASSERT_TRUE(ReadStoredMap(db, cal, stored, model));
    // Point 1 was at (0, 279) on the map. The map sits at (150, 20) in the combined image, so the
    // point is now at (150, 299).
    EXPECT_EQ(stored.CalPoints[1].X, 150) << "shifted by the map's place in the combined image";
    EXPECT_EQ(stored.CalPoints[1].Y, 279 + 20);
    // The new map is shown: the union of both crops.
    TGeoMap& map = window->Maps().Page().Map();
    // The map now shown is the 400×300 union of both crops, under the typed name.
    EXPECT_EQ(map.MapWidth(), 400);
    EXPECT_EQ(map.MapHeight(), 300);
    EXPECT_EQ(window->Maps().Page().MapName(), "Wide map");
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
