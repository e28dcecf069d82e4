#pragma once
// The photo album page: the photo viewer (two panes, the chosen photo in the
// active one, its caption above it), the catalogue strip with its scroll bar and column
// choice on the tab "BF_Photo Catalog", and a place below the photo for the
// list of neighbouring photos. The page only shows; the window decides what.
#include <QImage>
#include <QWidget>

#include "TPhotoViewer.h"

class QComboBox;
class QTabWidget;
class QVBoxLayout;

namespace velmora {

class TThumbnails;
class TStripScrollBar;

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

    TPhotoViewer& Viewer() { return *viewer_; }
    // The active pane of the viewer: its caption, picture and entry.
    void ClearPhoto();
    void SetPanelCaption(const QString& caption);
    QString PanelCaption() const;
    const QImage& PanelPicture() const;
    int ShownEntry() const;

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
    TPhotoViewer* viewer_ = nullptr;
    QVBoxLayout* neighbourBox_ = nullptr;
    QWidget* neighbours_ = nullptr;
};

}  // namespace velmora
