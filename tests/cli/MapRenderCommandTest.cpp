// "maps render": the picture's size follows scale and clip, a photo is
// marked where the calibration puts it, bad input is refused before any
// file is written, and the command starts Qt only for itself. A build
// without Qt says the command is not available.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include "AlpsCalibration.h"
#include "CliFixture.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "MapViewMath.h"

#ifdef VELMORA_CLI_RENDER
#include <QCoreApplication>
#include <QImage>
#endif

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the render tests. StoreAlps builds the database that every test starts from, except
// the blank-map test. Render puts the two command words in front, so each case lists only the
// arguments after them.
class MapRenderCommandTest : public CliTest {
protected:
    // A 300 x 200 map of 48..46 N, 10..13 E (Miller) stored as "Alps.xml",
    // and a photo at 47 N 11.5 E.
    void StoreAlps() {
        CreateDb(P("maps"));
        // The map image is a plain 300 x 200 three-channel JPEG. Its size must match the 300 x 200
        // given to the calibration text below, because the render cases work out their picture
        // sizes from it.
        const std::vector<uint8_t> jpeg = EncodeJpeg(TBitmap(300, 200, 3), 90);
        WriteFileBytes(P("Alps.jpg"), std::string(jpeg.begin(), jpeg.end()));
        const std::string text = AlpsCalibrationText("Alps.jpg", 300, 200, "tvcalmap");
        WriteFileBytes(P("Alps.xml"), text);
        ASSERT_EQ(RunCliInProcess({"maps", "import", P("maps"), P("Alps.xml")}).Status, 0);
        AddFile(P("maps"), "photo.jpg", 100, 1, {"--tag", "3"});
        TGeoDB geo;
        geo.SetDBName(P("maps"));
        // The photo is found with the "=photo.jpg" query. Both of its corners are set to 47 N 11.5
        // E, so it is a single point halfway along the map's longitude range.
        const int n = geo.FindEntry("=photo.jpg");
        TGeoDBEntry e = geo.GetEntry(n);
        e.LowLat = e.HighLat = 47;
        e.LowLong = e.HighLong = 11.5;
        geo.UpdateEntryRecord(n, e);
        geo.SetDBName("");
    }
    TRun Render(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"maps", "render"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCliInProcess(args);
    }
};

#ifdef VELMORA_CLI_RENDER

