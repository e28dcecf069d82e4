/*
 * Pairs photos with a time-stamped track and derives their positions. SetPhotos loads names and
 * times from the photo database, SetPhotoZones attaches an optional zone to each photo, and
 * SetTrack builds the track and its time index from a position table. Recalculate must then run to
 * convert each photo time to UTC and pair it with a track row using the current shift and
 * tolerance. Position interpolates from that pairing, and Fixes and Assign turn every positioned
 * photo into a fix for the database.
 */
#include "TrackPositioning.h"

#include <algorithm>

#include "KVL_GeoDB.h"

namespace velmora {

void TTrackPositioning::SetPhotos(TGeoDB& db, const std::vector<int>& entries) {
    photos_.clear();
    for (int n : entries) {
        // Entries that are out of range, or any entry while the database is closed, are skipped,
        // so photo indices need not match the entry list.
        if (!db.IsOpen() || n < 1 || n > db.NumEntries()) continue;
        const TGeoDBEntry e = db.GetEntry(n);
        photos_.push_back({e.Name, e.DateTime, 0, std::nullopt, e.DateTime});
    }
}

void TTrackPositioning::SetPhotoZones(const std::vector<std::optional<int>>& zones) {
    // Photos beyond the end of the zone list get no zone.
    for (size_t k = 0; k < photos_.size(); ++k) photos_[k].Zone = k < zones.size() ? zones[k] : std::nullopt;
}

void TTrackPositioning::SetTrack(TPosDataTable table, TBabelfish2000& translator) {
    table_ = std::move(table);
    track_ = TrackFromTable(table_, translator);
    trackTimes_ = TTrackTimeIndex(track_);
    hasHeight_ = FindPosDataColumns(table_, translator).Height >= 0;
    // Row numbers of the old track mean nothing in the new one.
    for (TPositionedPhoto& p : photos_) p.Ref = 0;
}

void TTrackPositioning::SetTolerance(int seconds) {
    // Out-of-range values are clamped rather than rejected.
    tolerance_ = std::clamp(seconds, kMinTolerance, kMaxTolerance);
}

int TTrackPositioning::Recalculate() {
    // The shift used for pairing is kept, so a later shift change affects Position only after the
    // next Recalculate.
    pairedShift_ = shift_;
    int paired = 0;
    for (TPositionedPhoto& p : photos_) {
        p.Utc = clock_.ToUtc(p.Time, p.Zone);
        p.Ref = trackTimes_.Pair(p.Utc, shift_, tolerance_);
        if (p.Ref > 0) ++paired;
    }
    return paired;
}

std::optional<TTrackPoint> TTrackPositioning::Position(size_t index) const {
    if (index >= photos_.size() || photos_[index].Ref <= 0) return std::nullopt;
    TTrackPoint at;
    if (!InterpolateTrack(track_, photos_[index].Ref, photos_[index].Utc, pairedShift_, at))
        return std::nullopt;
    return at;
}

int TTrackPositioning::Assign(TGeoDB& db) const {
    return WritePhotoFixes(db, Fixes());
}

std::vector<TPhotoFix> TTrackPositioning::Fixes() const {
    std::vector<TPhotoFix> fixes;
    for (size_t k = 0; k < photos_.size(); ++k) {
        const std::optional<TTrackPoint> at = Position(k);
        if (!at) continue;
        // An altitude is given only when the table has a height column.
        const std::optional<double> altitude = hasHeight_ ? std::optional<double>(at->Height) : std::nullopt;
        fixes.push_back({photos_[k].Name, at->Lat, at->Long, altitude});
    }
    return fixes;
}

void TTrackPositioning::Clear() {
    photos_.clear();
    table_ = TPosDataTable();
    track_.clear();
    trackTimes_ = TTrackTimeIndex();
    hasHeight_ = false;
}

}  // namespace velmora
