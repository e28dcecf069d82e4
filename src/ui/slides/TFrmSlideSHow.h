#pragma once
// The slide show player: the slides of the editor's show full screen on a
// borderless window, one photo at a time, advanced by its timer, keys and
// the mouse, with a title line, a help line of the keys and a small map
// window that follows the photos' positions. The next slide is decoded on a
// worker thread while the current one is shown.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "SlideDecoder.h"
#include "SlideSequence.h"
#include "SlideShowScript.h"

class QLabel;
class QMenu;
class QTimer;

namespace velmora {

class IPrompt;
class TBabelfish2000;
class TFrmSlideMap;
class TGeoDB;

// The picture part: the slide centred on the background colour.
class TSlidePicture : public QWidget {
public:
    explicit TSlidePicture(QWidget* parent);
    void SetPicture(QImage picture);
    const QImage& Picture() const { return picture_; }
    void SetBackground(const QColor& c);
    int PaintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QColor background_ = Qt::black;
    int paints_ = 0;
};

class TFrmSlideSHow : public QWidget {
    Q_OBJECT
public:
    TFrmSlideSHow(TBabelfish2000& bf, TGeoDB& db, IPrompt& prompt, std::string workDir, QWidget* parent = nullptr);
    ~TFrmSlideSHow() override;

    // Opens the player on `show` (the editor's state, which the S key and the
    // context menu change) with a random order drawn from `seed`.
    void Play(TSlideShow& show, uint32_t seed);
    // The size slides are decoded for; the screen's when not set.
    void SetDisplaySize(QSize size) { displaySize_ = size; }
    QSize DisplaySize() const;

    // What the keys and the mouse do.
    void NextSlide();
    void PreviousSlide();
    void ShowAgain();
    void AskToClose();
    void ToggleTitle();
    void ToggleNameInsteadOfTitle();
    void ToggleHelp();
    void ToggleMap();
    void ToggleAdjust();
    void ToggleAutomatic();

    bool Playing() const { return show_ != nullptr; }
    int Counter() const { return sequence_ ? sequence_->Counter() : 0; }
    int CurrentRow() const { return currentRow_; }
    const TSlideSequence* Sequence() const { return sequence_.get(); }
    QString TitleText() const;
    bool TitleVisible() const;
    bool HelpVisible() const;
    QString StatusText() const;
    bool TimerActive() const;
    int TimerInterval() const;
    TSlidePicture& Picture() { return *picture_; }
    TFrmSlideMap& MapWindow() { return *map_; }
    QMenu& ContextMenu() { return *menu_; }
    // Slides shown from the decoder's ahead work, and slides decoded while
    // the user waited (the first, and any reached before their turn).
    int DecodedAhead() const { return decodedAhead_; }
    int DecodedWaiting() const { return decodedWaiting_; }

    std::function<void(const std::string& topic)> OnHelp;
    std::function<void()> OnClosed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class TStep { Next, Previous, Again };
    // Steps the sequence, skipping missing photos; shows the slide reached.
    void Step(TStep step, bool byHand);
    int Advance(TStep step);
    // The entry of slide-list row `row`; 0 when its photo is gone.
    int EntryOfRow(int row) const;
    void ShowRow(int row, int entry);
    TSlideJob JobFor(int row, int entry) const;
    void PrefetchNext();
    void Note(const QString& text);
    void RestartTimer();
    void Stop();
    void BuildMenu();
    void SyncMenu();

    TBabelfish2000& bf_;
    TGeoDB& db_;
    IPrompt& prompt_;
    std::string workDir_;
    TSlideShow* show_ = nullptr;
    std::unique_ptr<TSlideSequence> sequence_;
    TSlideDecoder decoder_;
    QSize displaySize_;
    bool nameInsteadOfTitle_ = false;
    int currentRow_ = -1;
    bool closing_ = false;
    int decodedAhead_ = 0;
    int decodedWaiting_ = 0;

    QLabel* title_ = nullptr;
    TSlidePicture* picture_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* timer_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    QMenu* menu_ = nullptr;
    TFrmSlideMap* map_ = nullptr;
};

}  // namespace velmora
