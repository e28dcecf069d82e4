/*
 * Browses a map repository in a dialog. The start page is fetched when the dialog is first shown.
 * Each page's pictures are fetched and registered as document resources before its HTML is set. A
 * link click either loads another page, resolved against the current one, or, for a "$getmap$"
 * link, downloads and imports a map. The busy_ flag, set through Busy, allows one transfer at a
 * time and enables Abort. Progress gives every fetch a callback that feeds the progress bar.
 * Results reach the owner through OnShowMap with the entry number of the stored or imported map.
 */
#include "TFrmMapRepository.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "MapDownloads.h"
#include "Prompt.h"
#include "QtText.h"
#include "StoredMaps.h"
#include "TBabelfish2000.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

// These caps are passed to FetchBody: 4 MiB for a page and 8 MiB for each picture. kMaxPictures
// limits how many picture sources are taken from one page.
constexpr uint64_t kMaxPageBytes = 4u << 20;
constexpr uint64_t kMaxPictureBytes = 8u << 20;
constexpr size_t kMaxPictures = 100;

// A map name that may become a file name in the working folder.
bool PlainMapName(const std::string& name) {
    // Rejects an empty name, "." and "..", and any name that holds a slash, backslash, colon or
    // NUL. The explicit count of 4 is what puts the embedded NUL into the searched set, because
    // the literal alone would end at it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:\0", 0, 4) == std::string::npos;
}

}  // namespace

TFrmMapRepository::TFrmMapRepository(TBabelfish2000& bf, IPrompt& prompt, IHttpTransport& http, TGeoDB& db,
                                     std::string address, std::string workDir, TMapRepositoryHooks hooks,
                                     QWidget* parent)
    : QDialog(parent), bf_(bf), prompt_(prompt), http_(http), db_(db), address_(std::move(address)),
      workDir_(std::move(workDir)), hooks_(std::move(hooks)) {
    setObjectName("FrmMapRepository");
    setWindowTitle("BF_Map Repository");
    view_ = new QTextBrowser(this);
    view_->setObjectName("View");
    // Without this the browser would follow links by itself and bypass LinkClicked, so the
    // "$getmap$" command would never run.
    view_->setOpenLinks(false);
    connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) { LinkClicked(link); });
    status_ = new QLabel(this);
    status_->setObjectName("Status");
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    abort_ = new QPushButton("BF_Abort", this);
    abort_->setObjectName("Abort");
    abort_->setEnabled(false);
    // Abort only asks the transport to stop. A cancelled download then ends in GetMap's EMapFetch
    // handler with mfCancelled, which is not reported.
    connect(abort_, &QPushButton::clicked, this, [this] { http_.Abort(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (hooks_.OnHelp) hooks_.OnHelp(kMapRepositoryHelpTopic);
    });
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(status_, 1);
    statusRow->addWidget(progress_);
    statusRow->addWidget(abort_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(statusRow);
    layout->addWidget(buttons);
    resize(760, 560);
    // Runs last, once every child widget and its "BF_" caption exists.
    TranslateComponent(bf, this);
}

void TFrmMapRepository::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ makes the start page load on the first show only; showing the dialog again after
    // hiding it does not reload.
    if (shown_) return;
    shown_ = true;
    // The start page once the window is up, so that its progress shows.
    QTimer::singleShot(200, this, [this] { LoadPage(address_); });
}

// The bar is reset to 0 at both the start and the end of a transfer. The status shows the address,
// or is cleared after a failure.
void TFrmMapRepository::Busy(bool busy, const QString& status) {
    busy_ = busy;
    abort_->setEnabled(busy);
    progress_->setValue(0);
    status_->setText(status);
}

IHttpTransport::TProgress TFrmMapRepository::Progress() {
    return [this](int percent) { progress_->setValue(percent); };
}

