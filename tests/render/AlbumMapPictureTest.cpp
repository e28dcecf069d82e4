// Album map pictures: the cut-out stays inside the map with the marker on
// the photo's pixel, and the overview puts every photo on the map where its
// marker is drawn.
#include <gtest/gtest.h>

#include "AlbumMapPicture.h"

namespace velmora::test {
namespace {

QRgb AlbumBlock(int x, int y) { return qRgb((x / 20) * 37 % 256, (y / 20) * 53 % 256, 90); }

// 600 x 400 at 60 pixels per degree, top-left at 50° N 10° E, in 20-pixel blocks.
TRenderMap AlbumMap() {
    TRenderMap map;
    map.Image = QImage(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) map.Image.setPixel(x, y, AlbumBlock(x, y));
    map.Calibration.SetImageSize(600, 400);
    for (int x : {0, 300, 600})
        for (int y : {0, 200, 400}) map.Calibration.AddCalibPoint(x, y, 50 - y / 60.0, 10 + x / 60.0);
    return map;
}

TLatLong At(double x, double y) { return {50 - y / 60.0, 10 + x / 60.0}; }

const TMarkerLook kLook{1 /* square */, QColor(0, 0, 255), QColor(255, 0, 0)};

TEST(AlbumMapPicture, CutOutIsCentredOnThePhotoAndShiftedToStayInside) {
    const TRenderMap map = AlbumMap();
    struct Case {
        QPointF photo;   // image pixel
        double scale;
        QPoint marker;   // expected in the picture
        QPoint origin;   // image pixel at the picture's top-left
    };
    for (const Case& c : {Case{{310, 210}, 1, {50, 40}, {260, 170}}, Case{{5, 395}, 1, {5, 75}, {0, 320}},
                          Case{{590, 10}, 2, {80, 20}, {550, 0}}}) {
        const QImage picture = PaintMapCutout(map, At(c.photo.x(), c.photo.y()), c.scale, QSize(100, 80), kLook);
        ASSERT_EQ(picture.size(), QSize(100, 80));
        EXPECT_EQ(picture.pixel(c.marker), qRgb(255, 0, 0)) << c.photo.x();
        // A block centre far from the marker shows the map's own pixel there.
        const QPoint probe = c.marker.x() < 50 ? QPoint(90, c.marker.y() < 40 ? 70 : 5) : QPoint(5, c.marker.y() < 40 ? 70 : 5);
        const QPoint image = c.origin + probe / c.scale;
        ASSERT_TRUE(image.x() % 20 > 3 && image.x() % 20 < 17 && image.y() % 20 > 3 && image.y() % 20 < 17);
        EXPECT_EQ(picture.pixel(probe), AlbumBlock(image.x(), image.y())) << c.photo.x();
    }
}

TEST(AlbumMapPicture, OverviewMarksEveryPhotoOnTheMap) {
    const TRenderMap map = AlbumMap();
    const std::vector<TLatLong> photos = {At(200, 150), At(260, 230), {60, 10} /* north of the map */};
    const TOverviewPicture overview = PaintMapOverview(map, photos, QSize(300, 200), kLook);
    ASSERT_EQ(overview.Marks.size(), 3u);
    EXPECT_FALSE(overview.Marks[2].has_value());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(overview.Marks[i].has_value());
        const QPoint p = overview.Marks[i]->toPoint();
        EXPECT_TRUE(overview.Image.rect().adjusted(10, 10, -10, -10).contains(p)) << i;
        EXPECT_EQ(overview.Image.pixel(p), qRgb(255, 0, 0)) << i;
    }
    // The two photos keep their relative placement.
    EXPECT_LT(overview.Marks[0]->x(), overview.Marks[1]->x());
    EXPECT_LT(overview.Marks[0]->y(), overview.Marks[1]->y());
}

TEST(AlbumMapPicture, MapWithoutImageIsRefused) {
    TRenderMap map = AlbumMap();
    map.Image = QImage();
    EXPECT_THROW(PaintMapCutout(map, At(10, 10), 1, QSize(50, 50), kLook), EKVLGeoMapError);
    EXPECT_EQ(PaintPictureNotice(QSize(120, 40), "position unknown").size(), QSize(120, 40));
}

}  // namespace
}  // namespace velmora::test
