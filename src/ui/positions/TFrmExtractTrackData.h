#pragma once
// "Assign Photo Positions from Track Data": pairs the chosen photos with the
// points of one track under a time shift and a tolerance, marks the result
// on a stored map and writes the interpolated positions into the photo
// entries. The lists stay while the window lives (between openings).
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "EntrySelection.h"
#include "Prompt.h"
#include "TCameraClockRow.h"
#include "TBabelfish2000.h"
#include "TrackPositioning.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPainter;
class QSpinBox;
class QTableWidget;

namespace velmora {

class TGeoDB;
class TGeoMap;

inline constexpr const char* kTrackDataHelpTopic = "photo_positions_track.htm";

class TFrmExtractTrackData : public QDialog {
    Q_OBJECT
public:
    // `workDir` (trailing separator) receives the map image of Load Map.
    TFrmExtractTrackData(TGeoDB& db, TBabelfish2000& bf, IPrompt& prompt, ISelectPrompt& select,
                         std::string workDir, QWidget* parent = nullptr);

    void SetWorkDir(std::string workDir) { workDir_ = std::move(workDir); }

    void LoadPhotosClick();
    void LoadTrackDataClick();
    void LoadMapClick();
    void ShiftDownClick();
    void ShiftUpClick();
    void RecalculateClick();
    // Returns the number of photo entries written.
    int AssignPositionsClick();
    // Selects photo row `row` (0-based): preview and its track point.
    void SelectPhotoRow(int row);
    // The photo of row `row` in a larger preview window.
    void ShowPhotoPreview(int row);
    // The photo row whose marker lies within a few pixels of the map view
    // position `screen`; -1 when none.
    int MarkerAt(QPoint screen) const;
    // The marker's position in the map view of photo `row`; false when the
    // photo has none (no pair, no map, outside the calibration).
    bool MarkerPosition(int row, QPointF& screen) const;

    QTableWidget* PhotoList() const { return photos_; }
    QTableWidget* TrackList() const { return track_; }
    QSpinBox* TimeShift() const { return shift_; }
    QSpinBox* Tolerance() const { return tolerance_; }
    // The camera's clock: its zone, the photos' own zones, sync points.
    QLineEdit* CameraZone() const { return clock_->Zone(); }
    QCheckBox* ExifZones() const { return clock_->ExifZones(); }
    QLineEdit* ClockSyncs() const { return clock_->Syncs(); }
    QLabel* Thumbnail() const { return thumbnail_; }
    TGeoMap* Map() const { return map_; }
    const TTrackPositioning& Positioning() const { return session_; }

    // Runs after positions were written (the main window refreshes its view).
    std::function<void()> OnPositionsAssigned;
    // Shows a help page (the main window's help viewer).
    std::function<void(const std::string& topic)> OnHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPhotoList();
    void FillTrackList();
    void DrawMarkers(TGeoMap& map, QPainter& painter);
    void ShowThumbnail(int row);

    TGeoDB& db_;
    TBabelfish2000& bf_;
    IPrompt& prompt_;
    ISelectPrompt& select_;
    std::string workDir_;
    TTrackPositioning session_;
    QTableWidget* photos_;
    QTableWidget* track_;
    QSpinBox* shift_;
    QSpinBox* tolerance_;
    TCameraClockRow* clock_;
    std::vector<int> photoEntries_;
    QLabel* thumbnail_;
    QLabel* trackLabel_;
    TGeoMap* map_;
    QPoint pressAt_{-1, -1};
};

}  // namespace velmora
