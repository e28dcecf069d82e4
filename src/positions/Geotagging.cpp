/*
 * Turns position-data tables into tracks, pairs each photo time with stored rows around it,
 * interpolates a position and writes positions into photo entries. Times are day counts; shifts
 * and tolerances come in seconds scaled by kSecond; track rows are 1-based throughout. One path
 * runs TrackFromTable, PairPhotoWithTrack or TTrackTimeIndex::Pair, then InterpolateTrack; the
 * other runs CorrelateTimes, which guesses a clock lag from triangle histograms and matches each
 * photo to its nearest point, then CorrelationFixes. Both yield TPhotoFix lists that
 * PreviewPhotoFixes counts and WritePhotoFixes or AssignPhotoFixes store.
 */
#include "Geotagging.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "KVL_Math1.h"
#include "PosDataEntry.h"
#include "TBabelfish2000.h"
#include "PhotoPositions.h"
#include "LazyWriteBatch.h"

namespace velmora {

namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A missing column (negative index) or an unreadable cell gives NaN, which the finite checks in
// InterpolateTrack and CorrelationFixes reject.
double CellOrNaN(const TPosDataTable& table, int col, int row) {
    double v = 0;
    return col >= 0 && PosDataCellNumber(table.Cell(col, row), v) ? v : kNaN;
}

}  // namespace

std::vector<TTrackPoint> TrackFromTable(const TPosDataTable& table, TBabelfish2000& translator) {
    const TPosDataColumns cols = FindPosDataColumns(table, translator);
    std::vector<TTrackPoint> track;
    track.reserve(static_cast<size_t>(table.RowCount()));
    // Table rows run 1..RowCount, so row r lands at track index r - 1. No date column, a thrown
    // conversion error or a nonzero error code leave the time 0.
    for (int row = 1; row <= table.RowCount(); ++row) {
        TTrackPoint p;
        if (cols.Date >= 0) {
            int error = 0;
            try {
                p.Time = ScanDateTime(table.Cell(cols.Date, row), "yyyy-MM-dd HH:mm:ss", 1, error);
            } catch (const EConvertError&) {
                p.Time = 0;
            }
            if (error != 0) p.Time = 0;
        }
        p.Lat = CellOrNaN(table, cols.Lat, row);
        p.Long = CellOrNaN(table, cols.Long, row);
        // A missing height column gives 0 rather than NaN, so interpolation still succeeds without
        // heights.
        p.Height = cols.Height >= 0 ? CellOrNaN(table, cols.Height, row) : 0;
        track.push_back(p);
    }
    return track;
}

int PairPhotoWithTrack(const std::vector<TTrackPoint>& track, double photoTime, int shiftSeconds,
                       int toleranceSeconds) {
    const double t = photoTime + shiftSeconds * kSecond;
    const double tol = toleranceSeconds * kSecond;
    // Open bounds, so that the first and the last point can be candidates.
    double before = -std::numeric_limits<double>::infinity();
    double after = std::numeric_limits<double>::infinity();
    int beforeRow = 0, afterRow = 0;
    for (size_t i = 0; i < track.size(); ++i) {
        const double e = track[i].Time;
        // Strict comparisons keep the first row among equal times, and a NaN time fails every
        // test. Example with points at 10:00:00, 10:00:30, 10:01:00 and tolerance 60 s: a photo at
        // 10:00:40 pairs rows 2 and 3; one at exactly 10:00:30 pairs rows 1 and 2, since 10:00:30
        // counts as after.
        if (e < t && e > before && std::fabs(t - e) < tol) {
            beforeRow = static_cast<int>(i) + 1;
            before = e;
        }
        if (e >= t && e < after && std::fabs(t - e) < tol) {
            afterRow = static_cast<int>(i) + 1;
            after = e;
        }
    }
    // Only the before row is returned; InterpolateTrack takes the next stored row as partner,
    // which is the after row when the track is in time order.
    return beforeRow > 0 && afterRow > 0 ? beforeRow : 0;
}

