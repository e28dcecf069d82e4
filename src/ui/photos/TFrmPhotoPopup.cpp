/*
 * Shows one photo at a time in a non-modal preview window, taken either from a database entry's
 * blob or from a file, and prints it. ShowEntry and ShowFile each gather the image bytes and a
 * caption and hand them to Show, which keeps the bytes in bytes_ and name_, puts the pane in fit
 * mode and brings the window up. The zoom buttons, the keys and the wheel all change the pane's
 * scale and then call ShowScale, so the percentage label follows. PrintTo decodes the kept bytes
 * again at page size. PhotoPopupOf finds an existing child named "FrmPhotoPopup", so later
 * previews reuse one window.
 */
#include "TFrmPhotoPopup.h"
#include "QtText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "BlobHeaderFields.h"
#include "DocumentNames.h"
#include "Imaging.h"
#include "KVL_GeoDB.h"
#include "PhotoStrips.h"
#include "ShellFiles.h"
#include "TBabelfish2000.h"
#include "TFrmHelp.h"
#include "TPhotoPane.h"
#include "TThumbnails.h"
#include "TranslateComponent.h"

namespace velmora {

namespace {

constexpr const char* kPhotoViewerHelp = "photo_viewer.htm";

}  // namespace

// The name is lowered once and then tested against each suffix. The size guard keeps compare from
// reaching before the start: "a.j" against ".jpeg" just gives false.
bool PreviewableName(const std::string& name) {
    const std::string lower = LowerAscii(name);
    const auto ends = [&lower](std::string_view end) {
        return lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
    };
    return ends(".jpg") || ends(".jpeg") || ends(".bmp");
}

// The lookup goes by the object name the constructor sets and searches direct children only. A
// popup made below some other widget is not found, and a second one would be created. A new popup
// is owned by `parent` through QDialog's parent.
TFrmPhotoPopup& PhotoPopupOf(TBabelfish2000& bf, QWidget* parent) {
    if (auto* popup = parent->findChild<TFrmPhotoPopup*>("FrmPhotoPopup", Qt::FindDirectChildrenOnly)) return *popup;
    return *new TFrmPhotoPopup(bf, parent);
}

TFrmPhotoPopup::TFrmPhotoPopup(TBabelfish2000& bf, QWidget* parent) : QDialog(parent), bf_(bf) {
    setObjectName("FrmPhotoPopup");
    setWindowTitle("BF_Photo Preview");
    caption_ = new QLabel(this);
    caption_->setObjectName("LblCaption");
    caption_->setAlignment(Qt::AlignCenter);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    pane_ = new TPhotoPane(this);
    pane_->setObjectName("PnlPhoto");

    auto* bar = new QHBoxLayout;
    // Every button has autoDefault off, so Enter inside the window does not click whichever button
    // last had focus.
    const auto button = [this, bar](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    QPushButton* zoomIn = button("SBZoomIn", "+", "BF_Zoom In");
    QPushButton* zoomOut = button("SBZoomOut", "-", "BF_Zoom Out");
    QPushButton* fit = button("SBFit", "BF_Fit", "");
    QPushButton* oneToOne = button("SBOneToOne", "1:1", "");
    scale_ = new QLabel(this);
    scale_->setObjectName("LblScale");
    bar->addWidget(scale_);
    bar->addStretch(1);
    QPushButton* print = button("SBPrint", "BF_Print Photo...", "");
    QPushButton* help = button("SBHelp", "BF_Help", "");
    QPushButton* close = button("SBClose", "BF_Close", "");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption_);
    layout->addWidget(pane_, 1);
    layout->addLayout(bar);
    resize(820, 680);

    // Each step starts from the scale now shown. From fit mode the first zoom therefore starts at
    // the fitted percentage, not at the last explicit scale.
    const auto step = [this](double steps) {
        pane_->SetScale(WheelScale(pane_->ShownScale(), steps));
        ShowScale();
    };
    connect(zoomIn, &QPushButton::clicked, this, [step] { step(1); });
    connect(zoomOut, &QPushButton::clicked, this, [step] { step(-1); });
    connect(fit, &QPushButton::clicked, this, [this] {
        pane_->SetFit();
        ShowScale();
    });
    connect(oneToOne, &QPushButton::clicked, this, [this] {
        pane_->SetScale(100);
        ShowScale();
    });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    // The help window is made on the first click only; later clicks find it among this window's
    // children and just change its topic.
    connect(help, &QPushButton::clicked, this, [this] {
        auto* page = findChild<TFrmHelp*>();
        if (page == nullptr) page = new TFrmHelp(bf_, HomeDirectory(), this);
        page->ShowTopic(kPhotoViewerHelp);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The wheel passes the cursor position to SetScaleAt, so the zoom centres on the point under
    // the cursor rather than on the pane.
    pane_->OnWheel = [this](double steps, QPointF at) {
        pane_->SetScaleAt(WheelScale(pane_->ShownScale(), steps), at);
        ShowScale();
    };
    // "+", "=" and "-" return at once because step already refreshes the label. "0" and "1" break
    // out of the switch to reach the shared ShowScale. Any other key returns false, meaning it was
    // not handled here.
    pane_->OnKey = [this, step](int key, Qt::KeyboardModifiers) {
        switch (key) {
            case Qt::Key_Plus:
            case Qt::Key_Equal: step(1); return true;
            case Qt::Key_Minus: step(-1); return true;
            case Qt::Key_0: pane_->SetFit(); break;
            case Qt::Key_1: pane_->SetScale(100); break;
            default: return false;
        }
        ShowScale();
        return true;
    };
    // Refreshes the percentage again once the pane reports its picture ready, after Show's own
    // call.
    pane_->OnPictureReady = [this] { ShowScale(); };
}

// Entry numbers are 1-based and capped by NumEntries. A name that cannot be previewed returns
// false before any blob is read. The vector pointer uses the shared_ptr aliasing constructor into
// the stream, so the bytes stay alive while the pane or bytes_ holds them, with no copy.
bool TFrmPhotoPopup::ShowEntry(TGeoDB& db, int n) {
    if (n < 1 || n > db.NumEntries() || !PreviewableName(db.GetEntry(n).Name)) return false;
    auto stream = std::make_shared<TMemoryStream>();
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, *stream, header)) return false;
    const std::string name = db.GetEntry(n).Name;
    Show(std::shared_ptr<const std::vector<uint8_t>>(stream, &stream->Data), name,
         PhotoPanelCaption(Caption(header), name));
    return true;
}

// Any std::exception from reading becomes false, and the window is left untouched.
bool TFrmPhotoPopup::ShowFile(const std::string& path, const std::string& caption) {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    try {
        bytes = std::make_shared<const std::vector<uint8_t>>(ReadImageFileBytes(path));
    } catch (const std::exception&) {
        return false;
    }
    const std::string name(FileNamePart(path));
    Show(bytes, name, caption.empty() ? name : caption);
    return true;
}

// TranslateComponent runs again on each showing. SetFit comes before SetPhoto so the new photo
// opens fitted. raise and activateWindow bring an already open window to the front, and focus goes
// to the pane so that keys reach OnKey.
void TFrmPhotoPopup::Show(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& name,
                          const std::string& caption) {
    TranslateComponent(bf_, this);
    bytes_ = bytes;
    name_ = name;
    caption_->setText(Q(caption));
    setWindowTitle(Q(bf_.Translate(Tr("Photo Preview")) + ": " + name));
    pane_->SetFit();
    pane_->SetPhoto(std::move(bytes), name);
    ShowScale();
    show();
    raise();
    activateWindow();
    pane_->setFocus();
}

QString TFrmPhotoPopup::CaptionText() const {
    return caption_->text();
}

void TFrmPhotoPopup::ShowScale() {
    // The label is empty while the pane holds no photo.
    scale_->setText(pane_->HasPhoto() ? QString("%1 %").arg(pane_->ShownScale()) : QString());
}

void TFrmPhotoPopup::Print() {
    if (!pane_->HasPhoto()) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(printer);
}

// The caption takes a band two lines high in 12-point bold at the top of the page, and the photo
// gets the rest. If decoding throws, the method returns after the caption has been drawn.
void TFrmPhotoPopup::PrintTo(QPrinter& printer) {
    if (bytes_ == nullptr) return;
    QPainter p(&printer);
    const QRect page = p.viewport();
    QFont font = p.font();
    font.setPointSize(12);
    font.setBold(true);
    p.setFont(font);
    const int captionHeight = p.fontMetrics().height() * 2;
    p.drawText(QRect(page.left(), page.top(), page.width(), captionHeight), Qt::AlignCenter, caption_->text());
    const QRect area(page.left(), page.top() + captionHeight, page.width(), page.height() - captionHeight);
    // Decoded at the size the page needs, not more.
    QImage picture;
    try {
        const TBitmap bitmap = DecodeImage(bytes_->data(), bytes_->size(), name_, area.width(), area.height());
        const int orientation = JpegOrientation(bytes_->data(), bytes_->size());
        // Orientation values above 1 are turned upright first; a value of 1 or less leaves the
        // bitmap as decoded.
        picture = BitmapToQImage(orientation > 1 ? OrientUpright(bitmap, orientation) : bitmap);
    } catch (const std::exception&) {
        return;
    }
    // The image is scaled to fit with its aspect ratio kept, centred across the page and placed at
    // the top. For example, an area of 4000×5000 and a picture of 2000×3000 give 3333×5000, set
    // 333 pixels in from the left.
    QSize size = picture.size();
    size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.left() + (area.width() - size.width()) / 2, area.top(), size.width(), size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
}

}  // namespace velmora
