#pragma once
// The photos nearest to a photo of an album, for its thumbnail palette and
// link list. (The map page's NearestPhotos answers another question.)
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TGeoDB;
struct TAlbumPhoto;

struct TAlbumNeighbour {
    std::string Name;      // entry name
    std::string Title;     // caption, else keywords, else "[" + name + "]"
    std::string Distance;  // km, 3 decimals, right-aligned in 10; ten dots without position
    bool operator==(const TAlbumNeighbour&) const = default;
};

// Candidates: the album's photos when `restrictToAlbum`, else every photo
// entry whose state flags share a bit with `mask` or have bit 1 set; the
// photo itself left out. Sorted by the distance text, at most `count` rows.
std::vector<TAlbumNeighbour> AlbumNeighbours(TGeoDB& db, const TAlbumPhoto& photo, int count, bool restrictToAlbum,
                                             const std::vector<const TAlbumPhoto*>& album, uint32_t mask);

}  // namespace velmora
