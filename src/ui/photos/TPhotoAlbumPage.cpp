/*
 * Lays out the album page. On the left, the viewer sits above an optional neighbour group in a
 * vertical splitter. On the right, a fixed-width tab holds the thumbnail strip, its scroll bar and
 * the column choice. The combo box and SetColumns stay in step: SetColumns goes through the
 * combo's index, and the combo's signal calls SetColumns back. The caption, picture and entry
 * accessors all read the viewer's active pane. SetNeighbourList swaps the widget inside the
 * neighbour group.
 */
#include "TPhotoAlbumPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "PhotoStrips.h"
#include "TStripScrollBar.h"
#include "TThumbnails.h"

namespace velmora {

namespace {

// The combo box offers 1 to kMaxColumns, and its index is always columns − 1.
constexpr int kMaxColumns = 4;
constexpr int kStartColumns = 2;

}  // namespace

TPhotoAlbumPage::TPhotoAlbumPage(QWidget* parent) : QWidget(parent) {
    setObjectName("PagePhotoAlbum");

    // The active photo panel with the list of neighbouring photos below.
    auto* left = new QSplitter(Qt::Vertical, this);
    left->setObjectName("SplitterAlbum");
    viewer_ = new TPhotoViewer(left);
    auto* neighbourGroup = new QGroupBox("BF_Neighbouring Photos", left);
    neighbourGroup->setObjectName("GroupNeighbours");
    neighbourBox_ = new QVBoxLayout(neighbourGroup);
    neighbourBox_->setContentsMargins(4, 4, 4, 4);
    // The neighbour group stays hidden until SetNeighbourList gives it a list.
    neighbourGroup->hide();
    left->addWidget(viewer_);
    left->addWidget(neighbourGroup);
    // The viewer gets three parts of the height and the neighbour group one.
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);

    // The catalogue strip, its scroll bar and the column choice.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("AlbumTabs");
    auto* catalog = new QWidget(tabs_);
    catalog->setObjectName("TabPhotoCatalog");
    auto* catalogLayout = new QVBoxLayout(catalog);
    catalogLayout->setContentsMargins(2, 2, 2, 2);
    auto* choice = new QHBoxLayout;
    auto* columnsLabel = new QLabel("BF_No of Columns", catalog);
    columns_ = new QComboBox(catalog);
    columns_->setObjectName("CBoxColumns");
    for (int i = 1; i <= kMaxColumns; ++i) columns_->addItem(QString::number(i));
    columnsLabel->setBuddy(columns_);
    choice->addWidget(columnsLabel);
    choice->addWidget(columns_);
    choice->addStretch(1);
    catalogLayout->addLayout(choice);
    stripPanel_ = new QWidget(catalog);
    stripPanel_->setObjectName("PanelCatalogStrip");
    auto* stripLayout = new QHBoxLayout(stripPanel_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    strip_ = new TThumbnails(stripPanel_);
    strip_->setObjectName("ThumbsCatalog");
    strip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    strip_->setMinimumSize(50, 100);
    scrollBar_ = new TStripScrollBar(*strip_, stripPanel_);
    scrollBar_->setObjectName("ScrollBarCatalog");
    stripLayout->addWidget(strip_, 1);
    stripLayout->addWidget(scrollBar_);
    catalogLayout->addWidget(stripPanel_, 1);
    tabs_->addTab(catalog, "BF_Photo Catalog");
    // Fixed horizontally, so the tab's width follows the strip panel's fixed width set in
    // SetColumns.
    tabs_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 1);
    layout->addWidget(tabs_);

    connect(columns_, &QComboBox::currentIndexChanged, this, [this](int index) { SetColumns(index + 1); });
    // The connection is made after the items are added, so the combo starts at index 0 without
    // calling SetColumns. SetColumns(2) then sets index 1, whose signal calls SetColumns(2) again,
    // which now matches and sizes the panel.
    SetColumns(kStartColumns);
}

void TPhotoAlbumPage::SetColumns(int columns) {
    // Out-of-range requests are clamped: 0 becomes 1 and 7 becomes 4.
    columns = std::clamp(columns, 1, kMaxColumns);
    if (columns_->currentIndex() != columns - 1) {
        columns_->setCurrentIndex(columns - 1);  // comes back here
        return;
    }
    const int width = StripPanelWidth(columns, strip_->SlideSize(), strip_->SlideMargin(), strip_->SlideDistance());
    stripPanel_->setFixedWidth(width);
    // A hidden page is laid out only when it shows; the strip takes its
    // width now so that scrolling to a photo meanwhile uses these columns.
    strip_->resize(width - scrollBar_->sizeHint().width(), strip_->height());
    scrollBar_->Sync();
    // The steps grow with the column count: with 3 columns, a single step is 3 and a page step is
    // 30.
    scrollBar_->setSingleStep(columns);
    scrollBar_->setPageStep(10 * columns);
}

int TPhotoAlbumPage::ColumnChoice() const {
    return columns_->currentIndex() + 1;
}

void TPhotoAlbumPage::ClearPhoto() {
    viewer_->ClearAll();
}

void TPhotoAlbumPage::SetPanelCaption(const QString& caption) {
    viewer_->SetCaption(viewer_->ActivePane(), caption);
}

QString TPhotoAlbumPage::PanelCaption() const {
    return viewer_->Caption(viewer_->ActivePane());
}

const QImage& TPhotoAlbumPage::PanelPicture() const {
    return viewer_->Pane(viewer_->ActivePane()).Picture();
}

int TPhotoAlbumPage::ShownEntry() const {
    return viewer_->Entry(viewer_->ActivePane());
}

void TPhotoAlbumPage::SetNeighbourList(QWidget* list) {
    // The old list leaves the layout and is deleted later, not at once. Passing nullptr hides the
    // whole group.
    if (neighbours_ != nullptr) {
        neighbourBox_->removeWidget(neighbours_);
        neighbours_->deleteLater();
    }
    neighbours_ = list;
    if (list == nullptr) {
        neighbourBox_->parentWidget()->hide();
        return;
    }
    list->setParent(neighbourBox_->parentWidget());
    neighbourBox_->addWidget(list);
    list->show();
    neighbourBox_->parentWidget()->show();
}

}  // namespace velmora
