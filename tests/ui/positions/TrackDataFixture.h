#pragma once
// A small database for the track-data window: photos with thumbnails taken
// along a walk, the walk as position data and a calibrated map around it.
#include <string>
#include <vector>

namespace velmora {
class TBabelfish2000;
class TGeoDB;
}  // namespace velmora

namespace velmora::test {

struct TTrackDataFixture {
    // The walk: kWalkPoints points kWalkStep seconds apart from WalkStart().
    static constexpr int kWalkPoints = 6;
    static constexpr int kWalkStep = 60;
    static double WalkStart();
    static double PointLat(int i) { return 48.0 + 0.0025 * i; }
    static double PointLong(int i) { return 11.0 + 0.004 * i; }
    static double PointHeight(int i) { return 500.0 + 5 * i; }

    // Entry numbers.
    std::vector<int> Photos;
    int Track = 0;
    int MapCal = 0;

    // Adds to the open `db` photos "IMG_000n.jpg" taken these seconds after
    // WalkStart() (with thumbnails), the walk "walk" and, with `withMap`,
    // the map "Hills.xml"; `dir` (trailing separator) takes scratch files.
    void Build(TGeoDB& db, TBabelfish2000& bf, const std::string& dir, const std::vector<int>& photoSeconds,
               bool withMap);
};

}  // namespace velmora::test
