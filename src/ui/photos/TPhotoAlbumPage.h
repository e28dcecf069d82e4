#pragma once
// The photo album page: the active photo panel (the chosen photo large, its
// caption above it), the catalogue strip with its scroll bar and column
// choice on the tab "BF_Photo Catalog", and a place below the photo for the
// list of neighbouring photos. The page only shows; the window decides what.
#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QTabWidget;
class QVBoxLayout;

namespace velmora {

class TThumbnails;
class TStripScrollBar;

// Shows a picture scaled to fit, keeping its aspect, never enlarged.
class TPhotoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPhotoPanel(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

class TPhotoAlbumPage : public QWidget {
    Q_OBJECT
public:
    explicit TPhotoAlbumPage(QWidget* parent = nullptr);

    TThumbnails& Strip() { return *strip_; }
    TStripScrollBar& StripScrollBar() { return *scrollBar_; }
    QTabWidget& Tabs() { return *tabs_; }

    // The column choice: 1..4 (clamped); sets the width of the strip's panel
    // so that the strip lays out that many columns, and the bar's steps.
    void SetColumns(int columns);
    int ColumnChoice() const;

    // The active photo panel.
    void ShowPhoto(const QImage& picture, const QString& caption);
    void ClearPhoto();
    void SetPanelCaption(const QString& caption);
    QString PanelCaption() const;
    const QImage& PanelPicture() const;
    int ShownEntry() const { return shownEntry_; }
    void SetShownEntry(int entry) { shownEntry_ = entry; }

    // Puts the list of neighbouring photos below the photo (the page owns it
    // from then on); a second call replaces the first list.
    void SetNeighbourList(QWidget* list);
    QWidget* NeighbourList() const { return neighbours_; }

private:
    TThumbnails* strip_ = nullptr;
    TStripScrollBar* scrollBar_ = nullptr;
    QWidget* stripPanel_ = nullptr;
    QComboBox* columns_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLabel* caption_ = nullptr;
    TPhotoPanel* photo_ = nullptr;
    QVBoxLayout* neighbourBox_ = nullptr;
    QWidget* neighbours_ = nullptr;
    int shownEntry_ = 0;
};

}  // namespace velmora