TTrackTimeIndex::TTrackTimeIndex(const std::vector<TTrackPoint>& track) {
    byTime_.reserve(track.size());
    for (size_t i = 0; i < track.size(); ++i)
        if (!std::isnan(track[i].Time)) byTime_.emplace_back(track[i].Time, static_cast<int>(i) + 1);
    std::sort(byTime_.begin(), byTime_.end());
}

int TTrackTimeIndex::Pair(double photoTime, int shiftSeconds, int toleranceSeconds) const {
    const double t = photoTime + shiftSeconds * kSecond;
    const double tol = toleranceSeconds * kSecond;
    const auto firstAt = [this](double time) {
        // (time, 0) sorts before every real pair of that time, since rows start at 1, so this
        // finds the first pair whose time is at least `time`, lowest row first.
        return std::lower_bound(byTime_.begin(), byTime_.end(), std::make_pair(time, 0));
    };
    // The first point at or after t; of equal times the first row.
    const auto after = firstAt(t);
    if (after == byTime_.end() || !(std::fabs(t - after->first) < tol)) return 0;
    // The last time before t, and of that time the first row.
    if (after == byTime_.begin()) return 0;
    // prev(after) carries the latest time below t; searching that time again moves to its lowest
    // row, as the scan's strict test would pick.
    const auto before = firstAt(std::prev(after)->first);
    if (!(std::fabs(t - before->first) < tol)) return 0;
    return before->second;
}

bool InterpolateTrack(const std::vector<TTrackPoint>& track, int before, double photoTime, int shiftSeconds,
                      TTrackPoint& position) {
    if (before < 1 || static_cast<size_t>(before) >= track.size()) return false;
    const TTrackPoint& p = track[static_cast<size_t>(before) - 1];
    const TTrackPoint& q = track[static_cast<size_t>(before)];
    const double t = photoTime + shiftSeconds * kSecond;
    const double span = q.Time - p.Time;
    // Equal times give c = 0, the earlier point; t outside the two times gives c outside 0..1 and
    // extrapolates. Example: lat 47.0 at 10:00:00, 47.6 at 10:01:00, t at 10:00:20 gives c = 1/3
    // and lat 47.2.
    const double c = span != 0 ? (t - p.Time) / span : 0;
    position.Time = t;
    position.Lat = p.Lat + c * (q.Lat - p.Lat);
    position.Long = p.Long + c * (q.Long - p.Long);
    position.Height = p.Height + c * (q.Height - p.Height);
    return std::isfinite(position.Lat) && std::isfinite(position.Long) && std::isfinite(position.Height);
}

bool AssignPhotoPosition(TGeoDB& db, const std::string& photoName, double lat, double lon,
                         std::optional<double> altitude) {
    const int n = FindDocument(db, photoName, btPhoto);
    if (n <= 0) return false;
    TGeoDBEntry e = db.GetEntry(n);
    // Stored fields are float, so the values are narrowed here; altitude stays as it was when none
    // is given.
    e.LowLat = static_cast<float>(lat);
    e.LowLong = static_cast<float>(lon);
    if (altitude) e.Altitude = static_cast<float>(*altitude);
    db.UpdateEntryRecord(n, e);
    return true;
}

TAssignPreview PreviewPhotoFixes(TGeoDB& db, const std::vector<TPhotoFix>& fixes) {
    TAssignPreview preview;
    for (const TPhotoFix& fix : fixes) {
        const int n = FindDocument(db, fix.Name, btPhoto);
        if (n <= 0) continue;
        ++preview.Positioned;
        // Fixes are not deduplicated: a name given twice counts twice in both totals.
        if (!HasNoPosition(db.GetEntry(n))) ++preview.Replacing;
    }
    return preview;
}

