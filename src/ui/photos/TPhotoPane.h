#pragma once
// One pane of the photo viewer: a photo at a scale in percent of its own
// pixels or fitted into the pane, dragged with the left button, zoomed by
// the wheel around the cursor. The photo is decoded at the size it is shown,
// on a worker thread for large photos, so the window stays responsive; a
// picture decoded for a smaller size stands in until the sharper one is
// there.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhotoViewMath.h"

namespace velmora {

class TPhotoPane : public QWidget {
    Q_OBJECT
public:
    using TBytes = std::shared_ptr<const std::vector<uint8_t>>;

    explicit TPhotoPane(QWidget* parent = nullptr);

    // Shows the JPEG or BMP in `bytes`, upright by its EXIF orientation,
    // centred. Bytes that are no picture show an empty pane. `standIn` (the
    // photo's thumbnail, upright) shows at once until the decode is there.
    void SetPhoto(TBytes bytes, const std::string& name, const QImage& standIn = {});
    void Clear();
    bool HasPhoto() const { return bytes_ != nullptr && photoW_ > 0; }
    // The photo's upright size in pixels; empty without a photo.
    QSize PhotoSize() const { return QSize(photoW_, photoH_); }
    // The picture decoded so far (possibly smaller than the photo).
    const QImage& Picture() const { return picture_; }
    // Whether a decode is under way.
    bool Decoding() const { return pendingJob_ != 0; }

    // Scale: fitted into the pane, or `percent` of the photo's pixels.
    void SetFit();
    void SetScale(int percent);
    // The same, zooming around pane point `at`.
    void SetScaleAt(int percent, QPointF at);
    bool Fitted() const { return fit_; }
    // The scale shown, in percent (rounded; at least 1).
    int ShownScale() const;
    // Moves the photo by screen pixels.
    void Pan(double dx, double dy);
    const TPaneView& View() const { return view_; }

    // A frame in the highlight colour marks the active pane.
    void SetMarked(bool marked);

    // Pressing a button or taking the focus.
    std::function<void()> OnActivate;
    std::function<void(double steps, QPointF at)> OnWheel;
    std::function<void()> OnDoubleClick;
    std::function<void(QPoint global)> OnMenu;
    // Keys the pane does not use itself (it pans with the arrow keys); true
    // when taken.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKey;
    // A sharper picture arrived.
    std::function<void()> OnPictureReady;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateView();
    // Starts a decode when the picture is coarser than the photo as shown.
    void RequestPicture();
    void PictureDecoded(unsigned job, const QImage& picture);

    TBytes bytes_;
    std::string name_;
    int orientation_ = 1;
    int storedW_ = 0, storedH_ = 0;  // as the file stores it
    int photoW_ = 0, photoH_ = 0;    // upright
    QImage picture_;
    TPaneView view_;
    bool fit_ = true;
    int percent_ = 100;
    bool marked_ = false;
    QPoint dragFrom_;
    bool dragging_ = false;
    unsigned jobCounter_ = 0;
    unsigned pendingJob_ = 0;
    int pendingWidth_ = 0;  // stored width of the picture being decoded
};

}  // namespace velmora
