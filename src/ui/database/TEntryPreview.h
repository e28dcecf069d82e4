#pragma once
// The preview beside the database view: the selected entry's text, image,
// position-data table or border outline, one page each.
#include <QAbstractTableModel>
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "DatabaseView.h"
#include "GeoDBTypes.h"
#include "PosDataTable.h"
#include "TBabelfish2000.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;

namespace velmora {

class TGeoDB;

// A position-data table as a read-only grid model.
class TPosDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetTable(TPosDataTable table);
    // The header shown for a column name of the data; the name itself when
    // unset.
    std::function<QString(const std::string& name)> HeaderText;
    const TPosDataTable& Table() const { return table_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TPosDataTable table_;
};

// A polygon drawn as a closed line with equal scales on both axes.
class TOutlineChart : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void SetPolygon(TgdbPolygon polygon);
    const TgdbPolygon& Polygon() const { return polygon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TgdbPolygon polygon_;
};

class TEntryPreview : public QWidget {
    Q_OBJECT
public:
    enum TPage { ppEmpty, ppText, ppImage, ppPosData, ppTooLarge, ppOutline };
    static constexpr int kMinScale = 20, kMaxScale = 500;

    // `workDir` gives the working directory (with its separator), where
    // images are copied to be shown.
    TEntryPreview(TBabelfish2000& bf, TGeoDB& db, std::function<std::string()> workDir,
                  QWidget* parent = nullptr);

    // Shows entry `entry`. Position data above kPosDataPreviewLimit bytes
    // waits for "Load Entire Data" unless `entire`. An image is not copied
    // out again while `entry` is the one shown. Entries without a preview
    // (roads, towns) leave the page as it is.
    void ShowEntry(int entry, bool entire);
    void Clear();
    TPage Page() const;
    int Entry() const { return entry_; }

    // Image scale in percent, kMinScale..kMaxScale.
    int Scale() const { return scale_; }
    void SetScale(int percent);
    // One step of the mouse wheel: forward multiplies by 1.1, backward
    // divides, rounded.
    void WheelStep(bool forward);

    QPlainTextEdit* TextPage() const { return text_; }
    const QImage& Image() const { return image_; }
    TPosDataModel& PosData() const { return *posModel_; }
    TOutlineChart& Outline() const { return *outline_; }

private:
    void ShowImage(int entry, const TGeoDBEntry& e);
    void ShowText(int entry);
    void ShowPosData(int entry, const TGeoDBEntry& e, bool entire);
    void ShowScaledImage();

    TBabelfish2000& bf_;
    TGeoDB& db_;
    std::function<std::string()> workDir_;
    int entry_ = 0;
    int scale_ = 100;
    QImage image_;
    QStackedWidget* pages_;
    QPlainTextEdit* text_;
    QScrollArea* imageArea_;
    QLabel* imageLabel_;
    QTableView* posGrid_;
    TPosDataModel* posModel_;
    QLabel* tooLarge_;
    QPushButton* loadEntire_;
    TOutlineChart* outline_;
};

}  // namespace velmora