int WritePhotoFixes(TGeoDB& db, const std::vector<TPhotoFix>& fixes) {
    int written = 0;
    TLazyWriteBatch batch(db);
    for (const TPhotoFix& fix : fixes)
        if (AssignPhotoPosition(db, fix.Name, fix.Lat, fix.Long, fix.Altitude)) ++written;
    batch.Commit();
    return written;
}

int AssignPhotoFixes(TGeoDB& db, const std::vector<TPhotoFix>& fixes, IPrompt& prompt, TBabelfish2000& bf) {
    const TAssignPreview preview = PreviewPhotoFixes(db, fixes);
    if (preview.Positioned == 0) {
        ShowMessageBox(prompt, bf.Translate("MSG_NO_POSITIONS_TO_ASSIGN"), mtInformation, {mbOK});
        return 0;
    }
    const std::string replacing = std::to_string(preview.Replacing);
    // Confirmation is asked only when positions would be replaced; any answer but Yes writes
    // nothing.
    if (preview.Replacing > 0 &&
        ShowMessageBox(prompt, bf.TranslateCount("MSG_ASSIGN_REPLACES_POSITIONS", preview.Positioned, {replacing}),
                       mtConfirmation, {mbYes, mbNo}) != mrYes)
        return 0;
    const int written = WritePhotoFixes(db, fixes);
    ShowMessageBox(prompt, bf.TranslateCount("MSG_POSITIONS_ASSIGNED", written, {replacing}), mtInformation,
                   {mbOK});
    return written;
}

namespace {

// Triangles of width ±50 bins around every time within the window; bins
// are 1..n, bin d + j gets 1 - |j|/50 for the time's offset d in seconds.
std::vector<double> Histogram(const std::vector<double>& times, double origin, double end, long n) {
    // Bin 0 is unused, and a time 0 or outside origin..end adds nothing. Example: a time 100 s
    // after origin adds 1 to bin 100, 0.5 to bins 75 and 125, and 0 to bins 50 and 150.
    std::vector<double> bins(static_cast<size_t>(n) + 1, 0.0);
    for (double t : times) {
        if (t == 0 || t < origin || t > end) continue;
        const long d = std::lround((t - origin) / kSecond);
        for (long j = -50; j <= 50; ++j) {
            const long k = d + j;
            if (k >= 1 && k <= n) bins[static_cast<size_t>(k)] += 1.0 - std::labs(j) / 50.0;
        }
    }
    return bins;
}

std::vector<long> NonZero(const std::vector<double>& bins) {
    std::vector<long> at;
    for (size_t k = 1; k < bins.size(); ++k)
        if (bins[k] != 0) at.push_back(static_cast<long>(k));
    return at;
}

// The lag s in -5000..5000 with the highest Σ points[k]·photos[k+s]; the
// first one reaching it, and only a positive score. Returns the lag and its
// score (0 and 0 when no lag scores).
std::pair<int, double> SearchLag(const std::vector<double>& points, const std::vector<double>& photos, long n) {
    constexpr long kMaxLag = 5000;
    std::vector<double> score(2 * kMaxLag + 1, 0.0);
    const std::vector<long> p = NonZero(points), f = NonZero(photos);
    // Walk the sparser histogram; photos usually are.
    if (f.size() <= p.size()) {
        for (long m : f)
            for (long s = -kMaxLag; s <= kMaxLag; ++s)
                if (const long k = m - s; k >= 1 && k <= n)
                    score[static_cast<size_t>(s + kMaxLag)] += points[static_cast<size_t>(k)] * photos[static_cast<size_t>(m)];
    } else {
        for (long k : p)
            for (long s = -kMaxLag; s <= kMaxLag; ++s)
                if (const long m = k + s; m >= 1 && m <= n)
                    score[static_cast<size_t>(s + kMaxLag)] += points[static_cast<size_t>(k)] * photos[static_cast<size_t>(m)];
    }
    double best = 0;
    int lag = 0;
    for (long s = -kMaxLag; s <= kMaxLag; ++s) {
        // Strictly greater, starting from 0: the first lag reaching the maximum wins, and with no
        // positive score the lag stays 0.
        if (score[static_cast<size_t>(s + kMaxLag)] > best) {
            best = score[static_cast<size_t>(s + kMaxLag)];
            lag = static_cast<int>(s);
        }
    }
    return {lag, best};
}

// Smallest and largest of the times that read (0 means unread).
bool Span(const std::vector<double>& times, double& low, double& high) {
    bool any = false;
    for (double t : times) {
        if (t == 0) continue;
        low = any ? std::min(low, t) : t;
        high = any ? std::max(high, t) : t;
        any = true;
    }
    return any;
}

}  // namespace

