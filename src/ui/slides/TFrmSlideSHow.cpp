/*
 * Plays a slide show full screen. Play sets the colours, builds a TSlideSequence over the show's
 * rows and starts the timer. Step then advances that sequence, passes over rows whose photo can no
 * longer be found and hands the row reached to ShowRow, which decodes and paints it. ShowRow first
 * asks decoder_ for a bitmap prepared ahead for the same job, and otherwise reads and decodes the
 * photo on the spot; after each slide, PrefetchNext reads the following slide's bytes and passes
 * them to decoder_.Prefetch. Keys, the left button and the context menu call the public toggles,
 * and SyncMenu keeps the menu's checks in step with the real state. Stop and closeEvent clear
 * show_ and set closing_, so later timer ticks and key presses do nothing.
 */
#include "TFrmSlideSHow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "Prompt.h"
#include "QtColours.h"
#include "QtText.h"
#include "TBabelfish2000.h"
#include "TFrmSlideMap.h"
#include "TThumbnails.h"
#include "TranslateComponent.h"

namespace velmora {
namespace {

// How long a status note stays up before statusTimer_ hides it; each new note starts the 5000 ms
// again.
constexpr int kNoteMs = 5000;

// Text on the background colour stays readable on light and dark shows.
QColor TextColourOn(const QColor& c) {
    // Lightness runs from 0 to 255: a white background (255) gets black text and a black one (0)
    // gets white.
    return c.lightness() > 128 ? Qt::black : Qt::white;
}

}  // namespace

TSlidePicture::TSlidePicture(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSlidePicture::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void TSlidePicture::SetBackground(const QColor& c) {
    background_ = c;
    update();
}

// Fills the background, then centres the picture: a 1200 px wide picture on a 1920 px widget
// starts at x = (1920 - 1200) / 2 = 360. A picture larger than the widget gets a negative offset
// and is cut evenly on both sides.
void TSlidePicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background_);
    if (!picture_.isNull())
        p.drawImage((width() - picture_.width()) / 2, (height() - picture_.height()) / 2, picture_);
    ++paints_;
}

TFrmSlideSHow::TFrmSlideSHow(TBabelfish2000& bf, TGeoDB& db, IPrompt& prompt, std::string workDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), bf_(bf), db_(db), prompt_(prompt),
      workDir_(std::move(workDir)) {
    setObjectName("FrmSlideSHow");
    setWindowTitle("BF_Slide Show");
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new QLabel(this);
    title_->setObjectName("LblSlideTitle");
    title_->setAlignment(Qt::AlignCenter);
    QFont big = title_->font();
    // Integer arithmetic: 10 pt becomes 15 pt and 9 pt becomes 13 pt.
    big.setPointSize(big.pointSize() * 3 / 2);
    big.setBold(true);
    title_->setFont(big);
    title_->setContentsMargins(4, 6, 4, 6);
    picture_ = new TSlidePicture(this);
    picture_->setObjectName("ImgSlide");
    help_ = new QLabel(this);
    help_->setObjectName("LblSlideHelp");
    help_->setAlignment(Qt::AlignCenter);
    help_->setWordWrap(true);
    help_->setContentsMargins(4, 4, 4, 4);
    status_ = new QLabel(this);
    status_->setObjectName("LblSlideStatus");
    status_->setAlignment(Qt::AlignCenter);
    layout->addWidget(title_);
    layout->addWidget(picture_, 1);
    layout->addWidget(status_);
    layout->addWidget(help_);
    // All three labels start hidden; Play and the toggles decide what shows.
    title_->hide();
    help_->hide();
    status_->hide();
    timer_ = new QTimer(this);
    // Timer ticks pass byHand = false, so Step neither stops nor restarts the timer that fired.
    connect(timer_, &QTimer::timeout, this, [this] { Step(TStep::Next, false); });
    statusTimer_ = new QTimer(this);
    statusTimer_->setSingleShot(true);
    connect(statusTimer_, &QTimer::timeout, status_, &QWidget::hide);
    map_ = new TFrmSlideMap(bf_, db_, workDir_, this);
    BuildMenu();
}

TFrmSlideSHow::~TFrmSlideSHow() = default;

// A size set by SetDisplaySize wins; otherwise the size of the window's screen, then the primary
// screen, then 1024x768 when there is no screen at all.
QSize TFrmSlideSHow::DisplaySize() const {
    if (displaySize_.isValid()) return displaySize_;
    const QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return s != nullptr ? s->size() : QSize(1024, 768);
}

