/*
 * A small tool window, kept on top, that shows the map around the photo being shown with a red
 * circle at its position. ShowPhoto keeps the current map when it still holds the new position;
 * otherwise it loads the stored map covering the smallest latitude-longitude area among those
 * containing it. The render hook draws the circle only while marked_ is set and the calibration
 * turns the position into a pixel.
 */
#include "TFrmSlideMap.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "PhotoPositions.h"
#include "StoredMapView.h"
#include "StoredMaps.h"
#include "TBabelfish2000.h"
#include "TGeoMap.h"

namespace velmora {

TFrmSlideMap::TFrmSlideMap(TBabelfish2000& bf, TGeoDB& db, std::string workDir, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), bf_(bf), db_(db), workDir_(std::move(workDir)) {
    setObjectName("FrmSlideMap");
    setWindowTitle("BF_Geographic Map");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    map_ = new TGeoMap(this, "SlideMap");
    map_->setObjectName("SlideShowMap");
    map_->SetEmptyMsg(bf_.Translate(Tr("no map holds this photo's position")));
    layout->addWidget(map_);
    map_->OnDataRendered = [this](TGeoMap& map, QPainter& p) {
        int x = 0, y = 0;
        // x and y come back as image pixels and are turned into screen coordinates, so the circle
        // follows zoom and pan.
        if (!marked_ || !map.Calibration().LatLongToPixel(lat_, lon_, x, y)) return;
        const TPixel at = map.ImageToScreen({x, y});
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPoint(at.X, at.Y), 9, 9);
    };
    setGeometry(1, 1, 300, 250);
}

// The span in latitude times the span in longitude, in the entry's own units: a map 2 high and 3
// wide has area 6. abs makes the order of the corners irrelevant.
double TFrmSlideMap::Area(int calEntry) const {
    const TGeoDBEntry e = db_.GetEntry(calEntry);
    return std::abs(static_cast<double>(e.HighLat) - e.LowLat) * std::abs(static_cast<double>(e.HighLong) - e.LowLong);
}

void TFrmSlideMap::ShowPhoto(int entry) {
    marked_ = false;
    // Entries are 1-based: 0 or a number above NumEntries is treated like a photo without a
    // position.
    if (!db_.IsOpen() || entry < 1 || entry > db_.NumEntries() || HasNoPosition(db_.GetEntry(entry))) {
        map_->SetEmptyMsg(bf_.Translate(Tr("this photo has no position")));
        map_->ClearMap();
        // mapEntry_ 0 means no map is loaded, so the next photo always searches anew.
        mapEntry_ = 0;
        map_->update();
        return;
    }
    const TGeoDBEntry photo = db_.GetEntry(entry);
    // Only the low corner is taken as the photo's position.
    lat_ = photo.LowLat;
    lon_ = photo.LowLong;
    // The loaded map is kept while it contains the new position, so photos on the same map need no
    // reload.
    const bool holds = mapEntry_ > 0 && !map_->MapImageName().empty() && map_->InsideMapCorners(lat_, lon_);
    if (!holds) {
        std::vector<int> maps = MapsContaining(db_, lat_, lon_);
        // The most detailed map first: the one covering the smallest area
        // (the time-zone map of the world holds every photo too).
        std::stable_sort(maps.begin(), maps.end(), [this](int a, int b) { return Area(a) < Area(b); });
        mapEntry_ = 0;
        map_->ClearMap();
        map_->SetEmptyMsg(bf_.Translate(Tr("no map holds this photo's position")));
        try {
            // Only the first map is tried; when it fails to load the window shows the empty
            // message.
            if (!maps.empty() && LoadStoredMap(*map_, db_, maps.front(), workDir_)) {
                mapEntry_ = maps.front();
                map_->SetMagnification(1.0);
            }
        } catch (const std::exception&) {
            // A damaged map shows the empty message; the show goes on.
            map_->ClearMap();
        }
    }
    // The circle is drawn and the view centred only when a map is loaded.
    marked_ = mapEntry_ > 0;
    if (marked_) map_->CenterOnLatLong(lat_, lon_);
    map_->Render();
    map_->update();
}

}  // namespace velmora
