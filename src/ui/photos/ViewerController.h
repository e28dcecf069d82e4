#pragma once
// The photo viewer of the album page and what acts on the photos it shows:
// showing an entry in a pane, turning the first pane's photo, the panes'
// pop-up (turning, state flags, the position on the map and in the web
// map) and the double click that shows the position on the map.
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <string>

#include "FeatureController.h"

class QMenu;

namespace velmora {

class TPhotoViewer;

class TViewerController : public TFeatureController {
public:
    TViewerController(TFrmMain& main, TPhotoViewer& viewer);

    // Shows photo `entry` in `pane` (its payload decoded by the pane at the
    // size shown) with its caption. False when it is no photo.
    bool ShowEntry(int pane, int entry);
    // A database was opened (after its first row was selected and shown):
    // both panes are emptied; comparison stays as the user set it.
    void DatabaseOpened();

    // Turns the photo of the first pane (the rotate buttons, "R", "L" and
    // the pop-up); not in comparison mode.
    void RotatePhoto(bool clockwise);
    // The pop-up's commands for the photo of `pane`.
    void SetStateFlags(int pane);
    void ShowPositionInMap(int pane);
    void ShowPositionInWebMap(int pane);
    // The pane the pop-up was opened on last.
    int MenuPane() const { return menuPane_; }
    QMenu& PaneMenu() { return *menu_; }

    // Opens a web address (the system browser; replaced in tests).
    std::function<void(const std::string& address)> OpenWebAddress;

private:
    void CreateMenu();
    void PopUp(int pane, QPoint global);
    void TranslateTexts();
    // The thumbnail of photo `itemId`, decoded; null when it has none.
    QImage ThumbnailPicture(int32_t itemId);

    TPhotoViewer& viewer_;
    QMenu* menu_ = nullptr;
    int menuPane_ = 0;
};

}  // namespace velmora
