#pragma once
// "Correlate Photos and GPS Data": estimates the offset between the camera's
// clock and the receiver's from the time stamps alone, gives each photo the
// recorded point nearest in time and writes those positions. Two time charts
// show the photos (red) and the points (blue); zooming or panning the photo
// chart moves the point chart along.
#include <QDialog>
#include <QWidget>
#include <vector>

#include "EntrySelection.h"
#include "Geotagging.h"
#include "PosDataTable.h"
#include "Prompt.h"
#include "TCameraClockRow.h"
#include "TBabelfish2000.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace velmora {

class TGeoDB;

// Times (day counts) as short vertical bars over a horizontal time range.
// The wheel zooms about the cursor, dragging pans; both report the range.
class TTimeChart : public QWidget {
    Q_OBJECT
public:
    TTimeChart(QColor colour, QWidget* parent = nullptr);
    void SetTimes(std::vector<double> times);
    // Lines from each time to another (a photo's shifted time to the point's).
    void SetLinks(std::vector<std::pair<double, double>> links);
    void SetRange(double from, double to);
    double From() const { return from_; }
    double To() const { return to_; }
    // The range covering every time, with a margin.
    void FitRange();
    void Clear();

signals:
    void RangeChanged(double from, double to);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double X(double t) const;
    QColor colour_;
    std::vector<double> times_;
    std::vector<std::pair<double, double>> links_;
    double from_ = 0, to_ = 1;
    int dragX_ = -1;
    double dragFrom_ = 0, dragTo_ = 0;
};

class TFrmCorrPhotoData : public QDialog {
    Q_OBJECT
public:
    TFrmCorrPhotoData(TGeoDB& db, TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select,
                      QWidget* parent = nullptr);

    void SelectPhotosClick();
    void SelectDataClick();
    void CorrelateClick();
    // Returns the number of photo entries written.
    int AssignPositionsClick();
    void ClearGraphicsClick();

    QTableWidget* PhotoList() const { return photos_; }
    QCheckBox* NoSearch() const { return noSearch_; }
    QDoubleSpinBox* KnownShift() const { return shift_; }
    QLabel* ShiftLabel() const { return lagLabel_; }
    TCameraClockRow* CameraClock() const { return clock_; }
    TTimeChart* PhotoChart() const { return photoChart_; }
    TTimeChart* PointChart() const { return pointChart_; }

    // Runs after positions were written (the main window refreshes its view).
    std::function<void()> OnPositionsAssigned;

private:
    // The photo times moved by the known shift (minutes) as day counts.
    // The photos' times in UTC by the camera clock (nullopt, with the text
    // that does not read in *bad, when its fields don't), then shifted.
    std::optional<std::vector<double>> ShiftedPhotoTimes(std::string* bad = nullptr) const;

    TGeoDB& db_;
    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    std::vector<double> photoTimes_;  // the entries' DateTime
    std::vector<int> photoEntries_;
    TCameraClockRow* clock_;
    TPosDataTable table_;
    std::vector<TTrackPoint> track_;
    QTableWidget* photos_;
    QCheckBox* noSearch_;
    QDoubleSpinBox* shift_;
    QLabel* lagLabel_;
    QLabel* dataLabel_;
    TTimeChart* photoChart_;
    TTimeChart* pointChart_;
};

}  // namespace velmora
