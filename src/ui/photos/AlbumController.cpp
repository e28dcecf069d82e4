// The photo album page and the thumbnail strips of the main window: the
// catalogue strip on the album page and the photo strip on the map page.
#include "AlbumController.h"
#include "QtText.h"

#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <cstdio>
#include <exception>

#include "BlobHeaderFields.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "Imaging.h"
#include "MapController.h"
#include "MetadataController.h"
#include "PhotoImport.h"
#include "PhotoPositions.h"
#include "SettingsStore.h"
#include "TFrmHint.h"
#include "TFrmMain.h"
#include "TMapPage.h"
#include "TPhotoAlbumPage.h"
#include "TStripScrollBar.h"
#include "TThumbnails.h"
#include "ViewerController.h"

namespace velmora {

namespace {

// The strips' background (0x00F4F4F4), behind the map strip's texts.
const QColor kStripBack(0xF4, 0xF4, 0xF4);
// Gap between slides on the map strip: wide enough for the photo's name and the rule drawn above
// each slide by MapSlideRendered.
constexpr int kMapStripDistance = 32;
// The catalogue strip packs its slides closely.
constexpr int kCatalogueDistance = 2;
constexpr int kStripMargin = 5;
// The map strip shows one column: the photo's texts take the place to the
// right of each slide, where a second column would go.
constexpr int kMapStripMinWidth = 270;
// Together with the minimum, keeps the map strip at one column wide with room for its texts.
constexpr int kMapStripMaxWidth = 300;

// The marking choices of the catalogue strip's menu, in menu order.
struct TMarkChoice {
    // Object name of the menu action.
    const char* Name;
    const char* Caption;
    // Marking mode stored in MarkThumbnails and kept as the action's data, which is how
    // PrepareCatalogueMenu finds the checked item.
    int Mode;
};
constexpr TMarkChoice kMarkChoices[] = {
    {"PopmenMarkNone", "BF_Do not mark slides", mmNone},
    {"PopmenMarkPosition", "BF_Mark all slides with missing position data", mmPositionMissing},
    {"PopmenMarkTitle", "BF_Mark all slides with missing titles", mmTitleMissing},
    {"PopmenMarkKeywords", "BF_Mark all slides with missing keywords", mmKeywordsMissing},
    {"PopmenMarkState", "BF_Mark all Slides with an non-empty state", mmStateSet},
    {"PopmenMarkAlbum", "BF_Mark all slides of album", mmAlbum},
};

}  // namespace

// Builds the album tab and its viewer and hint window, wires the catalogue strip, then builds its
// menu and the map strip. StartPhotoDrag's default packs the entry number as decimal text under
// kPhotoEntryMimeType and runs a copy drag, which blocks until it is dropped or cancelled. The map
// page receives the drop through OnPhotoDropped.
TAlbumController::TAlbumController(TFrmMain& main) : TFeatureController(main) {
    albumPage_ = new TPhotoAlbumPage(&main.Pages());
    main.Pages().addTab(albumPage_, "BF_Photo Album");
    viewer_ = std::make_unique<TViewerController>(main, albumPage_->Viewer());
    hint_ = new TFrmHint(bf_, window_);
    TThumbnails& strip = albumPage_->Strip();
    SetUpStrip(strip, TPhotoStrip::Catalogue);
    strip.OnImageClick = [this](TThumbnails&, int, int, int slide) { CatalogueStripClick(slide); };
    strip.OnWheel = [this](TThumbnails&, double steps) { albumPage_->StripScrollBar().Wheel(steps); };
    CreateCatalogueMenu();
    CreateMapStrip();
    StartPhotoDrag = [this](int entry) {
        auto* data = new QMimeData;
        data->setData(kPhotoEntryMimeType, QByteArray::number(entry));
        auto* drag = new QDrag(mapStrip_);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    };
}

TAlbumController::~TAlbumController() = default;

void TAlbumController::CreateCatalogueMenu() {
    catalogueMenu_ = new QMenu(window_);
    catalogueMenu_->setObjectName("PopMenCatalog");
    QAction* show = catalogueMenu_->addAction("BF_Show Photo Position in Map");
    show->setObjectName("PopmenShowPhotoPosition");
    connect(show, &QAction::triggered, this,
            [this] { main_.Maps().ShowPhotoPositionInMap(main_.Database().CurrentEntry()); });
    catalogueMenu_->addSeparator();
    // The group makes the checkable marking actions exclusive, so only one shows a check.
    auto* group = new QActionGroup(catalogueMenu_);
    for (const TMarkChoice& choice : kMarkChoices) {
        QAction* action = catalogueMenu_->addAction(choice.Caption);
        action->setObjectName(choice.Name);
        action->setCheckable(true);
        action->setData(choice.Mode);
        group->addAction(action);
        // The mode is copied into the lambda, so the slot does not refer to the loop variable.
        const int mode = choice.Mode;
        connect(action, &QAction::triggered, this, [this, mode] { SetMarkThumbnails(mode); });
    }
    TThumbnails& strip = albumPage_->Strip();
    strip.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&strip, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The check marks are set from the current option each time the menu opens, since the
        // options dialog can change the marking too.
        PrepareCatalogueMenu();
        catalogueMenu_->popup(albumPage_->Strip().mapToGlobal(at));
    });
}

