#pragma once
// The photo album page and the thumbnail strips: the catalogue strip on the
// album page, the photo strip on the map page, the photo hint, and the
// thumbnail index they show.
#include <QPoint>
#include <functional>
#include <memory>
#include <vector>

#include "FeatureController.h"
#include "PhotoStrips.h"
#include "ThumbnailIndex.h"

class QImage;
class QMenu;
class QMouseEvent;
class QPainter;

namespace velmora {

class TFrmHint;
class TPhotoAlbumPage;
class TStripScrollBar;
class TThumbnails;
class TViewerController;

class TAlbumController : public TFeatureController {
public:
    // Makes the album page and the map page's photo strip; the map page
    // must exist.
    explicit TAlbumController(TFrmMain& main);
    ~TAlbumController() override;
    void Connect();

    TPhotoAlbumPage& Page() { return *albumPage_; }
    // The photo viewer's commands (turning, the panes' pop-up).
    TViewerController& Viewer() { return *viewer_; }
    // The photo catalogue strip (album page) and the map photo strip (map
    // page, tab "BF_Photos"); slide n shows thumbnail index item n.
    TThumbnails& CatalogueStrip();
    TThumbnails& MapStrip() { return *mapStrip_; }
    TFrmHint& PhotoHint() { return *hint_; }
    // The catalogue strip's context menu (built once, checked when opened).
    QMenu& CatalogueMenu() { return *catalogueMenu_; }
    std::vector<TThumbRecord>& Thumbs() { return thumbs_; }

    // The thumbnail index of the open database, brought up to date.
    void LoadThumbnails();
    // The thumbnail refresh after an administration command changed photos.
    void AfterPhotosChanged();
    // After thumbs_ changed: Max of both strips, catalogue strip at slide 1.
    void ThumbnailsChanged();
    // Repaints both strips (a photo, its flags or its name changed).
    void RepaintStrips();
    // No database: no thumbnails.
    void DatabaseClosed();
    // Shows photo `entry` in the active photo panel and scrolls the
    // catalogue strip to it (not while a click on that strip is handled).
    void AlbumShowPhoto(int entry);
    // The row of the first item that shows `entry` becomes the strip's top
    // row, its slide the only one selected; the catalogue strip also sets
    // the photo panel's caption.
    void ScrollToPhoto(TThumbnails& strip, int entry);
    // Marking mode of the catalogue strip (0..5), stored as MarkThumbnails.
    void SetMarkThumbnails(int mode);
    // Starts dragging photo `entry` from the map strip; by default a QDrag
    // whose data names the entry (replaced in tests).
    std::function<void(int entry)> StartPhotoDrag;

private:
    void CreateCatalogueMenu();
    void CreateMapStrip();
    void RefreshPhotoThumbnails();
    void SetUpStrip(TThumbnails& strip, TPhotoStrip kind);
    void StripImageRequest(TPhotoStrip kind, int slide, int& howToProcess, int& markIt, QImage& picture);
    void MapSlideRendered(QPainter& canvas, int x, int y, int slide);
    void CatalogueStripClick(int slide);
    void MapStripClick(int x, int y, int slide);
    void StripDblClick(TThumbnails& strip, int slide);
    void StripFocusChange(TThumbnails& strip);
    void MapStripMouseDown(const QMouseEvent& event);
    void MapStripMouseMove(const QMouseEvent& event);
    void PhotoDropped(int entry, double lat, double lon);
    void ShowPhotoInPanel(int entry);
    // Sets the caption of the pane showing `entry` (else the active one).
    void CaptionPhoto(int entry);
    // Whether `entry` is a photo of the open database (only photos become
    // the album's photo).
    bool IsPhotoEntry(int entry) const;
    void PrepareCatalogueMenu();
    void SyncStripBars();

    std::vector<TThumbRecord> thumbs_;
    std::unique_ptr<TViewerController> viewer_;
    TPhotoAlbumPage* albumPage_ = nullptr;
    TThumbnails* mapStrip_ = nullptr;
    TStripScrollBar* mapStripBar_ = nullptr;
    TFrmHint* hint_ = nullptr;
    QMenu* catalogueMenu_ = nullptr;
    // The map strip's last press and whether a drag (or its refusal)
    // happened since.
    QPoint mapStripPress_;
    bool mapStripDragged_ = false;
    bool stripClicking_ = false;
};

}  // namespace velmora
