#pragma once
// The map page and the stored-map commands of the main window: loading,
// importing, exporting and copying maps, showing a photo's position, the
// time-zone map, and the map display settings.
#include <QPixmap>
#include <string>
#include <vector>

#include "FeatureController.h"
#include "Prompt.h"
#include "ViewSettings.h"

namespace velmora {

class TMapPage;

class TMapController : public TFeatureController {
public:
    explicit TMapController(TFrmMain& main);
    void Connect();

    TMapPage& Page() { return *mapPage_; }
    TMapDisplaySettings& MapDisplay() { return mapDisplay_; }
    const QPixmap& PhotoIcon() const { return photoIcon_; }
    // ItemId of the calibration LoadMapEntry showed last; 0 for none.
    int32_t ShownMapItemId() const { return shownMapItemId_; }

    // Maps > Load...: a stored map chosen in the selector on the map page.
    void MenLoadMapClick();
    void MenImportMapClick();
    void MenExportMapClick();
    // Copies chosen maps of another database and shows the last one.
    void MenMapFromOtherDBClick();
    void MenMapWindowClick();
    // Shows where photo `entry` lies: the map shown when it holds the
    // position, else a stored map that does; highlighted and centred.
    void ShowPhotoPositionInMap(int entry);
    // The map page with a map holding the position: the one shown when it
    // does, else a stored one (chosen in the selector when several do).
    // False, after telling why, when there is none or the choice was
    // cancelled.
    bool ShowMapHolding(double lat, double lon);
    // Shows calibration entry `calEntry` on the map page; false when it
    // holds no calibration.
    bool LoadMapEntry(int calEntry);
    // The time-zone map on the map page when the database holds one.
    void ShowTimeZoneMap();
    // The map page takes the display settings again (changed elsewhere).
    void ShowMapDisplay();
    // A file dialog for map files: starts in LastMapDir, else the home directory.
    TFileRequest MapFileRequest(const std::string& title, const std::string& fileName,
                                const std::string& filter);

private:
    void LoadPhotoIcon();
    void ShowMapMessage(const std::string& key, const std::vector<std::string>& params, TMsgDlgType type);

    TMapPage* mapPage_ = nullptr;
    TMapDisplaySettings mapDisplay_;
    QPixmap photoIcon_;
    int32_t shownMapItemId_ = 0;
};

}  // namespace velmora
