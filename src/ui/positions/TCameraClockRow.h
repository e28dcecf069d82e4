#pragma once
// The camera's clock against the track's UTC, as the track-data window and
// the correlation window take it: the camera's zone, whether the photos' own
// zones win, and synchronisation points for a drifting clock.
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Geotagging.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;

namespace velmora {

class TGeoDB;

class TCameraClockRow : public QWidget {
    Q_OBJECT
public:
    explicit TCameraClockRow(QWidget* parent = nullptr);

    // The clock the fields give; nullopt with the text that does not read in
    // *bad.
    std::optional<TCameraClock> Clock(std::string* bad) const;
    // The zones the photo entries name, when they are to win (else none).
    std::vector<std::optional<int>> PhotoZones(TGeoDB& db, const std::vector<int>& entries) const;

    QLineEdit* Zone() const { return zone_; }
    QCheckBox* ExifZones() const { return exifZones_; }
    QLineEdit* Syncs() const { return syncs_; }
    // For a window's own buttons at the row's end.
    QHBoxLayout* Row() const { return row_; }

private:
    QHBoxLayout* row_;
    QLineEdit* zone_;
    QCheckBox* exifZones_;
    QLineEdit* syncs_;
};

}  // namespace velmora