TEST_F(MapRenderCommandTest, PictureFollowsScaleAndClipAndMarksThePhoto) {
    StoreAlps();
    // Where the photo lies on the map image, through the stored calibration.
    TCalibration calibration;
    calibration.SetImageSize(300, 200);
    LoadCalibration(calibration, ReadFileBytes(P("Alps.xml")), "tvcalmap");
    // The stored text must give three calibration points before the pixel below is relied on.
    ASSERT_EQ(calibration.Data().NumCalPoints, 3);
    int x = 0, y = 0;
    ASSERT_TRUE(calibration.LatLongToPixel(47, 11.5, x, y));
    struct Case {
        std::vector<std::string> options;
        int width, height;
        int clipX, clipY;
        double scale;
    };
    // Each case gives the expected picture size and the clip origin and scale that turn image
    // pixels into picture pixels. No options keeps 300 x 200, --scale 2 gives 600 x 400, a 120 x
    // 80 clip at 0.5 gives 60 x 40, and a 30 x 20 clip at scale 1 stays 30 x 20. Both clips must
    // hold the photo's pixel, or the colour check would fall outside the picture; --scale=0.5
    // tries the joined form of an option.
    for (const Case& c : {Case{{}, 300, 200, 0, 0, 1}, Case{{"--scale", "2"}, 600, 400, 0, 0, 2},
                          Case{{"--clip", "100,50,120,80", "--scale=0.5"}, 60, 40, 100, 50, 0.5},
                          Case{{"--clip", "140,90,30,20", "--graticule", "0.5"}, 30, 20, 140, 90, 1}}) {
        // The map is named "alps" in lower case although it was stored as Alps. The same out.png
        // path is used by every case.
        std::vector<std::string> args{P("maps"), "alps", P("out.png"), "--photos"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const TRun r = Render(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // The summary reports one photo marked in every case, the clipped ones included.
        EXPECT_EQ(r.Out, "picture: " + P("out.png") + "\nwidth: " + std::to_string(c.width) +
                             "\nheight: " + std::to_string(c.height) + "\nphotos marked: 1\n");
        QImage picture(QString::fromStdString(P("out.png")), "PNG");
        ASSERT_EQ(picture.size(), QSize(c.width, c.height)) << r.Out;
        // The centre of the drawn mark has the inner colour of the desktop
        // program's default photo marks.
        const QPoint photo(RoundEven((x - c.clipX) * c.scale), RoundEven((y - c.clipY) * c.scale));
        EXPECT_EQ(picture.pixelColor(photo), QColor(255, 0, 0)) << r.Out;
        // Removing the picture stops a later case from passing on an earlier case's file.
        fs::remove(P("out.png"));
    }
    // Only the command that paints had a Qt application, and it is gone.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

TEST_F(MapRenderCommandTest, BadInputIsRefusedBeforeAnythingIsWritten) {
    StoreAlps();
    // A folder named like a PNG gives the "is a folder" case a target that exists but is not a
    // file.
    fs::create_directories(P("folder.png"));
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string db = P("maps"), out = P("out.png");
    // Each case breaks one thing: an unknown map, an entry that is a photo rather than a map, a
    // clip of three numbers, a zero width, and a clip whose right edge 250 + 51 = 301 passes the
    // 300-pixel width. Then come a scale of 0 and of NaN, a graticule of 61, a missing parent
    // folder, a folder, and the database file itself as output.
    for (const Case& c :
         {Case{{db, "Rhine", out}, "no stored map named \"Rhine\""},
          Case{{db, "photo.jpg", out}, "no stored map named"},
          Case{{db, "Alps", out, "--clip", "1,2,3"}, "--clip must be X,Y,W,H"},
          Case{{db, "Alps", out, "--clip", "0,0,0,10"}, "width and height above 0"},
          Case{{db, "Alps", out, "--clip", "250,0,51,10"}, "does not lie inside the map image of 300 x 200"},
          Case{{db, "Alps", out, "--scale", "0"}, "--scale must be a number above 0"},
          Case{{db, "Alps", out, "--scale", "nan"}, "--scale must be a number above 0"},
          Case{{db, "Alps", out, "--graticule", "61"}, "--graticule must be a number above 0"},
          Case{{db, "Alps", P("no/such/folder/out.png")}, "does not exist"},
          Case{{db, "Alps", P("folder.png")}, "is a folder"},
          Case{{db, "Alps", P("maps.kvlgds")}, "maps.kvlgds"}}) {
        // A snapshot is taken for each case, so every refusal is checked on its own for leaving
        // all files unchanged.
        const auto before = Snapshot();
        const TRun r = Render(c.args);
        // Status 2 is the refusal status in every case here.
        EXPECT_EQ(r.Status, 2) << c.message;
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_EQ(Snapshot(), before) << c.message;
    }
}

// The built program on a machine without a display: no platform chosen in
// the environment, no X or Wayland server.
TEST_F(MapRenderCommandTest, ProgramWritesThePictureWithoutADisplay) {
    StoreAlps();
    // Each of the three variables is saved together with whether it was set at all, so it can be
    // put back exactly after the child run.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        ::unsetenv(name);
    }
    fs::create_directories(P("io"));
    // RunBinary starts the built program rather than calling it in-process. The program inherits
    // the emptied environment and cannot lean on any Qt state of the test.
    const TRun r =
        RunBinary(P("io"), {"maps", "render", P("maps"), "Alps", P("out.png"), "--graticule", "1"});
    // The variables are restored before any ASSERT, because a failed ASSERT leaves the test at
    // once and would keep them unset for later tests. Names that were unset before stay unset.
    for (const auto& [name, value] : saved)
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
    ASSERT_EQ(r.Status, 0) << r.Err;
    // No warning may appear on the error stream, even though the picture was written.
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(QImage(QString::fromStdString(P("out.png")), "PNG").size(), QSize(300, 200));
}

TEST_F(MapRenderCommandTest, BlankMapsAreMadeStoredAndShownWithTheirGraticule) {
    CreateDb(P("maps"));
    // The extent is given as S,W,N,E: 47.3 to 49 N and 8 to 10.5 E, with lines every 0.5 degrees
    // on a 501 x 301 image.
    TRun r = RunCliInProcess({"maps", "blank", P("maps"), "--extent", "47.3,8,49,10.5", "--grid", "0.5", "--size",
                              "501x301", "--name", "Swiss blank"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // A find result of 0 means the output begins with these lines: the calibration is entry 1 and
    // the image is entry 2.
    EXPECT_EQ(r.Out.find("grid: 0.5 degrees\ncalibration entry: 1\nimage entry: 2\n[000001] Swiss blank.xml\t"
                         "biquadraticpn\t"),
              0u)
        << r.Out;
    EXPECT_NE(r.Out.find("\tMap generated by Trevanto\timage\n"), std::string::npos);
    // The stored image is the 4-bit bitmap, under the map's safe name.
    ASSERT_EQ(Db({"get", P("maps"), "Swiss_blank.bmp", P("blank.bmp")}).Status, 0);
    const std::string bmp = ReadFileBytes(P("blank.bmp"));
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Byte 28 of a BMP file is the low byte of its bits-per-pixel field, so 4 means a 16-colour
    // image.
    EXPECT_EQ(bmp[28], 4);
    EXPECT_EQ(QImage(QString::fromStdString(P("blank.bmp"))).size(), QSize(501, 301));
    // The frame's corner lies where the calibration puts the extent's.
    r = RunCliInProcess({"maps", "convert", P("maps"), "Swiss blank", "--to-pixel", "49,8"});
    EXPECT_EQ(r.Out, "to-pixel\t49,8\t30.00,30.00\n");

    // Too dense a grid is raised, and said so.
    r = RunCliInProcess({"maps", "blank", P("maps"), "--extent", "-10,-20,10,20", "--name", "Wide"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.find("grid: 2 degrees\n"), 0u) << r.Out;
    EXPECT_NE(r.Err.find("a grid of 1 degrees gives more than 20 lines; it was raised to 2"), std::string::npos)
        << r.Err;

    // The snapshot is taken after the two good runs, so only the refused runs below must leave it
    // unchanged.
    const auto before = Snapshot();
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } bad[] = {
        {{"--name", "x"}, "--extent S,W,N,E is required"},
        {{"--extent", "1,2,3,4"}, "--name NAME is required"},
        {{"--extent", "1,2,1,4", "--name", "x"}, "has no area"},
        {{"--extent", "1,2,95,4", "--name", "x"}, "latitudes lie within -90..90"},
        {{"--extent", "1,2,3", "--name", "x"}, "--extent must be S,W,N,E"},
        {{"--extent", "1,2,3,4", "--size", "10x", "--name", "x"}, "--size must be WxH"},
        {{"--extent", "1,2,3,4", "--grid", "-1", "--name", "x"}, "--grid must be a number"},
    };
    // Each case lacks or breaks one option: no extent, no name, equal south and north, a latitude
    // of 95, three numbers, a size without a height, and a negative grid.
    for (const auto& c : bad) {
        std::vector<std::string> args{"maps", "blank", P("maps")};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        r = RunCliInProcess(args);
        EXPECT_EQ(r.Status, 2) << c.Says;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
    EXPECT_EQ(Snapshot(), before);
}

#else

// In a build without VELMORA_CLI_RENDER, the command is refused with status 2 and no picture is
// written.
TEST_F(MapRenderCommandTest, BuildWithoutQtSaysTheCommandIsNotAvailable) {
    StoreAlps();
    const TRun r = Render({P("maps"), "Alps", P("out.png")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("not available in this build"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(P("out.png")));
}

#endif

}  // namespace
}  // namespace velmora::test
