#pragma once
// Map pictures of a web album: the map tag's queue, RenderAlbumMaps, and
// the overview of the whole album.
#include <string>
#include <vector>

namespace velmora {

struct TAlbumRun;
struct TMapRequest;
struct TOverviewRequest;

// Queues a map picture; above kMaxQueuedMaps requests the queue is painted
// at once so that memory stays small.
inline constexpr size_t kMaxQueuedMaps = 100;
void QueueMapRequest(TAlbumRun& run, const TMapRequest& request);

// Paints the queued pictures, sorted by their map list so that each map is
// loaded once, and empties the queue. Progress 30..100. For each request the
// first listed map that holds the position is cut around it; a listed map
// that the database does not hold raises ETVError "[#map#] tag refers to
// invalid file: NAME.xml".
void RenderAlbumMaps(TAlbumRun& run);

// The overview's picture (made once per parameter text) and its HTML: the
// picture with a link over every marker, in percent so that it scales.
std::string OverviewHtml(TAlbumRun& run, const TOverviewRequest& request);

// The listed maps ("a;b.xml", up to 5 names) as calibration entries; a name
// without entry raises ETVError. An empty list: every stored map.
std::vector<int> ListedMapEntries(TAlbumRun& run, const std::string& maps);

}  // namespace velmora
