#pragma once
// Photo positions from recorded tracks: pairing each photo's capture time
// with the two track points around it and interpolating (the positioning
// users reach), and the clock-offset search that matches photos to the point
// nearest in time. No window here.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PosDataTable.h"
#include "Prompt.h"

namespace velmora {

class TBabelfish2000;
class TGeoDB;

// One row of a track: its time (day count; 0 when the date cell does not
// read) and position (NaN where a cell does not read).
struct TTrackPoint {
    double Time = 0;
    double Lat = 0, Long = 0, Height = 0;
};

// The rows of a position-data table in stored order, times read with
// "yyyy-MM-dd HH:mm:ss" from the column recognised as date, positions from
// the latitude, longitude and height columns.
std::vector<TTrackPoint> TrackFromTable(const TPosDataTable& table, TBabelfish2000& translator);

// The pairing of one photo: the last track point before the shifted photo
// time and the first at or after it, each within the tolerance. Returns the
// 1-based row of the point before, or 0 when no pair is found. The first and
// the last point of the track may be candidates: a photo between the first
// two points gets a pair.
int PairPhotoWithTrack(const std::vector<TTrackPoint>& track, double photoTime, int shiftSeconds,
                       int toleranceSeconds);

// The same pairing for many photos over one track: the track's times are
// sorted once, and each photo then takes two binary searches instead of a
// pass over the whole track. Pair gives exactly PairPhotoWithTrack's answer,
// ties included (of equal times the first row wins).
class TTrackTimeIndex {
public:
    TTrackTimeIndex() = default;
    explicit TTrackTimeIndex(const std::vector<TTrackPoint>& track);
    int Pair(double photoTime, int shiftSeconds, int toleranceSeconds) const;

private:
    std::vector<std::pair<double, int>> byTime_;  // time and 1-based row, sorted
};

// The position at the shifted photo time between row `before` and the row
// after it. False when `before` has no following row or a cell does not read.
bool InterpolateTrack(const std::vector<TTrackPoint>& track, int before, double photoTime, int shiftSeconds,
                      TTrackPoint& position);

// Writes latitude, longitude and, when given, altitude into the photo entry
// named exactly `photoName` (every other field stays). False when there is
// no such entry.
bool AssignPhotoPosition(TGeoDB& db, const std::string& photoName, double lat, double lon,
                         std::optional<double> altitude);

// A position found for the photo entry named Name.
struct TPhotoFix {
    std::string Name;
    double Lat = 0, Long = 0;
    std::optional<double> Altitude;
};

// What writing fixes would do: photos that get a position, and how many of
// those have one already that would be replaced. Changes nothing.
struct TAssignPreview {
    int Positioned = 0;
    int Replacing = 0;
};
TAssignPreview PreviewPhotoFixes(TGeoDB& db, const std::vector<TPhotoFix>& fixes);

// Writes every fix with AssignPhotoPosition in one batch, asking nothing.
// Returns the number of photo entries written.
int WritePhotoFixes(TGeoDB& db, const std::vector<TPhotoFix>& fixes);

// The command both positioning windows run: says when nothing would be
// written (MSG_NO_POSITIONS_TO_ASSIGN), asks before replacing positions
// photos have (MSG_ASSIGN_REPLACES_POSITIONS), writes every fix with
// AssignPhotoPosition and reports (MSG_POSITIONS_ASSIGNED). Returns the
// number of photo entries written.
int AssignPhotoFixes(TGeoDB& db, const std::vector<TPhotoFix>& fixes, IPrompt& prompt, TBabelfish2000& bf);

// The camera's clock against UTC. Track times are UTC; photo times are the
// camera's local clock. A photo's UTC is its time less the zone (the photo's
// own zone when it names one, else ZoneSeconds). Synchronisation points
// (photos of the GPS display: the camera time and the UTC the display
// showed) correct the clock further: each gives the correction UTC -
// (camera time - ZoneSeconds); one is used as it is, between two the
// correction is interpolated linearly along the photo's UTC and beyond the
// outermost ones extrapolated from the nearest two (a clock that drifts at
// a steady rate; exiftool's -geosync does the same).
struct TClockSync {
    double Camera = 0;  // day count, camera clock
    double Utc = 0;     // day count, the GPS time shown
};
struct TCameraClock {
    int ZoneSeconds = 0;  // east of UTC positive: +02:00 is 7200
    std::vector<TClockSync> Syncs;
    // The UTC of camera time `cameraTime` (day counts).
    double ToUtc(double cameraTime, std::optional<int> photoZoneSeconds = std::nullopt) const;
};

// "+02:00", "-0530", "+2", "Z" or "UTC" as seconds east of UTC; nullopt when
// it does not read or lies beyond ±14 hours.
std::optional<int> ParseZoneOffset(std::string_view text);
// The positioning window's form of the clock: a zone text (empty: UTC) and
// sync points "camera@gps" separated by ";" (blanks around them allowed).
// Nullopt, with the part that does not read in *bad, when one does not.
std::optional<TCameraClock> ParseCameraClock(std::string_view zone, std::string_view syncs, std::string* bad);

// Zone texts as photos name them (nullopt, or a text that does not read:
// none), as seconds.
std::vector<std::optional<int>> ZoneSeconds(const std::vector<std::optional<std::string>>& texts);
// "camera@gps": two times "yyyy-MM-dd HH:mm:ss" (or EXIF's "yyyy:MM:dd"),
// the camera's without a zone, the GPS time UTC unless it names its zone
// ("...Z", "...+01:00"). Nullopt when either does not read.
std::optional<TClockSync> ParseClockSync(std::string_view text);

// The clock-offset search and nearest-point matching.
struct TTimeCorrelation {
    bool SlotsMatch = true;  // false: every point lies before the first photo
    int Lag = 0;             // seconds
    double Score = 0;        // the search's score of Lag; 0 without a search
    // Per photo: the 1-based row of the matched point, 0 when none lies
    // within 60 seconds ("cannot assign").
    std::vector<int> Match;
};

// `photoTimes` are already moved by the known time shift. Without `search`
// the lag is 0. The search looks at lags of -5000..5000 s; overlaps longer
// than kMaxCorrelationDays are not searched (the lag stays 0).
constexpr double kMaxCorrelationDays = 100;
TTimeCorrelation CorrelateTimes(const std::vector<double>& pointTimes, const std::vector<double>& photoTimes,
                                bool search);

// Photo entry times moved back by a known clock shift in minutes, as the
// correlation takes them.
std::vector<double> ShiftPhotoTimes(std::vector<double> times, double shiftMinutes);

// What assigning a correlation writes: each photo (names[k]) matched to a
// track row (match[k], 1-based) gets that point's latitude and longitude,
// its altitude staying; a point whose cells do not read gives nothing.
std::vector<TPhotoFix> CorrelationFixes(const std::vector<std::string>& names, const std::vector<int>& match,
                                        const std::vector<TTrackPoint>& track);

}  // namespace velmora