void TAlbumController::Connect() {
    // Drops on the map page arrive here with the entry and the drop position. The call after it
    // sets both strips' range for the database as it is now.
    main_.Maps().Page().OnPhotoDropped = [this](int entry, double lat, double lon) { PhotoDropped(entry, lat, lon); };
    ThumbnailsChanged();
}

// The panel becomes the first side tab of the map page and is made current. The stretch after the
// scroll bar keeps the strip, capped at its maximum width, at the left.
void TAlbumController::CreateMapStrip() {
    TMapPage& mapPage = main_.Maps().Page();
    auto* panel = new QWidget(&mapPage.SideTabs());
    panel->setObjectName("PanelMapPhotos");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mapStrip_ = new TThumbnails(panel);
    mapStrip_->setObjectName("ThumbsMap");
    mapStrip_->setMinimumWidth(kMapStripMinWidth);
    mapStrip_->setMaximumWidth(kMapStripMaxWidth);
    mapStrip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    SetUpStrip(*mapStrip_, TPhotoStrip::Map);
    mapStripBar_ = new TStripScrollBar(*mapStrip_, panel);
    mapStripBar_->setObjectName("ScrollBarMapPhotos");
    layout->addWidget(mapStrip_, 1);
    layout->addWidget(mapStripBar_);
    layout->addStretch(1);
    mapStrip_->OnSlideRendered = [this](TThumbnails&, QPainter& p, int x, int y, int slide) {
        MapSlideRendered(p, x, y, slide);
    };
    mapStrip_->OnImageClick = [this](TThumbnails&, int x, int y, int slide) { MapStripClick(x, y, slide); };
    mapStrip_->OnMouseDown = [this](TThumbnails&, QMouseEvent& e) { MapStripMouseDown(e); };
    mapStrip_->OnMouseMove = [this](TThumbnails&, QMouseEvent& e) { MapStripMouseMove(e); };
    mapStrip_->OnWheel = [this](TThumbnails&, double steps) { mapStripBar_->Wheel(steps); };
    mapPage.SideTabs().insertTab(0, panel, "BF_Photos");
    mapPage.SideTabs().setCurrentIndex(0);
}

// Shared set-up for both strips. The strip kind is captured in the image request, so
// RequestSlideImage can tell the map strip from the catalogue.
void TAlbumController::SetUpStrip(TThumbnails& strip, TPhotoStrip kind) {
    SetApplicationStripLooks(strip);
    strip.SetSlideSelectMode(ssmSingle);
    strip.SetSlideDistance(kind == TPhotoStrip::Map ? kMapStripDistance : kCatalogueDistance);
    strip.SetSlideMargin(kStripMargin);
    strip.SetFocusLinewidth(1);
    strip.OnImageRequest = [this, kind](TThumbnails&, int slide, int& how, int& mark, QImage& picture) {
        StripImageRequest(kind, slide, how, mark, picture);
    };
    strip.OnImageDblClick = [this](TThumbnails& s, int, int, int slide) { StripDblClick(s, slide); };
    strip.OnFocusChange = [this](TThumbnails& s) { StripFocusChange(s); };
}

TThumbnails& TAlbumController::CatalogueStrip() {
    return albumPage_->Strip();
}

// ---- what the strips show

void TAlbumController::StripImageRequest(TPhotoStrip kind, int slide, int& howToProcess, int& markIt, QImage& picture) {
    try {
        // The dummy thumbnail file is looked up under homeDir_.
        const TSlideImage image = RequestSlideImage(geoDB1_, thumbs_, slide, kind, session_.Options().MarkThumbnails,
                                                    homeDir_ + std::string(kDummyThumbnailFile));
        howToProcess = image.HowToProcess;
        markIt = image.MarkIt;
        // The bitmap is converted only when the answer says a picture should be drawn.
        if (howToProcess == irpPicture) picture = BitmapToQImage(image.Picture);
    } catch (const std::exception&) {
        // A database that can't be read while painting shows empty slides;
        // the next command reports the error.
        howToProcess = irpNoPicture;
    }
}

