// Map pictures: size and content follow scale and clip, photo marks sit on
// the pixel their position converts to, graticule lines and labels, and the
// options that cannot make a picture.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "DrawGraticule.h"
#include "KVL_Error.h"
#include "RenderMap.h"

namespace velmora::test {
namespace {

// Colour depends only on the 16-pixel block that holds (x, y): red steps by 37 per block column,
// green by 53 per block row, and blue alternates 0 and 200 like a chessboard. For example, pixel
// (40, 20) lies in block (2, 1) and gives red 74, green 53, blue 200. Blocks side by side always
// differ in blue, so a sample taken from the wrong block fails Near.
QRgb BlockColour(int x, int y) {
    return qRgb((x / 16) * 37 % 256, (y / 16) * 53 % 256, ((x / 16 + y / 16) % 2) * 200);
}

// 16 x 16 blocks of one colour each, so that a scaled picture can be
// checked at block centres whatever the filter.
QImage Blocks(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, BlockColour(x, y));
    return img;
}

// A 600 x 400 map at 60 pixels per degree, top-left at 50° N 10° E.
TRenderMap PlateCarree(QImage image) {
    // Nine calibration points on a 3 x 3 grid (corners, edge midpoints, centre) with latitude 50 -
    // y/60 and longitude 10 + x/60. Image (600, 400) is therefore 43.33° N 20° E.
    TRenderMap map;
    map.Image = std::move(image);
    map.Calibration.SetImageSize(map.Image.width(), map.Image.height());
    for (int x : {0, 300, 600})
        for (int y : {0, 200, 400}) map.Calibration.AddCalibPoint(x, y, 50 - y / 60.0, 10 + x / 60.0);
    return map;
}

QImage White() {
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A tolerance of 3 per channel absorbs rounding from the scaling filter. Neighbouring blocks
// differ by far more in at least one channel.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

TEST(RenderMap, PictureSizeAndContentFollowScaleAndClip) {
    const TRenderMap map = PlateCarree(Blocks(600, 400));
    struct Case {
        double scale;
        QRect clip;
        QSize size;
    };
    // An empty clip means the whole image, and the expected size is the clip's size times the
    // scale. For example, 0.25 times 320 x 160 gives 80 x 40.
    for (const Case& c : {Case{1, {}, {600, 400}}, Case{1, {100, 48, 200, 120}, {200, 120}},
                          Case{2, {96, 48, 200, 120}, {400, 240}}, Case{0.5, {}, {300, 200}},
                          Case{0.25, {160, 80, 320, 160}, {80, 40}},
                          // Sides round to the nearest, ties to even: 151.5 -> 152, 76.5 -> 76.
                          Case{1.5, {0, 0, 101, 51}, {152, 76}}}) {
        TMapRenderOptions options;
        options.Scale = c.scale;
        options.Clip = c.clip;
        const QImage picture = RenderMap(map, options);
        const std::string what = "scale " + std::to_string(c.scale) + " clip " + std::to_string(c.clip.x());
        ASSERT_EQ(picture.size(), c.size) << what;
        // Mirrors how an empty clip is read, so that the sample positions below use the same
        // origin as the picture.
        const QRect clip = c.clip.isEmpty() ? map.Image.rect() : c.clip;
        for (int iy = 8; iy < 400; iy += 16)
            for (int ix = 8; ix < 600; ix += 16) {
                // Only block centres at least 8 pixels inside the clip are checked, so each sample
                // lies in a block that the clip has not cut.
                if (!clip.adjusted(8, 8, -8, -8).contains(ix, iy)) continue;
                // Picture position is (image position - clip origin) times the scale. For example,
                // at scale 2 with clip x 96, image x 104 becomes (104 - 96) * 2 = 16.
                const QPoint at(std::lround((ix - clip.x()) * c.scale),
                                std::lround((iy - clip.y()) * c.scale));
                // Rounding can put a sample just past the picture's far edge; such samples are
                // skipped.
                if (!picture.rect().contains(at)) continue;
                ASSERT_TRUE(Near(picture.pixel(at), BlockColour(ix, iy)))
                    << what << " image " << ix << "," << iy;
            }
    }
}

// A one-pixel mark at the icon's centre: a mark one pixel off shows.
QImage Dot(QRgb colour) {
    // A transparent icon whose only opaque pixel is its centre, so the mark's position can be read
    // off one pixel.
    QImage icon(kPhotoMarkSize, kPhotoMarkSize, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(kPhotoMarkSize / 2, kPhotoMarkSize / 2, colour);
    return icon;
}

TEST(RenderMap, PhotoMarkLandsOnThePixelItsPositionConverts) {
    const TRenderMap map = PlateCarree(White());
    const QRgb normal = qRgb(255, 0, 0), selected = qRgb(0, 160, 0);
    const std::vector<TPhotoPosition> photos = {
        {7, 49.4567, 12.3456}, {8, 47.05, 10.3}, {9, 51.0, 11.0} /* north of the map */};
    struct Case {
        double scale;
        QRect clip;
        int marked;  // centred inside the picture
    };
    // Traced for scale 2 with clip (100, 20, 150, 100): the first photo, at image (141, 33), lands
    // at picture (82, 26). The second, at image (18, 177), lies outside the clip, which gives 1.
    // At scale 1.25 with clip (10, 150, 100, 250) only the second photo is inside.
    for (const Case& c : {Case{1, {}, 2}, Case{2, {100, 20, 150, 100}, 1}, Case{0.5, {0, 0, 600, 300}, 2},
                          Case{1.25, {10, 150, 100, 250}, 1}}) {
        TMapRenderOptions options;
        options.Scale = c.scale;
        options.Clip = c.clip;
        options.Photos = photos;
        // Photo entry 8 is expected below in the selected colour, so the third member names the
        // selected entry.
        options.PhotoMarks = {Dot(normal), Dot(selected), 8};
        // Starts at -1, so an out-value that RenderMap never sets fails the check.
        int marked = -1;
        const QImage picture = RenderMap(map, options, &marked);
        const QRect clip = c.clip.isEmpty() ? map.Image.rect() : c.clip;
        EXPECT_EQ(marked, c.marked) << c.scale;
        for (const TPhotoPosition& photo : photos) {
            int x = 0, y = 0;
            ASSERT_TRUE(map.Calibration.LatLongToPixel(photo.Lat, photo.Long, x, y));
            // Rounds with RoundEven, unlike the lround of the block test, to match where the
            // mark's centre is placed.
            const QPoint at(RoundEven((x - clip.x()) * c.scale), RoundEven((y - clip.y()) * c.scale));
            // Marks within one pixel of the picture's edge are skipped, because their four
            // neighbours are read next.
            if (!picture.rect().adjusted(1, 1, -1, -1).contains(at)) continue;
            const QRgb expected = photo.Lat > 50 ? qRgb(255, 255, 255) : photo.Entry == 8 ? selected : normal;
            EXPECT_EQ(picture.pixel(at), expected) << c.scale << " photo " << photo.Entry;
            // White on all four sides shows the mark is exactly one pixel and not shifted.
            for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                EXPECT_EQ(picture.pixel(at + d), qRgb(255, 255, 255)) << c.scale << " photo " << photo.Entry;
        }
    }
    // The plate carrée puts the first photo where the arithmetic says.
    int x = 0, y = 0;
    map.Calibration.LatLongToPixel(49.4567, 12.3456, x, y);
    // 12.3456 - 10 = 2.3456 degrees times 60 is 140.736, which rounds to 141. 50 - 49.4567 =
    // 0.5433 degrees times 60 is 32.598, which rounds to 33.
    EXPECT_EQ(QPoint(x, y), QPoint(141, 33));
}

TEST(RenderMap, SymbolsAreDrawnUnderThePhotoMarks) {
    const TRenderMap map = PlateCarree(White());
    TMapRenderOptions options;
    options.Photos = {{3, 49, 11}};  // image (60, 60)
    options.PhotoMarks = {Dot(qRgb(255, 0, 0)), Dot(qRgb(255, 0, 0)), 0};
    options.DrawSymbols = [](QPainter& p, const TCalibration& calibration, const TViewState& view) {
        int x = 0, y = 0;
        calibration.LatLongToPixel(49, 11, x, y);
        // With scale 1 and no clip this maps image (60, 60) to picture (60, 60), so the blue
        // square is centred on the photo.
        const TPixel s = ImageToScreen(view, {x, y});
        p.fillRect(s.X - 4, s.Y - 4, 9, 9, QColor(0, 0, 255));
    };
    const QImage picture = RenderMap(map, options);
    // A red centre inside the blue square means the photo marks are painted after the symbols.
    // Pixel (62, 60) is outside the one-pixel dot and stays blue.
    EXPECT_EQ(picture.pixel(60, 60), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(62, 60), qRgb(0, 0, 255));
}

// Text is smoothed: its pixels are only mostly the pen's colour.
bool HasBlue(const QImage& img, QRect area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            // These loose thresholds accept anti-aliased text pixels that are mostly blue.
            if (qBlue(c) > 200 && qRed(c) < 128 && qGreen(c) < 128) return true;
        }
    return false;
}

TEST(RenderMap, GraticuleLinesWithLabelsAndCalibrationMarkers) {
    const TRenderMap map = PlateCarree(White());
    TMapRenderOptions options;
    options.Scale = 2;
    options.Clip = {30, 30, 300, 200};
    options.Graticule = true;
    options.GratLineDist = 0.5;
    options.GraticuleColour = QColor(0, 0, 255);
    options.GraticuleLabels = false;
    const QImage bare = RenderMap(map, options);
    // Parallel 49° N at image y 60, picture y 60; meridian 11° E at image x
    // 60, picture x 60; the lines between them half a degree (60 pixels) on.
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(bare.pixel(290, 60), blue);
    EXPECT_EQ(bare.pixel(290, 120), blue);
    EXPECT_EQ(bare.pixel(60, 290), blue);
    // Two pixels below the parallel the picture is white again, so the line is thin and not
    // smeared.
    EXPECT_EQ(bare.pixel(290, 62), qRgb(255, 255, 255));
    // The first area lies just above the 49° N line near the left edge. The second lies just right
    // of the 11° E meridian below the top edge. Each is where that line's label is expected.
    const QRect leftOfParallel(2, 44, 40, 14), belowTop(62, 2, 40, 20);
    EXPECT_FALSE(HasBlue(bare, leftOfParallel));
    EXPECT_FALSE(HasBlue(bare, belowTop));

    options.GraticuleLabels = true;
    options.CalibrationMarkers = true;
    const QImage labelled = RenderMap(map, options);
    EXPECT_TRUE(HasBlue(labelled, leftOfParallel)) << "49°N above its line at the left edge";
    EXPECT_TRUE(HasBlue(labelled, belowTop)) << "11°E below the top edge";
    // The calibration point at image (300, 200) has its marker.
    EXPECT_EQ(labelled.pixel(540 + 5, 340), qRgb(255, 0, 0));
}

TEST(RenderMap, GraticuleLabels) {
    struct Case {
        TGratKind kind;
        double value;
        const char* label;
    };
    // Southern and western values lose their minus sign and take S or W. Values within rounding of
    // a whole number print as that number, and one within rounding of zero prints as "0°" with no
    // hemisphere. Fractions keep up to four decimals, so 1/60 prints as 0.0167.
    for (const Case& c : {Case{gkParallel, 47, "47°N"}, Case{gkParallel, -33.5, "33.5°S"},
                          Case{gkMeridian, 11.999999999, "12°E"}, Case{gkMeridian, -0.25, "0.25°W"},
                          Case{gkMeridian, 1e-12, "0°"}, Case{gkParallel, 1 / 60.0, "0.0167°N"}})
        EXPECT_EQ(GraticuleLabel(c.kind, c.value), c.label) << c.value;
}

TEST(RenderMap, OptionsThatCannotMakeAPictureAreRefused) {
    const TRenderMap map = PlateCarree(White());
    struct Case {
        double scale;
        QRect clip;
        const char* problem;  // part of the text; empty: fine
    };
    // A scale of 10 is accepted, while 0, 10.5 and NaN are refused. The clip (500, 300, 101, 10)
    // ends at x 601, one pixel past the 600-pixel width, and a negative x is refused too.
    for (const Case& c :
         {Case{1, {}, ""}, Case{10, {0, 0, 600, 400}, ""}, Case{0, {}, "scale"}, Case{10.5, {}, "scale"},
          Case{std::nan(""), {}, "scale"}, Case{1, {500, 300, 101, 10}, "does not lie inside"},
          Case{1, {-1, 0, 10, 10}, "does not lie inside"}}) {
        TMapRenderOptions options;
        options.Scale = c.scale;
        options.Clip = c.clip;
        const std::string problem = RenderProblem(map.Image.size(), options);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problem, "") << c.scale;
            continue;
        }
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        // Each option set that RenderProblem reports also makes RenderMap throw instead of
        // returning a picture.
        EXPECT_THROW(RenderMap(map, options), EKVLGeoMapError);
    }
    // A picture above the pixel limit of map images.
    TMapRenderOptions big;
    big.Scale = 10;
    // Scale 10 makes a 2000 x 1000 image 20000 x 10000, which is 200000000 pixels and above the
    // 38000000 limit.
    EXPECT_NE(RenderProblem({2000, 1000}, big).find("more than 38000000 pixels"), std::string::npos);
    const TRenderMap empty;
    // A default-constructed map has no image, and rendering it throws.
    EXPECT_THROW(RenderMap(empty, TMapRenderOptions()), EKVLGeoMapError) << "no image";
}

}  // namespace
}  // namespace velmora::test
