#pragma once
// The neighbouring photos of a photo: every photo of the database with its
// distance from the current one, nearest first.
#include <string>
#include <vector>

namespace velmora {

class TGeoDB;

inline constexpr double kNeighbourEarthRadius = 6378000.0;  // metres
inline constexpr const char* kNeighbourSelf = "     *";

// Great-circle distance in kilometres by the spherical law of cosines on a
// sphere of kNeighbourEarthRadius; degrees in.
double NeighbourDistanceKm(double lat1, double long1, double lat2, double long2);

struct TNeighbourRow {
    int Entry = 0;           // entry number
    std::string Title;       // caption, or "[" + name + "]" (name cut to 60 characters)
    std::string Distance;    // "%10.3f" km or kNeighbourSelf
    bool operator==(const TNeighbourRow&) const = default;
};

// The rows for photo `entry`, sorted by the distance text (the current photo
// first); photos without a position are left out. Empty when `entry` is not
// a photo or has no position itself.
std::vector<TNeighbourRow> NeighbourRows(TGeoDB& db, int entry);

}  // namespace velmora