// Each action gets an object name so that SyncMenu can find it again with findChild.
void TFrmSlideSHow::BuildMenu() {
    menu_ = new QMenu(this);
    auto add = [this](const char* name, const char* caption, bool checkable, std::function<void()> f) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, std::move(f));
    };
    add("PopmenAutomatic", "BF_Timer Controlled Presentation", true, [this] { ToggleAutomatic(); });
    add("PopmenShowTitles", "BF_Show Titles", true, [this] { ToggleTitle(); });
    add("PopmenAdjustSize", "BF_Adjust Slides to Screen Size", true, [this] { ToggleAdjust(); });
    add("PopmenShowMap", "BF_Show Geographic Map", true, [this] { ToggleMap(); });
    menu_->addSeparator();
    add("PopmenCloseShow", "BF_Close Slide Show", false, [this] { AskToClose(); });
}

// Sets the checks from the real state rather than from the actions, because keys change the same
// state without going through the menu.
void TFrmSlideSHow::SyncMenu() {
    if (show_ == nullptr) return;
    auto check = [this](const char* name, bool on) {
        if (QAction* a = menu_->findChild<QAction*>(name)) a->setChecked(on);
    };
    check("PopmenAutomatic", show_->Settings.Automatic);
    // isVisibleTo(this) answers the same whether or not the window itself is on screen yet.
    check("PopmenShowTitles", title_->isVisibleTo(this));
    check("PopmenAdjustSize", show_->Settings.AdjustSize);
    check("PopmenShowMap", map_->isVisible());
}

// Keeps a pointer to `show` rather than a copy, so the toggles write into the caller's settings.
// Step runs before the timer is set up: if it ends the show at once, it closes the window, Playing
// turns false and nothing more is started.
void TFrmSlideSHow::Play(TSlideShow& show, uint32_t seed) {
    show_ = &show;
    closing_ = false;
    currentRow_ = -1;
    const int n = static_cast<int>(show.Rows.size());
    sequence_ = std::make_unique<TSlideSequence>(n, show.Settings.Loop, show.Settings.Random, seed);
    nameInsteadOfTitle_ = false;
    const QColor back = ToQColor(show.Settings.BackgroundColor);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, TextColourOn(back));
    setPalette(pal);
    // The labels share the show's palette so that their strips match the picture's background.
    for (QLabel* l : {title_, help_, status_}) {
        l->setAutoFillBackground(true);
        l->setPalette(pal);
    }
    picture_->SetBackground(back);
    help_->setText(Q(bf_.Translate("MSG_SLIDESHORTCUTS")));
    help_->hide();
    title_->setVisible(show.Settings.ShowTitles);
    TranslateComponent(bf_, this);
    showFullScreen();
    // Without a window manager full screen is only a wish: cover the screen.
    if (const QScreen* s = screen()) setGeometry(s->geometry());
    raise();
    activateWindow();
    setFocus();
    Step(TStep::Next, false);
    if (!Playing()) return;
    // Delay is in seconds: 5 gives 5000 ms.
    timer_->setInterval(show.Settings.Delay * 1000);
    if (show.Settings.Automatic)
        timer_->start();
    else
        timer_->stop();
    // The map sits at the top-left corner; any earlier size limits are lifted so the new geometry
    // holds.
    map_->setGeometry(1, 1, 300, 250);
    map_->setMinimumSize(0, 0);
    map_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The script asks for the map: it comes up with the first slide.
    if (show.Settings.GeoMap) ToggleMap();
    SyncMenu();
}

// Gives 0 without a show, for rows out of range (-1 from the end of the sequence included), when
// the database is closed, or when FindItemId answers with a negative number.
int TFrmSlideSHow::EntryOfRow(int row) const {
    if (show_ == nullptr || row < 0 || row >= static_cast<int>(show_->Rows.size())) return 0;
    const TSlideRow& r = show_->Rows[static_cast<size_t>(row)];
    // Entry numbers move when entries are deleted; the ItemId does not.
    return r.ItemId > 0 && db_.IsOpen() ? std::max(0, db_.FindItemId(r.ItemId)) : 0;
}

// Loop is read again from the shared settings at each step. -1 means the sequence has no further
// slide.
int TFrmSlideSHow::Advance(TStep step) {
    sequence_->SetLoop(show_->Settings.Loop);
    switch (step) {
        case TStep::Next: return sequence_->Next();
        case TStep::Previous: return sequence_->Previous();
        case TStep::Again: return sequence_->Again();
    }
    return -1;
}

