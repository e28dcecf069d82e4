#pragma once
// The state of positioning photos from one track: the chosen photos with
// their pairing, the track, the time shift and the tolerance. The window
// shows it; the pairing rule itself is in Geotagging.h.
#include <optional>
#include <string>
#include <vector>

#include "Geotagging.h"
#include "PosDataTable.h"

namespace velmora {

class TBabelfish2000;
class TGeoDB;

struct TPositionedPhoto {
    std::string Name;  // the photo entry's name
    double Time = 0;   // its DateTime (day count), the camera's clock
    int Ref = 0;       // 1-based track row before the photo, 0: no pair
    std::optional<int> Zone;  // the zone the photo names (EXIF OffsetTimeOriginal), seconds
    double Utc = 0;    // Time as UTC by the clock of the last Recalculate, before the shift
};

class TTrackPositioning {
public:
    static constexpr int kMinTolerance = 15;  // seconds
    static constexpr int kMaxTolerance = 600;
    static constexpr int kDefaultTolerance = 120;
    static constexpr int kShiftStep = 10;

    // Photo entries in the given order; earlier pairings are dropped.
    void SetPhotos(TGeoDB& db, const std::vector<int>& entries);
    void SetTrack(TPosDataTable table, TBabelfish2000& translator);
    const std::vector<TPositionedPhoto>& Photos() const { return photos_; }
    const TPosDataTable& Table() const { return table_; }
    const std::vector<TTrackPoint>& Track() const { return track_; }
    // Whether the track has a height column.
    bool HasHeight() const { return hasHeight_; }

    // The camera's zone and drift; photo times are turned into UTC by it
    // before the shift is added.
    const TCameraClock& Clock() const { return clock_; }
    void SetClock(TCameraClock clock) { clock_ = std::move(clock); }
    // The zones photos name themselves, in the order of the photos (missing
    // entries: none); a photo's zone takes the place of the clock's.
    void SetPhotoZones(const std::vector<std::optional<int>>& zones);

    // Seconds added to each photo time.
    int Shift() const { return shift_; }
    void SetShift(int seconds) { shift_ = seconds; }
    int Tolerance() const { return tolerance_; }
    // Clamped to kMinTolerance..kMaxTolerance.
    void SetTolerance(int seconds);

    // Pairs every photo with the track under the current shift and
    // tolerance; returns the number of photos paired.
    int Recalculate();
    // The interpolated position of photo `index` (0-based) between its
    // paired row and the next, at the shift the pairing was made with: a
    // shift changed since then would move the photo out of the interval
    // between its two points and extrapolate. Nullopt without a pair or
    // when a cell of those rows does not read.
    std::optional<TTrackPoint> Position(size_t index) const;
    // Writes latitude, longitude and altitude into every paired photo entry
    // that still exists (found by exact name); returns the number written.
    // A track without a height column leaves the altitude as it was.
    int Assign(TGeoDB& db) const;
    // The positions Assign writes, photo by photo.
    std::vector<TPhotoFix> Fixes() const;

    void Clear();

private:
    std::vector<TPositionedPhoto> photos_;
    TPosDataTable table_;
    std::vector<TTrackPoint> track_;
    TTrackTimeIndex trackTimes_;
    bool hasHeight_ = false;
    TCameraClock clock_;
    int shift_ = 0;
    int pairedShift_ = 0;  // the shift of the last Recalculate
    int tolerance_ = kDefaultTolerance;
};

}  // namespace velmora
