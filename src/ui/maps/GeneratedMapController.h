#pragma once
// Maps made by the program: the blank map from the extents dialog, shown on
// the map page and stored when the user wants it.
#include <functional>

#include "FeatureController.h"

namespace velmora {

class TFrmMapExtents;
struct TGeneratedMapFiles;

class TGeneratedMapController : public TFeatureController {
public:
    explicit TGeneratedMapController(TFrmMain& main);
    void Connect();

    // Maps > Create Blank Map... and its toolbar button.
    void MenBlankMapClick();

    // Runs the extents dialog; empty: modal. Tests fill and accept it.
    std::function<int(TFrmMapExtents& dialog)> RunExtentsDialog;

private:
    // Shows the files on the map page, fitted, with the options page.
    void ShowGeneratedMap(const TGeneratedMapFiles& files);
};

}  // namespace velmora