bool TFrmMapRepository::LoadPage(const std::string& address) {
    // A request made while a transfer runs is refused with false, and no message is shown.
    if (busy_) return false;
    Busy(true, Q(address));
    std::string html;
    try {
        html = FetchBody(http_, address, kMaxPageBytes, Progress());
    } catch (const EMapFetch& e) {
        Busy(false, QString());
        ShowMessageBox(prompt_, bf_.Translate("MSG_MAPREPOSITORY_UNREACHABLE", {e.what()}), mtError, {mbOK});
        return false;
    }
    // page_ changes only after a successful fetch, so after a failed load, relative links still
    // resolve against the previous page.
    page_ = address;
    // The view asks for pictures while it lays the page out; they are
    // fetched before, relative to the page, so that it never waits inside.
    for (const std::string& src : PagePictureSources(html, kMaxPictures)) {
        try {
            QImage picture;
            // Each picture is registered under its src exactly as written in the HTML, so the view
            // finds it under that name. A picture that does not decode is skipped, like one that
            // fails to download.
            if (picture.loadFromData(QByteArray::fromStdString(
                    FetchBody(http_, RepositoryAddress(page_, src), kMaxPictureBytes, Progress()))))
                view_->document()->addResource(QTextDocument::ImageResource, QUrl(Q(src)), picture);
        } catch (const EMapFetch&) {
            // A missing picture leaves its place empty.
        }
    }
    // The page bytes are taken as UTF-8 whatever the server declares.
    view_->setHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
    Busy(false, Q(address));
    return true;
}

void TFrmMapRepository::LinkClicked(const QUrl& link) {
    // The decoded form is searched for the marker. The undecoded form is resolved as the address,
    // so escapes in a link reach the transport unchanged.
    const std::string target = S(link.toString(QUrl::FullyDecoded));
    if (target.find("$getmap$") != std::string::npos) return GetMap(RepositoryMapOfLink(target));
    LoadPage(RepositoryAddress(page_, S(link.toString())));
}

void TFrmMapRepository::GetMap(const std::string& mapName) {
    // The name goes into the file names "mapName.xml" and "mapName.zip", hence the PlainMapName
    // check. A click made while a transfer runs is ignored.
    if (busy_ || !PlainMapName(mapName)) return;
    // When a btMapCal document with this name is already stored, Yes downloads it again, No shows
    // the stored map and accepts, and Cancel closes the dialog with reject.
    if (const int stored = FindDocument(db_, mapName + ".xml", btMapCal); stored > 0) {
        const int answer = ShowMessageBox(prompt_, bf_.Translate("MSG_MAP_ALREADY_IN_DB", {mapName}), mtConfirmation,
                                          {mbYes, mbNo, mbCancel});
        if (answer == mrCancel) return reject();
        if (answer == mrNo) {
            if (hooks_.OnShowMap) hooks_.OnShowMap(stored);
            return accept();
        }
    }
    Busy(true, Q(bf_.Translate(Tr("Downloading the map..."))));
    try {
        const TRepositoryMapResult r =
            FetchRepositoryMap(http_, db_, RepositoryAddress(address_, mapName + ".zip"), workDir_, MapNow(), Progress());
        Busy(false, QString());
        // An entry of 0 means the import failed. Its message key and parameters are shown, and the
        // dialog stays open for another try.
        if (r.Import.CalEntry == 0) {
            ShowMessageBox(prompt_, bf_.Translate(r.Import.Message.Key, r.Import.Message.Params), mtError, {mbOK});
            return;
        }
        if (hooks_.OnShowMap) hooks_.OnShowMap(r.Import.CalEntry);
        accept();
    } catch (const EMapFetch& e) {
        Busy(false, QString());
        // A cancelled download stays silent and leaves the dialog open.
        if (e.Failure != TMapFetchFailure::mfCancelled)
            ShowMessageBox(prompt_, bf_.Translate("MSG_MAPDOWNLOAD_FAILED", {e.what()}), mtError, {mbOK});
    }
}

}  // namespace velmora