void TAlbumController::MapSlideRendered(QPainter& p, int x, int y, int slide) {
    // Slides are 1-based: slide n uses thumbs_[n - 1]. Slides beyond the strip's Max, or any slide
    // when there are no thumbnails, get no texts.
    if (slide > mapStrip_->Max() || thumbs_.empty()) return;
    const int entry = PhotoOfSlide(geoDB1_, thumbs_, slide);
    if (entry <= 0) return;
    TBlobHeader header;
    // An unreadable header counts as an empty one, so the caption falls back to "[No Title]".
    if (!geoDB1_.ReadBlobHeader(entry, header)) header = TBlobHeader{};
    // Texts start right of the slide and its margins: with a 100 pixel slide and margin 5, at x +
    // 115.
    const int textX = x + mapStrip_->SlideSize() + 2 * mapStrip_->SlideMargin() + 5;
    p.save();
    // The opaque background in the strip colour paints behind each text, hiding whatever the strip
    // drew there.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(kStripBack);
    p.setPen(Qt::black);
    const int lineHeight = p.fontMetrics().height();
    const auto text = [&](int tx, int ty, const QString& s) {
        p.drawText(QRect(tx, ty, 1000, lineHeight), Qt::AlignLeft | Qt::AlignTop, s);
    };
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    char number[16];
    // The entry number is padded to six digits: entry 42 is shown as "000042".
    std::snprintf(number, sizeof number, "%06d", entry);
    text(textX, y + 1, number);
    font.setBold(false);
    p.setFont(font);
    // The photo's name is drawn above the slide at y - 20, under a rule at y - 24 that runs to 20
    // pixels short of the strip's right edge.
    text(x, y - 20, Q(thumbs_[size_t(slide - 1)].Name));
    p.drawLine(x, y - 24, x + mapStrip_->width() - 20, y - 24);
    const std::vector<std::string> lines = WrapSlideCaption(Caption(header));
    if (lines.empty()) text(textX, y + 20, Q("[" + bf_.Translate(Tr("No Title")) + "]"));
    // Caption lines are spaced 16 pixels apart, starting at y + 20 (the first) and y + 36 (the
    // second), the same place the "[No Title]" text takes.
    for (size_t i = 0; i < lines.size(); ++i)
        text(textX, y + 16 * static_cast<int>(i + 1) + 4, Q(lines[i]));
    p.restore();
}

// ---- the strips and the album page follow the database

void TAlbumController::LoadThumbnails() {
    // The index is replaced by the one stored in the database and then brought up to date with the
    // photos.
    Guarded([&] { thumbs_ = LoadThumbnailIndex(geoDB1_); });
    RefreshPhotoThumbnails();
}

void TAlbumController::RefreshPhotoThumbnails() {
    if (!geoDB1_.IsOpen()) return;
    TPhotoProgress progress;
    // Progress goes to the main window, and 100 is shown once the update and redraw are done.
    progress.OnStep = [&](int percent, const std::string&) { main_.ShowProgress(percent); };
    Guarded([&] { UpdateThumbnailIndex(geoDB1_, thumbs_, session_.WorkDir(), progress); });
    ThumbnailsChanged();
    main_.ShowProgress(100);
}

void TAlbumController::AfterPhotosChanged() {
    // The flag is cleared before refreshing, so each change of the photos causes one refresh.
    if (!admin_.PhotosChanged) return;
    admin_.PhotosChanged = false;
    RefreshPhotoThumbnails();
}

void TAlbumController::DatabaseClosed() {
    thumbs_.clear();
    ThumbnailsChanged();
}

void TAlbumController::ThumbnailsChanged() {
    if (albumPage_ == nullptr) return;
    // With no database open the strips still get a range of 1 slide.
    const int max = geoDB1_.IsOpen() ? StripMax(thumbs_) : 1;
    CatalogueStrip().SetMax(max);
    mapStrip_->SetMax(max);
    // Every change of the thumbnails scrolls the catalogue back to its first slide.
    CatalogueStrip().ScrollToSlide(1);
    CatalogueStrip().Invalidate();
    mapStrip_->Invalidate();
    if (!geoDB1_.IsOpen()) albumPage_->ClearPhoto();
    SyncStripBars();
}

void TAlbumController::RepaintStrips() {
    CatalogueStrip().Invalidate();
    mapStrip_->Invalidate();
}

void TAlbumController::SyncStripBars() {
    albumPage_->StripScrollBar().Sync();
    mapStripBar_->Sync();
}

