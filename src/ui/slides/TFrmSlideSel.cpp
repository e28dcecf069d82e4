/*
 * Lets the user pick photos for a slide show from a catalogue. SetSource stores the catalogue and
 * flag names, and Refilter runs PickableSlides over them with the search text, rebuilding shown_
 * and the parallel shownRecords_ before resetting the strip. The strip asks for pictures on demand
 * through ImageRequest by 1-based slide number, and slide n is shown_[n - 1] throughout. Typing
 * restarts a single-shot timer so that filtering waits for a pause, while Enter and the clear
 * button filter at once. Pick runs the dialog modally and returns Chosen.
 */
#include "TFrmSlideSel.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "PhotoStrips.h"
#include "QtText.h"
#include "TBabelfish2000.h"
#include "TFrmPhotoPopup.h"
#include "TGrep.h"
#include "TStripScrollBar.h"
#include "TThumbnails.h"
#include "TranslateComponent.h"

namespace velmora {
namespace {

// 600 ms after the last edit the pattern is applied.
constexpr int kSearchDelayMs = 600;

}  // namespace

TFrmSlideSel::TFrmSlideSel(TBabelfish2000& bf, TGeoDB& db, QWidget* parent) : QDialog(parent), bf_(bf), db_(db) {
    setObjectName("FrmSlideSel");
    setWindowTitle("BF_Select Slides");
    auto* layout = new QVBoxLayout(this);
    auto* search = new QHBoxLayout;
    auto* label = new QLabel("BF_Search:", this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName("EdSlideFilter");
    label->setBuddy(filter_);
    auto* clear = new QPushButton("BF_remove all filter restrictions", this);
    clear->setObjectName("BtnClearFilter");
    clear->setAutoDefault(false);
    search->addWidget(label);
    search->addWidget(filter_, 1);
    search->addWidget(clear);
    layout->addLayout(search);
    count_ = new QLabel(this);
    count_->setObjectName("LblSlideCount");
    layout->addWidget(count_);

    auto* stripRow = new QHBoxLayout;
    strip_ = new TThumbnails(this);
    strip_->setObjectName("SlidePickStrip");
    SetApplicationStripLooks(*strip_);
    strip_->SetSlideSelectMode(ssmMultiple);
    strip_->SetSlideDistance(2);
    strip_->SetSlideMargin(5);
    strip_->SetFocusLinewidth(1);
    strip_->setFocusPolicy(Qt::StrongFocus);
    strip_->OnImageRequest = [this](TThumbnails&, int slide, int& how, int& mark, QImage& picture) {
        ImageRequest(slide, how, mark, picture);
    };
    strip_->OnFocusChange = [this](TThumbnails&) { FocusChanged(); };
    strip_->OnImageDblClick = [this](TThumbnails&, int, int, int slide) { OpenPreview(slide); };
    // The picking strip's bar counts halves of a slide.
    bar_ = new TStripScrollBar(*strip_, this, 2);
    bar_->setObjectName("SlidePickScrollBar");
    strip_->OnWheel = [this](TThumbnails&, double steps) { bar_->Wheel(steps); };
    stripRow->addWidget(strip_, 1);
    stripRow->addWidget(bar_);
    layout->addLayout(stripRow, 1);

    status_ = new QLabel(this);
    status_->setObjectName("LblSlideStatus");
    layout->addWidget(status_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("BF_OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("BF_Cancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(kSearchDelayMs);
    connect(searchTimer_, &QTimer::timeout, this, &TFrmSlideSel::Refilter);
    // textEdited fires only for user edits, not for clear() or setText, so the clear button calls
    // Refilter itself.
    connect(filter_, &QLineEdit::textEdited, searchTimer_, qOverload<>(&QTimer::start));
    // Enter in the search field refilters at once rather than closing the dialog.
    filter_->installEventFilter(this);
    connect(clear, &QPushButton::clicked, this, [this] {
        filter_->clear();
        Refilter();
    });
    resize(560, 520);
    TranslateOnShow(bf_, this);
}

// Return in the line edit would otherwise press the dialog's default button and close it; here it
// is consumed and filters instead.
bool TFrmSlideSel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Refilter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSlideSel::SetSource(std::vector<TThumbRecord> catalogue, const TStateFlagNames& flagNames) {
    catalogue_ = std::move(catalogue);
    flagNames_ = flagNames;
    Refilter();
}

// The pending timer is stopped first so a typed pattern is not filtered a second time.
void TFrmSlideSel::Refilter() {
    searchTimer_->stop();
    try {
        shown_ = PickableSlides(db_, catalogue_, S(filter_->text()), flagNames_);
        filter_->setStyleSheet({});
        filter_->setToolTip({});
    } catch (const EKVLStringlError& e) {
        // A pattern being typed is often incomplete: mark it, keep the strip.
        filter_->setStyleSheet("background: #FFD0D0");
        filter_->setToolTip(Q(e.what()));
        return;
    }
    shownRecords_.clear();
    // Slide i + 1 is shownRecords_[i]; only name and item id are filled, the other fields stay 0.
    for (const TAvailablePhoto& p : shown_) shownRecords_.push_back({p.Name, p.ItemId, 0, 0, 0});
    // The selection is cleared because the slide numbers now stand for different photos.
    strip_->ClearSelection();
    // At least one slide, even for an empty result; ImageRequest answers irpNothing for that
    // slide.
    strip_->SetMax(std::max<int>(1, static_cast<int>(shown_.size())));
    strip_->ScrollToSlide(1);
    strip_->Invalidate();
    bar_->Sync();
    count_->setText(CountText());
}

// For example "12 of 40 slides shown", with both phrases translated.
QString TFrmSlideSel::CountText() const {
    return QString::number(shown_.size()) + " " + Q(bf_.Translate(Tr("of"))) + " " +
           QString::number(catalogue_.size()) + " " + Q(bf_.Translate(Tr("slides shown")));
}

QString TFrmSlideSel::StatusText() const {
    return status_->text();
}

// Slides beyond shown_ are answered with irpNothing; a failure reading the image gives
// irpNoPicture instead of an exception.
void TFrmSlideSel::ImageRequest(int slide, int& howToProcess, int& markIt, QImage& picture) {
    if (slide > static_cast<int>(shown_.size())) {
        howToProcess = irpNothing;
        return;
    }
    try {
        const TSlideImage image = RequestSlideImage(db_, shownRecords_, slide, TPhotoStrip::Catalogue, mmNone, "");
        howToProcess = image.HowToProcess;
        markIt = image.MarkIt;
        if (howToProcess == irpPicture) picture = BitmapToQImage(image.Picture);
    } catch (const std::exception&) {
        howToProcess = irpNoPicture;
    }
}

void TFrmSlideSel::FocusChanged() {
    const int slide = strip_->FocusedSlide();
    if (slide < 1 || slide > static_cast<int>(shown_.size())) return;
    status_->setText(Q(PickedSlideStatus(shown_[static_cast<size_t>(slide - 1)])));
}

void TFrmSlideSel::OpenPreview(int slide) {
    if (slide < 1 || slide > static_cast<int>(shown_.size())) return;
    PhotoPopupOf(bf_, this).ShowEntry(db_, shown_[static_cast<size_t>(slide - 1)].Entry);
}

// Selected slides out of range are skipped; the order is that of SelectedSlides.
std::vector<TAvailablePhoto> TFrmSlideSel::Chosen() const {
    std::vector<TAvailablePhoto> out;
    for (const int slide : strip_->SelectedSlides())
        if (slide >= 1 && slide <= static_cast<int>(shown_.size())) out.push_back(shown_[static_cast<size_t>(slide - 1)]);
    return out;
}

// A cancelled dialog returns an empty list even if slides were selected.
std::vector<TAvailablePhoto> TFrmSlideSel::Pick() {
    if (exec() != QDialog::Accepted) return {};
    return Chosen();
}

}  // namespace velmora
