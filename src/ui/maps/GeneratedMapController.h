#pragma once
// Maps made by the program: the blank, satellite and whole-earth maps from
// the extents dialog, shown on the map page and stored when the user wants.
#include <functional>

#include "FeatureController.h"

namespace velmora {

class TFrmMapExtents;
class TFrmMapRepository;
struct TMapExtentsHooks;
struct TGeneratedMapFiles;

class TGeneratedMapController : public TFeatureController {
public:
    explicit TGeneratedMapController(TFrmMain& main);
    void Connect();

    // Maps > Create Blank Map... and its toolbar button.
    void MenBlankMapClick();
    // Maps > Create Satellite Map... and its toolbar button: ordered from
    // the map service of the options, with progress and Cancel.
    void MenSatelliteMapClick();
    // Maps > Create "Blue Marble" Map... (expert mode): a whole-earth map
    // from the tile folder of the options.
    void MenBlueMarbleMapClick();
    // Maps > Map Repository... and its toolbar button: the repository
    // browser at the address of the options.
    void MenMapRepositoryClick();

    // Runs the extents dialog; empty: modal. Tests fill and accept it.
    std::function<int(TFrmMapExtents& dialog)> RunExtentsDialog;
    // Runs the repository browser; empty: modal.
    std::function<void(TFrmMapRepository& dialog)> RunRepositoryDialog;

private:
    bool RunExtents(TFrmMapExtents& dialog);
    TMapExtentsHooks ExtentsHooks();
    // MSG_STORE_BLANKMAP; yes stores the shown map.
    void OfferToStore(const std::string& proposedName);
    // Shows the files on the map page, fitted, with the options page.
    void ShowGeneratedMap(const TGeneratedMapFiles& files);
};

}  // namespace velmora