bool TAlbumController::IsPhotoEntry(int entry) const {
    // Entries run from 1 to NumEntries; anything else, or a closed database, is no photo.
    if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return false;
    const TGeoDBEntry e = geoDB1_.GetEntry(entry);
    return e.ItemType == itBLOB && e.Tag == btPhoto;
}

void TAlbumController::ShowPhotoInPanel(int entry) {
    // Selecting a thumbnail, a track or a map elsewhere leaves the album's
    // photo as it was.
    if (!IsPhotoEntry(entry)) return;
    // The photo goes to whichever pane of the album viewer is active.
    viewer_->ShowEntry(albumPage_->Viewer().ActivePane(), entry);
}

void TAlbumController::AlbumShowPhoto(int entry) {
    if (albumPage_ == nullptr || !IsPhotoEntry(entry)) return;
    ShowPhotoInPanel(entry);
    // A click on the catalogue strip leaves the strip where the user had it.
    if (!stripClicking_) ScrollToPhoto(CatalogueStrip(), entry);
}

void TAlbumController::ScrollToPhoto(TThumbnails& strip, int entry) {
    // k is the 0-based thumbnail index, so the slide to select is k + 1, and the scroll target is
    // the top slide of k's row given the strip's columns.
    const int k = ThumbIndexOfPhoto(geoDB1_, thumbs_, entry);
    if (k < 0) return;
    strip.ScrollToSlide(TopSlideOfIndex(k, strip.Columns()));
    // Only the catalogue strip sets the viewer's caption.
    if (&strip == &CatalogueStrip()) CaptionPhoto(entry);
    strip.ClearSelection();
    strip.SetSelected(k + 1, true);
    SyncStripBars();
}

void TAlbumController::CaptionPhoto(int entry) {
    TBlobHeader header;
    if (!geoDB1_.ReadBlobHeader(entry, header)) header = TBlobHeader{};
    // The pane that shows the photo, else the one it would go to.
    TPhotoViewer& viewer = albumPage_->Viewer();
    const int pane = viewer.PaneOf(entry);
    viewer.SetCaption(pane >= 0 ? pane : viewer.ActivePane(),
                      Q(PhotoPanelCaption(Caption(header), geoDB1_.GetEntry(entry).Name)));
}

// ---- clicks, hint and marks

void TAlbumController::CatalogueStripClick(int slide) {
    // A focused slide of 0 means none is focused. Slides outside 1..thumbs_.size() are ignored.
    if (CatalogueStrip().FocusedSlide() == 0 || slide < 1 || slide > static_cast<int>(thumbs_.size())) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hint_->hide();
    const int entry = PhotoOfSlide(geoDB1_, thumbs_, slide);
    if (entry > 0) {
        // An entry that becomes current is shown by SelectEntry.
        if (entry == main_.Database().CurrentEntry()) ShowPhotoInPanel(entry);
        stripClicking_ = true;
        main_.Database().SelectEntry(entry, true);
        stripClicking_ = false;
    }
    QApplication::restoreOverrideCursor();
}

void TAlbumController::MapStripClick(int x, int y, int slide) {
    // A press that already started a drag, or was refused one, does not also count as a click on
    // release.
    if (mapStripDragged_ || mapStrip_->FocusedSlide() == 0 || x < 1 || y < 1 || slide < 1 ||
        slide > static_cast<int>(thumbs_.size()))
        return;
    hint_->hide();
    const int entry = PhotoOfSlide(geoDB1_, thumbs_, slide);
    if (entry <= 0) return;
    if (entry == main_.Database().CurrentEntry()) ShowPhotoInPanel(entry);
    main_.Database().SelectEntry(entry, true);
    // The map is re-rendered and repainted with the new selection before it is moved to the photo.
    main_.Maps().Page().Map().Render();
    main_.Maps().Page().Map().update();
    const TGeoDBEntry photo = geoDB1_.GetEntry(entry);
    if (!HasNoPosition(photo)) main_.Maps().ShowPhotoPositionInMap(entry);
    // The highlight is set at the entry's low corner even when the photo has no position, when the
    // map is not moved.
    main_.Maps().Page().SetHighlight(photo.LowLat, photo.LowLong);
}

void TAlbumController::StripDblClick(TThumbnails& strip, int slide) {
    if (strip.FocusedSlide() == 0 || slide < 1 || slide > static_cast<int>(thumbs_.size())) return;
    hint_->hide();
    const int entry = PhotoOfSlide(geoDB1_, thumbs_, slide);
    if (entry <= 0) return;
    // Metadata are edited first. Selecting afterwards under stripClicking_ keeps the catalogue
    // where it is, and the caption and slides are redrawn with any new title or marks.
    main_.Metadata().EditMetadata(entry);
    stripClicking_ = true;
    main_.Database().SelectEntry(entry, true);
    stripClicking_ = false;
    CaptionPhoto(entry);
    strip.Invalidate();
}