// A step by hand stops the timer and restarts it after the slide, so the delay counts from the key
// press.
void TFrmSlideSHow::Step(TStep step, bool byHand) {
    if (show_ == nullptr || closing_) return;
    if (byHand) timer_->stop();
    int row = Advance(step);
    // Missing photos are passed over, in the direction of travel; a show of
    // nothing but missing photos stops on its note.
    for (int tries = 0; row >= 0 && EntryOfRow(row) == 0; ++tries) {
        Note(Q(bf_.Translate(Tr("skipped")) + ": " + show_->Rows[static_cast<size_t>(row)].Title));
        // Tries are bounded by the row count. With three rows all missing: tries 0 and 1 advance,
        // tries 2 reaches 3 >= 3 and the show halts with the timer stopped.
        if (tries + 1 >= sequence_->Rows()) {
            timer_->stop();
            return;
        }
        // Again turns into Next while skipping, so a missing current photo is not asked for over
        // and over.
        row = Advance(step == TStep::Again ? TStep::Next : step);
    }
    // -1 is the end of a show without looping; Stop closes the window.
    if (row < 0) {
        Stop();
        return;
    }
    ShowRow(row, EntryOfRow(row));
    if (byHand && show_->Settings.Automatic) timer_->start();
}

// Describes the slide for decoder_: row, name, target size and the AdjustSize flag. PrefetchNext
// and ShowRow build it the same way, so an ahead job and a due job can be matched.
TSlideJob TFrmSlideSHow::JobFor(int row, int entry) const {
    TSlideJob job;
    job.Row = row;
    job.Name = db_.GetEntry(entry).Name;
    const QSize size = DisplaySize();
    job.ScreenW = size.width();
    job.ScreenH = size.height();
    job.Adjust = show_->Settings.AdjustSize;
    return job;
}

// Only entries whose name passes IsSlidePictureName get a new picture; any other entry keeps the
// previous picture but still updates the title and the map.
void TFrmSlideSHow::ShowRow(int row, int entry) {
    currentRow_ = row;
    const TGeoDBEntry e = db_.GetEntry(entry);
    if (IsSlidePictureName(e.Name)) {
        TSlideJob job = JobFor(row, entry);
        try {
            std::optional<TBitmap> bitmap = decoder_.Take(job);
            // Counts toward decodedAhead_ when Take had the bitmap ready and toward
            // decodedWaiting_ when it had to be decoded here.
            ++(bitmap ? decodedAhead_ : decodedWaiting_);
            if (!bitmap) {
                auto bytes = std::make_shared<std::vector<uint8_t>>();
                TMemoryStream stream;
                TBlobHeader unused;
                db_.RetrieveBLOB(entry, stream, unused);
                *bytes = std::move(stream.Data);
                job.Bytes = std::move(bytes);
                bitmap = TSlideDecoder::Decode(job);
            }
            picture_->SetPicture(BitmapToQImage(*bitmap));
        } catch (const std::exception& ex) {
            // The previous picture stays; the show goes on.
            Note(Q(ex.what()));
        }
    }
    TBlobHeader header;
    // An unreadable header leaves an empty caption, and BracketedTitle gets only the name.
    const std::string caption = db_.ReadBlobHeader(entry, header) ? Caption(header) : std::string();
    title_->setText(Q(nameInsteadOfTitle_ ? BracketedTitle("", e.Name) : BracketedTitle(caption, e.Name)));
    // A hidden map is not updated; ToggleMap brings it up to date when it is shown.
    if (map_->isVisible()) {
        map_->ShowPhoto(entry);
        map_->raise();
    }
    // The slide goes on the screen first; then the next photo is read and
    // handed to the worker, before another key press can ask for it.
    if (isVisible()) repaint();
    PrefetchNext();
}

// PeekNext looks ahead without moving the sequence. At the end of the show it gives a row that
// EntryOfRow maps to 0, so nothing is fetched.
void TFrmSlideSHow::PrefetchNext() {
    if (show_ == nullptr || sequence_ == nullptr) return;
    const int row = sequence_->PeekNext();
    const int entry = EntryOfRow(row);
    if (entry == 0 || !IsSlidePictureName(db_.GetEntry(entry).Name)) return;
    TSlideJob job = JobFor(row, entry);
    // A job already with the decoder is not read and handed over a second time.
    if (decoder_.Pending(job)) return;
    try {
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        TMemoryStream stream;
        TBlobHeader unused;
        if (!db_.RetrieveBLOB(entry, stream, unused)) return;
        *bytes = std::move(stream.Data);
        job.Bytes = std::move(bytes);
        decoder_.Prefetch(std::move(job));
    } catch (const std::exception&) {
        // Read again, and reported, when the slide is due.
    }
}

// Replaces any note on screen and restarts its five seconds.
void TFrmSlideSHow::Note(const QString& text) {
    status_->setText(text);
    status_->show();
    statusTimer_->start(kNoteMs);
}

void TFrmSlideSHow::NextSlide() {
    Step(TStep::Next, true);
}

void TFrmSlideSHow::PreviousSlide() {
    Step(TStep::Previous, true);
}

void TFrmSlideSHow::ShowAgain() {
    Step(TStep::Again, true);
}

void TFrmSlideSHow::ToggleTitle() {
    title_->setVisible(!title_->isVisibleTo(this));
    SyncMenu();
}

