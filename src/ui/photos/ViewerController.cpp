/*
 * Links the photo viewer to the open database and the main window: it loads photo entries into
 * panes, runs the pane pop-up menu and carries out rotation, state flags and map display for the
 * entry a pane shows. Viewer callbacks and menu actions reach the same handlers, with menuPane_
 * recording which pane the menu was opened for. After a rotation or a flag change it reloads the
 * pane, repaints the album strips and refreshes the view so they match the database.
 */
#include "ViewerController.h"
#include "QtText.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <memory>

#include "AlbumController.h"
#include "BlobHeaderFields.h"
#include "CalibrationProcedure.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "MapController.h"
#include "PhotoPositions.h"
#include "PhotoRotate.h"
#include "PhotoStrips.h"
#include "ProgramSettings.h"
#include "TFrmMain.h"
#include "TPhotoViewer.h"
#include "TThumbnails.h"

namespace velmora {

TViewerController::TViewerController(TFrmMain& main, TPhotoViewer& viewer)
    : TFeatureController(main), viewer_(viewer) {
    CreateMenu();
    viewer_.OnRotate = [this](bool clockwise) { RotatePhoto(clockwise); };
    viewer_.OnPaneDoubleClick = [this](int pane) { ShowPositionInMap(pane); };
    viewer_.OnPaneMenu = [this](int pane, QPoint global) { PopUp(pane, global); };
    viewer_.OnHelp = [this] { main_.ShowHelpTopic("photo_viewer.htm"); };
    // A replaceable callable; this default opens the address in the desktop's browser.
    OpenWebAddress = [](const std::string& address) { QDesktopServices::openUrl(QUrl(Q(address))); };
    TranslateTexts();
}

void TViewerController::TranslateTexts() {
    viewer_.SetStateTexts(Q(bf_.Translate(Tr("active"))), Q(bf_.Translate(Tr("inactive"))));
}

void TViewerController::CreateMenu() {
    menu_ = new QMenu(window_);
    menu_->setObjectName("PopMenPhoto");
    // Each action gets an object name so that PopUp can find it again with findChild.
    const auto add = [this](const char* name, const char* caption, auto handler) {
        QAction* action = menu_->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    add("PopMenRotatePhotoCW", "BF_Rotate Photo Clockwise", [this] { RotatePhoto(true); });
    add("PopmenRotatePhotoCCW", "BF_Rotate Photo Counterclockwise", [this] { RotatePhoto(false); });
    menu_->addSeparator()->setObjectName("PopMenPhotoRotateSeparator");
    // The actions act on menuPane_, which PopUp sets before the menu opens.
    add("PopMen_SetStateFlags", "BF_Set State Flags", [this] { SetStateFlags(menuPane_); });
    add("PopmenPaneShowPhotoPosition", "BF_Show Photo Position in Map", [this] { ShowPositionInMap(menuPane_); });
    add("PopmenShowPhotoPositiononGoogleMap1", "BF_Show Photo Position on Google Map",
        [this] { ShowPositionInWebMap(menuPane_); });
}

void TViewerController::PopUp(int pane, QPoint global) {
    menuPane_ = pane;
    // The state texts are translated again on each opening.
    TranslateTexts();
    const bool photo = viewer_.Entry(pane) > 0;
    // Turning is for the single pane only, as the rotate buttons are.
    const bool rotate = !viewer_.Compare();
    for (const char* name : {"PopMenRotatePhotoCW", "PopmenRotatePhotoCCW", "PopMenPhotoRotateSeparator"})
        if (auto* action = menu_->findChild<QAction*>(name)) {
            action->setVisible(rotate);
            // RotatePhoto always turns pane 0's entry, so rotation is enabled only there.
            action->setEnabled(photo && pane == 0);
        }
    for (const char* name : {"PopMen_SetStateFlags", "PopmenPaneShowPhotoPosition",
                             "PopmenShowPhotoPositiononGoogleMap1"})
        if (auto* action = menu_->findChild<QAction*>(name)) action->setEnabled(photo);
    menu_->popup(global);
}

bool TViewerController::ShowEntry(int pane, int entry) {
    // Returns false and leaves the pane unchanged for an entry out of range or without an open
    // database.
    if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return false;
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    if (e.ItemType != itBLOB || e.Tag != btPhoto) return false;
    auto bytes = std::make_shared<TMemoryStream>();
    TBlobHeader header;
    bool read = false;
    // A failed read resets the header, so the caption is built from the entry name alone.
    Guarded([&] { read = geoDB1_.RetrieveBLOB(entry, *bytes, header); });
    if (!read) header = TBlobHeader{};
    // The pane keeps the payload alive while its decode runs.
    auto payload = std::shared_ptr<const std::vector<uint8_t>>(bytes, &bytes->Data);
    // Null bytes after a failed read leave the pane empty while caption and entry are still set.
    viewer_.ShowPhoto(pane, read ? payload : nullptr, e.Name, Q(PhotoPanelCaption(Caption(header), e.Name)), entry,
                      ThumbnailPicture(e.ItemId));
    return true;
}

QImage TViewerController::ThumbnailPicture(int32_t itemId) {
    // A large photo takes a moment to decode; its thumbnail shows meanwhile.
    const int n = FindThumbnailOf(geoDB1_, itemId);
    TMemoryStream stream;
    TBlobHeader header;
    if (n <= 0 || !geoDB1_.RetrieveBLOB(n, stream, header)) return {};
    try {
        return BitmapToQImage(DecodeImage(stream.Data.data(), stream.Data.size(), "thumbnail"));
    } catch (const std::exception&) {
        return {};
    }
}

void TViewerController::DatabaseOpened() {
    // Entry numbers of the previous database mean nothing in the new one.
    viewer_.ClearAll();
}

void TViewerController::RotatePhoto(bool clockwise) {
    // In comparison mode rotation is silently ignored, matching the hidden buttons and menu items.
    if (viewer_.Compare()) return;
    const int entry = viewer_.Entry(0);
    if (entry <= 0 || entry > geoDB1_.NumEntries()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOPHOTO_SELECTED"), mtInformation, {mbOK});
        return;
    }
    // The wait cursor is restored even when Guarded catches a failure.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TRotateResult result;
    bool done = false;
    Guarded([&] {
        result = RotatePhotoEntry(geoDB1_, entry, clockwise, main_.Album().Thumbs(), session_.WorkDir());
        done = true;
    });
    QApplication::restoreOverrideCursor();
    if (!done) return;
    // Reloads pane 0 so it shows the turned bytes.
    ShowEntry(0, entry);
    main_.Album().RepaintStrips();
    RefreshView();
    const std::string name = geoDB1_.GetEntry(entry).Name;
    // The message depends on whether the turn was lossless; the name and kRotateQuality are passed
    // as its arguments.
    main_.ShowStatusReport(bf_.Translate(result.Lossless ? "MSG_PHOTO_ROTATED" : "MSG_PHOTO_ROTATED_REENCODED",
                                         {name, std::to_string(kRotateQuality)}));
}

void TViewerController::SetStateFlags(int pane) {
    const int entry = viewer_.Entry(pane);
    if (entry <= 0) return;
    // False means the flags were not changed, so nothing is refreshed.
    if (!main_.Database().EditEntryStateFlags(entry)) return;
    RefreshView();
    main_.Album().RepaintStrips();
}

void TViewerController::ShowPositionInMap(int pane) {
    // MapController says MSG_NOPHOTO_SELECTED for 0 and MSG_NOPHOTOLOCDATA
    // for a photo without position.
    main_.Maps().ShowPhotoPositionInMap(viewer_.Entry(pane));
}

void TViewerController::ShowPositionInWebMap(int pane) {
    const int entry = viewer_.Entry(pane);
    if (entry <= 0 || entry > geoDB1_.NumEntries()) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOPHOTO_SELECTED"), mtInformation, {mbOK});
        return;
    }
    const TGeoDBEntry photo = geoDB1_.GetEntry(entry);
    if (HasNoPosition(photo)) {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOPHOTOLOCDATA"), mtInformation, {mbOK});
        return;
    }
    // The address comes from the template in the options and the entry's LowLat and LowLong.
    if (OpenWebAddress) OpenWebAddress(WebMapAddress(session_.Options().WebMapAddress, photo.LowLat, photo.LowLong));
}

}  // namespace velmora
