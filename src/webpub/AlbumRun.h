#pragma once
// The state of one publication that the template expansion, the pictures
// and the generator share.
#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AlbumArtist.h"
#include "AlbumFolder.h"
#include "BlobHeaderFields.h"
#include "GeoDBTypes.h"
#include "Imaging.h"
#include "WebPubSettings.h"

namespace velmora {

class TGeoDB;

// A photo as pages name it, with its stored image read when first needed.
struct TAlbumPhoto {
    int Entry = 0;
    TGeoDBEntry Record;
    TBlobHeaderFields Fields;
    std::string N;  // AlbumBaseName of the entry name

    // The stored image's bytes and its upright size (0 when it is no JPEG).
    bool ImageRead = false;
    std::vector<uint8_t> Jpeg;
    int Width = 0, Height = 0, Orientation = 1;
    TBitmap Decoded;  // at least as large as the largest picture made so far
    int AskedWidth = 0, AskedHeight = 0;  // the largest size PhotoPixels was asked for
    // Decoding started ahead on a worker thread while the page before is made.
    std::shared_future<TBitmap> Pending;
};
using TAlbumPhotoPtr = std::shared_ptr<TAlbumPhoto>;

// A map picture to paint once the pages are done.
struct TMapRequest {
    std::string Maps;  // the tag's list text
    double Scale = 1;
    int Width = 0, Height = 0;
    TAlbumMarker Marker;
    bool Flag = false;
    TLatLong Position;
    std::string File;  // relative to the destination folder
};

// An overview tag: drawn after the pages, when every album photo is known.
struct TOverviewRequest {
    std::string Maps;
    int Width = 800, Height = 600;
    TAlbumMarker Marker;
    std::string File;
};

// A stored map's corners, read once per run.
struct TMapCorners {
    bool Valid = false;
    std::array<TLatLong, 4> Corners{};
};

struct TAlbumRun {
    TGeoDB& Db;
    const TWebPubSettings& Settings;
    TAlbumFolder& Folder;
    IAlbumArtist& Artist;
    std::string HomeDir;        // with a trailing separator; its "templates" folder holds the packages
    std::string DefaultAuthor;
    double Now = 0;
    std::mt19937 Random{std::random_device{}()};

    std::map<std::string, std::string> Variables;  // lower-cased name -> text
    std::vector<TAlbumPhotoPtr> Album;             // the album's rows that exist, in order
    std::vector<std::pair<std::string, int>> Palette;  // base name, size
    std::vector<TMapRequest> MapQueue;
    std::map<std::string, std::string> Overviews;  // picture file -> the tag's HTML
    std::set<std::string> Made;                    // "file:WxH" of pictures made in this run
    std::map<std::string, std::vector<std::string>> InsertFiles;  // random-insert files read
    std::map<int, TMapCorners> MapCorners;  // by calibration entry
    std::map<std::string, int> MapEntries;  // lower-cased listed map name -> calibration entry (0: none)
    std::function<void(int percent)> Progress;
    int MapsMade = 0, ImagesMade = 0;

    TAlbumRun(TGeoDB& db, const TWebPubSettings& settings, TAlbumFolder& folder, IAlbumArtist& artist)
        : Db(db), Settings(settings), Folder(folder), Artist(artist) {}
    std::string Variable(const std::string& name) const;
};

// Reads the photo of entry `n`; nullptr when it is no BLOB entry.
TAlbumPhotoPtr ReadAlbumPhoto(TGeoDB& db, int n);
// Reads the stored image's bytes and size once (a name not ending in ".jpg"
// or ".jpeg" reads nothing). EInOutError passes.
void ReadPhotoImage(TGeoDB& db, TAlbumPhoto& photo);
// The upright photo decoded at least at w x h (EImagingError passes).
const TBitmap& PhotoPixels(TAlbumPhoto& photo, int w, int h);
// Reads the image (on this thread: the store is not shared) and starts
// decoding it for w x h on a worker thread; PhotoPixels takes the result.
void PrefetchPhotoPixels(TGeoDB& db, TAlbumPhoto& photo, int w, int h);

// A template, auxiliary or random-insert file: the source folder first,
// then the package's folder in the home directory's "templates", then
// "templates" itself; empty when none holds it or the name leaves them.
std::string ResolveTemplateFile(const TWebPubSettings& settings, const std::string& homeDir,
                                const std::string& fileName);

}  // namespace velmora
