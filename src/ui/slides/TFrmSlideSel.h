#pragma once
// The slide picking dialog: the photos of the photo catalogue as a strip of
// slides, narrowed by a pattern over name, caption, state flag text and
// keywords. Several slides can be chosen; a double click opens the photo in
// the preview window. Used by the slide show editor and the web album.
#include <QDialog>
#include <vector>

#include "SlideList.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace velmora {

class TBabelfish2000;
class TGeoDB;
class TStripScrollBar;
class TThumbnails;

class TFrmSlideSel : public QDialog {
    Q_OBJECT
public:
    TFrmSlideSel(TBabelfish2000& bf, TGeoDB& db, QWidget* parent = nullptr);

    // The catalogue to pick from and the flag names its filter searches;
    // refilters at once.
    void SetSource(std::vector<TThumbRecord> catalogue, const TStateFlagNames& flagNames);
    // Runs the dialog; the chosen photos in strip order, empty when cancelled.
    std::vector<TAvailablePhoto> Pick();
    // The photos selected in the strip now.
    std::vector<TAvailablePhoto> Chosen() const;
    // The photos the filter lets through.
    const std::vector<TAvailablePhoto>& Shown() const { return shown_; }

    // Applies the pattern in the search field now.
    void Refilter();
    QLineEdit& FilterEdit() { return *filter_; }
    TThumbnails& Strip() { return *strip_; }
    TStripScrollBar& ScrollBar() { return *bar_; }
    QString CountText() const;
    QString StatusText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ImageRequest(int slide, int& howToProcess, int& markIt, QImage& picture);
    void FocusChanged();
    void OpenPreview(int slide);

    TBabelfish2000& bf_;
    TGeoDB& db_;
    std::vector<TThumbRecord> catalogue_;
    TStateFlagNames flagNames_;
    std::vector<TAvailablePhoto> shown_;
    std::vector<TThumbRecord> shownRecords_;
    QLineEdit* filter_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* searchTimer_ = nullptr;
    TThumbnails* strip_ = nullptr;
    TStripScrollBar* bar_ = nullptr;
};

}  // namespace velmora
