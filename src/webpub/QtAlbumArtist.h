#pragma once
// The album pictures painted with the rendering library: band text with
// Qt's fonts, map cut-outs and overviews of stored maps with their markers.
#include <memory>

#include "AlbumArtist.h"

namespace velmora {

struct TRenderMap;

class TQtAlbumArtist : public IAlbumArtist {
public:
    TQtAlbumArtist();
    ~TQtAlbumArtist() override;
    void DrawBandText(TBitmap& image, int left, int top, int height, const std::string& text) override;
    TBitmap MapCutout(TGeoDB& db, int calEntry, TLatLong position, double scale, int w, int h,
                      const TAlbumMarker& marker) override;
    TBitmap MapOverview(TGeoDB& db, int calEntry, const std::vector<TLatLong>& positions, int w, int h,
                        const TAlbumMarker& marker, std::vector<TPicturePoint>& marks) override;
    TBitmap Notice(int w, int h, const std::string& text) override;

private:
    // The map loaded last: consecutive requests for one map load it once.
    const TRenderMap& Map(TGeoDB& db, int calEntry);
    std::unique_ptr<TRenderMap> map_;
    int mapEntry_ = 0;
};

}  // namespace velmora
