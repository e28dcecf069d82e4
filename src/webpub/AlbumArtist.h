#pragma once
// The seam through which a publication gets what needs painting: text in
// the notice band and the map pictures. The Qt implementation paints with
// the rendering library (TQtAlbumArtist, vlm_webpub_qt); TPlainAlbumArtist
// paints nothing and serves tests and builds without Qt.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Calibration.h"
#include "Imaging.h"

namespace velmora {

class TGeoDB;

// Marker: a TSymbolElement and two colours (red in the lowest byte).
struct TAlbumMarker {
    int Symbol = 6;
    uint32_t Colour1 = 0xFFFFFF, Colour2 = 0x0000FF;
};

using TPicturePoint = std::optional<std::pair<double, double>>;  // x, y in picture pixels

class IAlbumArtist {
public:
    virtual ~IAlbumArtist() = default;
    // `text` in the band rows [top, top + height) of `image`, `left` pixels in.
    virtual void DrawBandText(TBitmap& image, int left, int top, int height, const std::string& text) = 0;
    // The cut-out of the stored map `calEntry` around `position` (w x h
    // pixels at `scale`), with the marker at the position.
    virtual TBitmap MapCutout(TGeoDB& db, int calEntry, TLatLong position, double scale, int w, int h,
                              const TAlbumMarker& marker) = 0;
    // Every position on the map `calEntry` in one w x h picture; `marks`
    // receives each position's marker centre (nothing when off the map).
    virtual TBitmap MapOverview(TGeoDB& db, int calEntry, const std::vector<TLatLong>& positions, int w, int h,
                                const TAlbumMarker& marker, std::vector<TPicturePoint>& marks) = 0;
    // A w x h picture that says `text`.
    virtual TBitmap Notice(int w, int h, const std::string& text) = 0;
};

// Grey pictures without text or map, each position at the picture's centre.
class TPlainAlbumArtist : public IAlbumArtist {
public:
    void DrawBandText(TBitmap&, int, int, int, const std::string&) override {}
    TBitmap MapCutout(TGeoDB&, int, TLatLong, double, int w, int h, const TAlbumMarker&) override;
    TBitmap MapOverview(TGeoDB&, int, const std::vector<TLatLong>& positions, int w, int h, const TAlbumMarker&,
                        std::vector<TPicturePoint>& marks) override;
    TBitmap Notice(int w, int h, const std::string&) override;
};

}  // namespace velmora
