#include "GeneratedMapSources.h"

#include <gtest/gtest.h>

#include <array>

namespace velmora {
namespace {

TEST(SatelliteMap, TheQueryAndTheSixteenPointsFollowTheBoundsAndSize) {
    const TBlankMapLayout s{-12.5, 20, 10, 40.25, 1, 1, 1200, 900};
    EXPECT_EQ(SatelliteMapQuery(s, "global_mosaic"),
              "request=GetMap&height=900&width=1200&layers=global_mosaic&styles=&srs=EPSG%3A4326"
              "&format=image%2Fjpeg&bbox=20.000000%2C-12.500000%2C40.250000%2C10.000000");
    // The service's own query is kept and the GetMap query joined to it.
    const std::string q = SatelliteMapQuery(s, "L");
    EXPECT_EQ(SatelliteMapUrl("http://127.0.0.1:8080/wms", "L", s), "http://127.0.0.1:8080/wms?" + q);
    EXPECT_EQ(SatelliteMapUrl("https://h/wms?service=WMS&version=1.1.1", "L", s),
              "https://h/wms?service=WMS&version=1.1.1&" + q);
    EXPECT_EQ(SatelliteMapUrl("https://h/wms?", "L", s), "https://h/wms?" + q);
    EXPECT_EQ(ServiceBaseAddress("https://h/wms?service=WMS"), "https://h/wms");

    const TCalibData d = GeneratedMapCalibration(s, "satmap.jpg", "", 0, 4);
    ASSERT_EQ(d.NumCalPoints, 16);
    const int xs[] = {0, 400, 800, 1200}, ys[] = {900, 600, 300, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const TCalibPoint& p = d.CalPoints[size_t(i * 4 + j)];
            EXPECT_EQ(p.X, xs[j]);
            EXPECT_EQ(p.Y, ys[i]);
            EXPECT_DOUBLE_EQ(p.Lat, -12.5 + i * 22.5 / 3);
            EXPECT_DOUBLE_EQ(p.Long, 20 + j * 20.25 / 3);
        }
}

TEST(WholeEarthMap, TilesCoverTheBoundsFromTheNorthWestAndStayOnTheEarth) {
    // 9..18 E over 0..9 N on 900 x 900 pixels: two by two tiles, 450 each.
    const auto tiles = WholeEarthTiles(NormalisedEarthMap({0, 9, 9, 18, 1, 1, 900, 900}), "T");
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].File, "T/level3/0021/0021_0042.jpg");
    EXPECT_EQ((std::array{tiles[0].X0, tiles[0].Y0, tiles[0].X1, tiles[0].Y1}), (std::array{0, 0, 450, 450}));
    EXPECT_EQ(tiles[3].File, "T/level3/0020/0020_0043.jpg");
    EXPECT_EQ((std::array{tiles[3].X0, tiles[3].Y0, tiles[3].X1, tiles[3].Y1}), (std::array{450, 450, 900, 900}));

    // Bounds not on tile edges: the tiles reach past the map.
    const auto part = WholeEarthTiles(NormalisedEarthMap({1, 10, 5, 12, 1, 1, 200, 400}), "T");
    ASSERT_EQ(part.size(), 2u);
    EXPECT_EQ(part[0].X0, -100);  // the tile from 9 E, 100 px a degree
    EXPECT_EQ(part[0].Y0, -400);  // its north edge at 9 N
    EXPECT_EQ(part[1].Y1, 500);   // the row below ends at 0 N, 100 px below the map

    // The whole earth: every one of the 80 x 40 tiles, no row or column past
    // the last; swapped bounds are ordered.
    const auto earth = WholeEarthTiles(NormalisedEarthMap({90, 180, -90, -180, 1, 1, 800, 400}), "T");
    ASSERT_EQ(earth.size(), 3200u);
    EXPECT_EQ(earth.front().Row, 39);
    EXPECT_EQ(earth.back().Row, 0);
    EXPECT_EQ(earth.back().Col, 79);
    EXPECT_EQ(earth.back().X1, 800);
    EXPECT_TRUE(WholeEarthTiles(NormalisedEarthMap({5, 5, 5, 6, 1, 1, 10, 10}), "T").empty());
}

TEST(WholeEarthMap, PlaceNamesComeFromTheBandsAndOnlyPopulatedPlacesInsideAreDrawn) {
    const TBlankMapLayout s = NormalisedEarthMap({-1.5, 10, 1.5, 20, 1, 1, 1000, 300});
    const auto files = PlaceNameFiles(s, "T");
    ASSERT_EQ(files.size(), 4u);  // bands trunc(-1.5) = -1 to trunc(1.5) + 1 = 2
    EXPECT_EQ(files.front(), "T/features/topodat_089.txt");
    EXPECT_EQ(files.back(), "T/features/topodat_092.txt");
    EXPECT_EQ(PlaceNameFiles(NormalisedEarthMap({80, 0, 90, 10, 1, 1, 10, 10}), "T").back(),
              "T/features/topodat_179.txt");

    TPlaceName p;
    ASSERT_TRUE(PlaceNameOnMap("x\t 0.5 \t15,0\tq\tPPLA\tq\t Town on the line \tmore", s, p));
    EXPECT_EQ(p.Name, "Town on the line");
    EXPECT_EQ(p.X, 500);
    EXPECT_EQ(p.Y, 100);
    EXPECT_TRUE(PlaceNameOnMap("x\t-1\t11\tq\tPPL\tq\tLast field", s, p));
    EXPECT_EQ(p.Name, "Last field");
    const char* refused[] = {
        "x\t0.5\t15\tq\tMT\tq\tA mountain",        // not a populated place
        "x\t1.5\t15\tq\tPPL\tq\tOn the bound",     // not strictly inside
        "x\t0.5\t25\tq\tPPL\tq\tOutside",          //
        "x\t1e0\t15\tq\tPPL\tq\tExponent",         // no exponents
        "x\t0.5\t15\tq\tPPL",                      // too few fields
        "x\tnorth\t15\tq\tPPL\tq\tNot a number",   //
    };
    for (const char* line : refused) EXPECT_FALSE(PlaceNameOnMap(line, s, p)) << line;
}

}  // namespace
}  // namespace velmora