void TAlbumController::StripFocusChange(TThumbnails& strip) {
    const int slide = strip.FocusedSlide();
    // Leaving all slides hides the hint whether or not hints are enabled.
    if (slide == 0) {
        hint_->hide();
        return;
    }
    if (!session_.Options().DisplayPhotoHint) return;
    const int entry = PhotoOfSlide(geoDB1_, thumbs_, slide);
    if (entry <= 0) return;
    TBlobHeader header;
    if (!geoDB1_.ReadBlobHeader(entry, header)) header = TBlobHeader{};
    hint_->SetLines(PhotoHintLines(geoDB1_.GetEntry(entry), header, thumbs_[size_t(slide - 1)],
                                   [this](std::string_view s) { return bf_.Translate(s); }));
    // Level with the slide, left of the strip.
    const QPoint slideTop = strip.mapToGlobal(QPoint(0, strip.SlideOrigin(slide).y()));
    hint_->ShowAt(slideTop);
}

void TAlbumController::PrepareCatalogueMenu() {
    const int mode = session_.Options().MarkThumbnails;
    // Only the marking actions are checkable; the show-position action is skipped.
    for (QAction* action : catalogueMenu_->actions())
        if (action->isCheckable()) action->setChecked(action->data().toInt() == mode);
}

void TAlbumController::SetMarkThumbnails(int mode) {
    // Modes outside 0..kMarkModeCount - 1 are ignored.
    if (mode < 0 || mode >= kMarkModeCount) return;
    session_.Options().MarkThumbnails = mode;
    // The mode is also saved under "MarkThumbnails" as text, so it is kept beyond this session.
    Guarded([&] { store_.Write("MarkThumbnails", IntToText(mode)); });
    CatalogueStrip().Invalidate();
}

// ---- dragging a photo onto the map

void TAlbumController::MapStripMouseDown(const QMouseEvent& event) {
    // Each press records where it started and allows one new drag.
    mapStripPress_ = event.position().toPoint();
    mapStripDragged_ = false;
}

void TAlbumController::MapStripMouseMove(const QMouseEvent& event) {
    if (!(event.buttons() & Qt::LeftButton) || mapStripDragged_ || mapStrip_->FocusedSlide() == 0) return;
    const QPoint d = event.position().toPoint() - mapStripPress_;
    // Small moves below DragStarts' threshold leave the press a possible click.
    if (!DragStarts(d.x(), d.y())) return;
    const int entry = PhotoOfSlide(geoDB1_, thumbs_, mapStrip_->FocusedSlide());
    if (entry <= 0) return;
    // One drag, or one refusal, per press.
    mapStripDragged_ = true;
    const TGeoDBEntry photo = geoDB1_.GetEntry(entry);
    // Only photos without a position can be dragged onto the map; a positioned photo gets the
    // information message instead.
    if (HasNoPosition(photo)) {
        if (StartPhotoDrag) StartPhotoDrag(entry);
    } else {
        ShowMessageBox(prompt_, bf_.Translate("MSG_NOMAPDRAGDROP"), mtInformation, {mbOK});
    }
}

void TAlbumController::PhotoDropped(int entry, double lat, double lon) {
    // The entry is checked again, since the dropped number may name any entry or none.
    if (!geoDB1_.IsOpen() || entry < 1 || entry > geoDB1_.NumEntries()) return;
    Guarded([&] {
        TGeoDBEntry e = geoDB1_.GetEntry(entry);
        if (e.ItemType != itBLOB || e.Tag != btPhoto) return;
        // The photo becomes a point: low and high corners both take the drop position, stored as
        // float.
        e.LowLat = e.HighLat = static_cast<float>(lat);
        e.LowLong = e.HighLong = static_cast<float>(lon);
        geoDB1_.UpdateEntryRecord(entry, e);
        // After the record is written, the map's photos, both strips and the view are refreshed
        // before the photo is selected, highlighted and reported.
        main_.Maps().Page().PhotosChanged();
        CatalogueStrip().Invalidate();
        mapStrip_->Invalidate();
        RefreshView();
        main_.Database().SelectEntry(entry, true);
        main_.Maps().Page().SetHighlight(e.LowLat, e.LowLong);
        main_.ShowStatusReport(PhotoPlacedReport(bf_, e));
    });
}

}  // namespace velmora