TTimeCorrelation CorrelateTimes(const std::vector<double>& pointTimes, const std::vector<double>& photoTimes,
                                bool search) {
    TTimeCorrelation r;
    r.Match.assign(photoTimes.size(), 0);
    double pMin = 0, pMax = 0, fMin = 0, fMax = 0;
    if (!Span(pointTimes, pMin, pMax) || !Span(photoTimes, fMin, fMax)) return r;
    // All points before the first photo: nothing can match, so Match stays all 0 and no search
    // runs.
    if (pMax < fMin) {
        r.SlotsMatch = false;
        return r;
    }
    if (search) {
        const double a = std::max(pMin, fMin), b = std::min(pMax, fMax);
        // The window is the overlap a..b plus 300 s each side, one bin per second: an hour of
        // overlap gives n = 3600 + 600 = 4200. A gap of more than about 600 s between the two
        // spans makes n < 1 and skips the search.
        const long n = std::lround((b - a) / kSecond + 600);
        if (n >= 1 && (b - a) <= kMaxCorrelationDays) {
            const double origin = a - 300 * kSecond, end = b + 300 * kSecond;
            std::tie(r.Lag, r.Score) =
                SearchLag(Histogram(pointTimes, origin, end, n), Histogram(photoTimes, origin, end, n), n);
        }
    }
    const double lag = r.Lag * kSecond;
    for (size_t k = 0; k < photoTimes.size(); ++k) {
        double best = std::numeric_limits<double>::infinity();
        size_t row = 0;
        for (size_t l = 0; l < pointTimes.size(); ++l) {
            // Points are sought at photo time minus lag, matching the lag's sign; the first
            // nearest point wins, and it must lie under 60 s away.
            const double d = std::fabs(pointTimes[l] - photoTimes[k] + lag);
            if (d < best) {
                best = d;
                row = l + 1;
            }
        }
        if (row > 0 && best < 60 * kSecond) r.Match[k] = static_cast<int>(row);
    }
    return r;
}

std::vector<double> ShiftPhotoTimes(std::vector<double> times, double shiftMinutes) {
    // Minutes over 1440 are days: a 90-minute shift moves each time 0.0625 days earlier.
    for (double& t : times) t -= shiftMinutes / 1440;
    return times;
}

std::vector<TPhotoFix> CorrelationFixes(const std::vector<std::string>& names, const std::vector<int>& match,
                                        const std::vector<TTrackPoint>& track) {
    std::vector<TPhotoFix> fixes;
    // The shorter of names and match sets the count; rows outside 1..size or with unreadable
    // latitude or longitude give no fix, and Altitude stays empty so the stored altitude is kept.
    for (size_t k = 0; k < names.size() && k < match.size(); ++k) {
        const int row = match[k];
        if (row < 1 || static_cast<size_t>(row) > track.size()) continue;
        const TTrackPoint& p = track[static_cast<size_t>(row) - 1];
        if (!std::isfinite(p.Lat) || !std::isfinite(p.Long)) continue;
        fixes.push_back({names[k], p.Lat, p.Long, std::nullopt});
    }
    return fixes;
}

}  // namespace velmora
