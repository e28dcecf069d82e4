#pragma once
// The player's small map window: a stored map that holds the current
// photo's position, centred on it with the position marked. It stays on
// top of the full-screen player; a photo without position or outside every
// stored map leaves a note instead of a map.
#include <QWidget>
#include <string>

class QLabel;

namespace velmora {

class TBabelfish2000;
class TGeoDB;
class TGeoMap;

class TFrmSlideMap : public QWidget {
public:
    TFrmSlideMap(TBabelfish2000& bf, TGeoDB& db, std::string workDir, QWidget* parent = nullptr);

    // Follows photo entry `entry`.
    void ShowPhoto(int entry);
    TGeoMap& Map() { return *map_; }
    // The calibration entry shown; 0 for none.
    int MapEntry() const { return mapEntry_; }
    bool Marked() const { return marked_; }

private:
    // The area a stored map's entry covers, in square degrees.
    double Area(int calEntry) const;

    TBabelfish2000& bf_;
    TGeoDB& db_;
    std::string workDir_;
    TGeoMap* map_ = nullptr;
    int mapEntry_ = 0;
    double lat_ = 0, lon_ = 0;
    bool marked_ = false;
};

}  // namespace velmora