// Only flips the flag and shows the title line; the title text changes at the next ShowRow.
void TFrmSlideSHow::ToggleNameInsteadOfTitle() {
    nameInsteadOfTitle_ = !nameInsteadOfTitle_;
    title_->show();
    SyncMenu();
}

void TFrmSlideSHow::ToggleHelp() {
    help_->setVisible(!help_->isVisibleTo(this));
}

// currentRow_ is -1 before the first slide, so a map opened then waits for ShowRow.
void TFrmSlideSHow::ToggleMap() {
    if (map_->isVisible()) {
        map_->hide();
    } else {
        map_->show();
        map_->raise();
        if (currentRow_ >= 0) map_->ShowPhoto(EntryOfRow(currentRow_));
    }
    SyncMenu();
}

// Flips the shared setting, then shows the current slide again; JobFor now carries the new flag,
// so the slide is decoded for it.
void TFrmSlideSHow::ToggleAdjust() {
    if (show_ == nullptr) return;
    show_->Settings.AdjustSize = !show_->Settings.AdjustSize;
    ShowAgain();
    SyncMenu();
}

// The interval is set again before starting, in case the delay changed since Play.
void TFrmSlideSHow::ToggleAutomatic() {
    if (show_ == nullptr) return;
    show_->Settings.Automatic = !show_->Settings.Automatic;
    timer_->setInterval(show_->Settings.Delay * 1000);
    if (show_->Settings.Automatic)
        timer_->start();
    else
        timer_->stop();
    SyncMenu();
}

// The timer pauses while the question is open so the slides do not move under it, and it resumes
// only if it had been running.
void TFrmSlideSHow::AskToClose() {
    if (show_ == nullptr) return;
    const bool wasActive = timer_->isActive();
    timer_->stop();
    if (ShowMessageBox(prompt_, bf_.Translate("MSG_ABORTSLIDESHOW"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
        Stop();
        return;
    }
    if (wasActive) timer_->start();
}

// closing_ makes a second call do nothing; close() leads to closeEvent, which does the rest.
void TFrmSlideSHow::Stop() {
    if (closing_) return;
    closing_ = true;
    timer_->stop();
    close();
}

// Clearing show_ makes Playing false and turns Step, SyncMenu and the toggles into no-ops.
// OnClosed runs last, after Qt has handled the close.
void TFrmSlideSHow::closeEvent(QCloseEvent* event) {
    timer_->stop();
    map_->hide();
    show_ = nullptr;
    closing_ = true;
    QWidget::closeEvent(event);
    if (OnClosed) OnClosed();
}

QString TFrmSlideSHow::TitleText() const {
    return title_->text();
}

bool TFrmSlideSHow::TitleVisible() const {
    return title_->isVisibleTo(this);
}

bool TFrmSlideSHow::HelpVisible() const {
    return help_->isVisibleTo(this);
}

// Empty once the note has been hidden, even though the label keeps its old text.
QString TFrmSlideSHow::StatusText() const {
    return status_->isVisibleTo(this) ? status_->text() : QString();
}

bool TFrmSlideSHow::TimerActive() const {
    return timer_->isActive();
}

int TFrmSlideSHow::TimerInterval() const {
    return timer_->interval();
}

// Escape and Q ask before closing; the other letters map onto the same toggles as the context
// menu.
void TFrmSlideSHow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Q: AskToClose(); return;
        case Qt::Key_Space:
        case Qt::Key_N:
        case Qt::Key_PageDown:
        case Qt::Key_Right:
        case Qt::Key_Down: NextSlide(); return;
        case Qt::Key_B:
        case Qt::Key_PageUp:
        case Qt::Key_Left:
        case Qt::Key_Up: PreviousSlide(); return;
        case Qt::Key_F: ToggleNameInsteadOfTitle(); return;
        case Qt::Key_H: ToggleHelp(); return;
        case Qt::Key_M: ToggleMap(); return;
        case Qt::Key_S: ToggleAdjust(); return;
        case Qt::Key_T: ToggleTitle(); return;
        default: break;
    }
    // "?" and "ß" (the key beside 0 on German keyboards) open the keys' help.
    if (event->text() == "?" || event->text() == QString(QChar(223)) || event->key() == Qt::Key_ssharp) {
        if (OnHelp) OnHelp("_slideshow.htm");
        return;
    }
    QWidget::keyPressEvent(event);
}

// Only the left button advances; other buttons go to QWidget, and the right one reaches
// contextMenuEvent.
void TFrmSlideSHow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        NextSlide();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The menu is synced just before it opens because keys may have changed the state since it was
// built.
void TFrmSlideSHow::contextMenuEvent(QContextMenuEvent* event) {
    SyncMenu();
    menu_->popup(event->globalPos());
}

}  // namespace velmora
