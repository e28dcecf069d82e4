/*
 * Keeps the map view's table of landmarks in a vector addressed by 1-based indexes, and answers
 * nearest-landmark and box queries over it. Every change to the vector goes through Changed, which
 * drops the cached grid and any highlight that now points past the end. The next query through
 * Grid then builds a fresh TGrid from the current items. FindNearest chooses between a plain scan
 * and the grid's ring search; both rank by squared degree distance and break ties by the lower
 * index, so they return the same landmark. Additions and removals, except Append and Clear, are
 * first offered to OnLandMarkAction, which may veto them.
 */
#include "Landmarks.h"

#include <algorithm>
#include <cmath>

#include "GeoDBTypes.h"

namespace velmora {

namespace {

// The scan starts from this distance, so a landmark at or beyond it is
// never found.
constexpr double kNoDistance = 1e10;
// Positions beyond this many degrees do not go into grid cells (they would
// stretch the grid over nothing); the grid search scans them separately.
constexpr double kGridRange = 1000;

// A SymbolNr only holds 0..255, so a value outside that range can never name one class and is
// taken to mean every landmark.
bool AllClasses(int cls) { return cls < 0 || cls > 255; }

// Squared distance in degrees, with no allowance for longitude narrowing towards the poles; only
// the order of distances matters, so the square root is skipped.
double Distance(const TLandMark& m, double lat, double lon) {
    const double dLat = m.Latitude - lat, dLon = m.Longitude - lon;
    return dLat * dLat + dLon * dLon;
}

// The better of two candidates: smaller distance, then earlier in the table.
struct TBest {
    double d = kNoDistance;
    int index = 0;  // 1-based
    // The tie test needs index != 0, so a first candidate is taken only when it is strictly below
    // kNoDistance, as in the scan. Among equal distances the lower index wins, whatever order the
    // cells are visited in: index 7 replaces 12 at the same distance, but 12 never replaces 7.
    void Offer(double distance, int i) {
        if (distance < d || (distance == d && index != 0 && i < index)) {
            d = distance;
            index = i;
        }
    }
};

}  // namespace

// Landmarks bucketed by position: cells hold table indexes in increasing
// order (counting sort), so ties resolve as the scan does.
struct TLandmarkTable::TGrid {
    // lat0 and lon0 are the lowest latitude and longitude of the gridded landmarks, and cellLat
    // and cellLon are cell sizes in degrees; the defaults stand when nothing is gridded.
    double lat0 = 0, lon0 = 0, cellLat = 1, cellLon = 1;
    int rows = 1, cols = 1;
    // Cell c = row * cols + col owns indexes[start[c] .. start[c + 1]), so a run of cells in one
    // row is one contiguous slice.
    std::vector<int> start;     // rows*cols + 1 offsets into `indexes`
    std::vector<int> indexes;   // 1-based table indexes
    std::vector<int> outliers;  // finite positions beyond kGridRange

    // Clamped before the conversion, so that far-away or NaN positions
    // give an edge cell.
    static int Cell(double offset, double size, int count) {
        // Example: offset 7.3 with size 2.5 over 3 cells gives floor 2.92 = 2, the last cell.
        // Offset -0.1 gives -1 and clamps to 0, and a NaN fails both tests and also gives 0.
        const double v = std::floor(offset / size);
        return v >= count - 1 ? count - 1 : (v >= 0 ? static_cast<int>(v) : 0);
    }
    int Row(double lat) const { return Cell(lat - lat0, cellLat, rows); }
    int Col(double lon) const { return Cell(lon - lon0, cellLon, cols); }

    // Two passes: the first sorts items into skipped (non-finite), outliers and gridded while
    // growing the bounding box; the second sizes the cells and places each gridded index by a
    // counting sort.
    explicit TGrid(const std::vector<TLandMark>& items) {
        double latLo = 1e300, latHi = -1e300, lonLo = 1e300, lonHi = -1e300;
        std::vector<int> gridded;
        for (size_t i = 0; i < items.size(); ++i) {
            const TLandMark& m = items[i];
            if (!std::isfinite(m.Latitude) || !std::isfinite(m.Longitude)) continue;  // never nearest
            if (std::abs(m.Latitude) > kGridRange || std::abs(m.Longitude) > kGridRange) {
                outliers.push_back(static_cast<int>(i) + 1);
                continue;
            }
            gridded.push_back(static_cast<int>(i));
            latLo = std::min(latLo, m.Latitude), latHi = std::max(latHi, m.Latitude);
            lonLo = std::min(lonLo, m.Longitude), lonHi = std::max(lonHi, m.Longitude);
        }
        // With nothing gridded there is one empty cell, so start still has rows*cols + 1 entries;
        // both searches return before reading any cell.
        if (gridded.empty()) {
            start.assign(2, 0);
            return;
        }
        // About two landmarks per cell, cells roughly square in degrees.
        const double spanLat = std::max(latHi - latLo, 1e-9), spanLon = std::max(lonHi - lonLo, 1e-9);
        // Example: 100 gridded landmarks spanning 10° of latitude and 40° of longitude give 50
        // cells and a side of sqrt(400 / 50) ≈ 2.83°, so 3 rows and 14 columns. The 1e-9 floor
        // keeps side above zero when all landmarks share a latitude or a longitude.
        const double cells = std::clamp(gridded.size() / 2.0, 1.0, 4e6);
        const double side = std::sqrt(spanLat * spanLon / cells);
        rows = std::clamp(static_cast<int>(spanLat / side), 1, 4096);
        cols = std::clamp(static_cast<int>(spanLon / side), 1, 4096);
        lat0 = latLo, lon0 = lonLo;
        // Truncation and the 4096 cap can leave fewer cells than planned, so cell sizes are
        // recomputed from the spans; the rows and columns then cover the box exactly.
        cellLat = spanLat / rows, cellLon = spanLon / cols;
        start.assign(static_cast<size_t>(rows) * cols + 1, 0);
        std::vector<int> cellOf(gridded.size());
        for (size_t k = 0; k < gridded.size(); ++k) {
            const TLandMark& m = items[static_cast<size_t>(gridded[k])];
            cellOf[k] = Row(m.Latitude) * cols + Col(m.Longitude);
            // start[c + 1] first counts cell c's landmarks; the running sum below turns each entry
            // into the offset where its cell begins.
            ++start[static_cast<size_t>(cellOf[k]) + 1];
        }
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        indexes.resize(gridded.size());
        // fill holds each cell's next free slot, and gridded is in table order, so each cell's
        // slice ends up in increasing index order.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t k = 0; k < gridded.size(); ++k)
            indexes[static_cast<size_t>(fill[static_cast<size_t>(cellOf[k])]++)] = gridded[k] + 1;
    }

    // Rings of cells around the position's cell, until no cell outside
    // the searched block can hold a nearer landmark.
    int Nearest(const std::vector<TLandMark>& items, double lat, double lon) const {
        TBest best;
        auto offer = [&](int index) { best.Offer(Distance(items[static_cast<size_t>(index - 1)], lat, lon), index); };
        // Outliers lie in no cell, so every search offers all of them before the rings.
        for (int index : outliers) offer(index);
        if (indexes.empty()) return best.index;
        const int r0 = Row(lat), c0 = Col(lon);
        // Ring n is the square of cells up to n away from the position's cell, clipped to the
        // grid; only its border cells are new.
        for (int ring = 0;; ++ring) {
            const int top = r0 - ring, bottom = r0 + ring, left = c0 - ring, right = c0 + ring;
            for (int r = std::max(top, 0); r <= std::min(bottom, rows - 1); ++r) {
                const bool edgeRow = r == top || r == bottom;
                for (int c = std::max(left, 0); c <= std::min(right, cols - 1); ++c) {
                    // On a row between top and bottom, every column other than left or right lies
                    // inside the previous block, so the loop jumps to the right border; when that
                    // column is past the grid, the row ends.
                    if (!edgeRow && c != left && c != right) {
                        c = right - 1;  // the inner block was searched before
                        continue;
                    }
                    const size_t cell = static_cast<size_t>(r) * cols + c;
                    for (int k = start[cell]; k < start[cell + 1]; ++k) offer(indexes[static_cast<size_t>(k)]);
                }
            }
            // Once the block covers the whole grid, every gridded landmark has been offered.
            const bool allDone = top <= 0 && left <= 0 && bottom >= rows - 1 && right >= cols - 1;
            if (allDone) return best.index;
            // With no candidate yet there is nothing to compare the bound with, so the rings keep
            // growing.
            if (best.index == 0) continue;
            // The nearest a landmark outside the block can be; half a cell
            // less covers positions that rounding put into a neighbour cell.
            double bound = 1e300;
            if (top > 0) bound = std::min(bound, lat - (lat0 + top * cellLat) - 0.5 * cellLat);
            if (bottom < rows - 1) bound = std::min(bound, lat0 + (bottom + 1) * cellLat - lat - 0.5 * cellLat);
            if (left > 0) bound = std::min(bound, lon - (lon0 + left * cellLon) - 0.5 * cellLon);
            if (right < cols - 1) bound = std::min(bound, lon0 + (right + 1) * cellLon - lon - 0.5 * cellLon);
            // Only sides with cells beyond them give a bound. Stopping needs bound² strictly above
            // the best distance, so a landmark outside the block at exactly that distance, which
            // might have a lower index, is still searched. Example: best.d = 4 and bound 2.5 give
            // 6.25 > 4, so the search stops.
            if (bound > 0 && bound * bound > best.d) return best.index;
        }
    }
};

void TLandmarkTable::MarkCandidates(double lowLat, double highLat, double lowLong, double highLong,
                                    std::vector<uint64_t>& bits) const {
    // One bit per landmark, 64 to a word: 130 landmarks take 3 words, and index i sets bit (i - 1)
    // % 64 of word (i - 1) / 64.
    bits.assign((items_.size() + 63) / 64, 0);
    const auto mark = [&](int index) { bits[size_t(index - 1) / 64] |= uint64_t{1} << (size_t(index - 1) % 64); };
    const TGrid& grid = Grid();
    for (int index : grid.outliers) mark(index);
    // Non-finite landmarks are never marked, and a box with NaN or reversed bounds marks only the
    // outliers. Row and Col clamp, so a box reaching outside the grid still marks the edge cells
    // it clamps to.
    if (grid.indexes.empty() || !(lowLat <= highLat) || !(lowLong <= highLong)) return;
    const int r0 = grid.Row(lowLat), r1 = grid.Row(highLat), c0 = grid.Col(lowLong), c1 = grid.Col(highLong);
    for (int r = r0; r <= r1; ++r) {
        const size_t first = static_cast<size_t>(r) * grid.cols;
        // Cells c0..c1 of one row sit next to each other in start, so one range, from the first
        // cell's start to the last cell's end, covers them all.
        for (int k = grid.start[first + c0]; k < grid.start[first + c1 + 1]; ++k) mark(grid.indexes[size_t(k)]);
    }
}

void SetLandmarkLook(TLandMark& landmark, const TLMSymbol& symbol) {
    landmark.Element = symbol.Element;
    landmark.Size = symbol.Size;
    landmark.ColorFg = symbol.ColorFg;
    landmark.ColorBg = symbol.ColorBg;
    landmark.Transp = symbol.Transp;
    landmark.Dir = symbol.Dir;
    landmark.Leng = symbol.Leng;
}

TLandMark MakeLandmark(double lat, double lon, double altitude, uint8_t symbolNr, std::string_view name,
                       double timeStamp, const TSymbolRepository& symbols) {
    TLandMark m;
    m.Latitude = lat;
    m.Longitude = lon;
    m.Altitude = altitude;
    m.SymbolNr = symbolNr;
    m.Name = std::string(CutUtf8(name, TLandMark::kNameCapacity));
    m.TimeStamp = timeStamp;
    SetLandmarkLook(m, symbols.GetSymbol(symbolNr));
    return m;
}

uint8_t ClampSymbolNr(double value) {
    // The negated tests send NaN to 1. Examples: 0.4 gives 1, 300 gives 255, and 17.5 rounds away
    // from zero to 18.
    if (!(value >= 1)) return 1;
    if (!(value <= 255)) return 255;
    return static_cast<uint8_t>(std::lround(value));
}

TLandmarkTable::TLandmarkTable() {
    visible_.fill(true);
    items_.reserve(kCapacityStep);
}

void TLandmarkTable::Changed() {
    grid_.reset();
    if (highlighted_ > Count()) highlighted_ = 0;
}

void TLandmarkTable::Grow() {
    // The count of places follows the steps of 1000; the vector itself grows
    // geometrically, so that loading a long track does not copy it over and
    // over.
    if (Count() >= capacity_) capacity_ = (Count() / kCapacityStep + 1) * kCapacityStep;
}

void TLandmarkTable::Append(const TLandMark& landmark) {
    Grow();
    items_.push_back(landmark);
    Changed();
}

bool TLandmarkTable::Add(const TLandMark& landmark) {
    bool allowed = true;
    // Without a handler, every addition goes through.
    if (OnLandMarkAction) OnLandMarkAction(allowed, laAdd, landmark);
    if (!allowed) return false;
    Append(landmark);
    return true;
}

const TLandmarkTable::TGrid& TLandmarkTable::Grid() const {
    // Built lazily from the current items and kept until Changed resets it; grid_ is mutable so
    // that const searches can fill it.
    if (!grid_) grid_ = std::make_shared<const TGrid>(items_);
    return *grid_;
}

int TLandmarkTable::FindNearestByScan(int cls, double lat, double lon) const {
    const bool all = AllClasses(cls);
    // Starting at kNoDistance with a strict comparison means a NaN distance, or one at or beyond
    // the start, is never picked. Among equal distances, the first in table order stays.
    double best = kNoDistance;
    int found = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!all && items_[i].SymbolNr != cls) continue;
        const double d = Distance(items_[i], lat, lon);
        if (d < best) {
            best = d;
            found = static_cast<int>(i) + 1;
        }
    }
    return found;
}

int TLandmarkTable::FindNearest(int cls, double lat, double lon) const {
    // The grid holds every class, so it serves only the all-classes search; tables under 64
    // landmarks are scanned directly.
    if (!AllClasses(cls) || items_.size() < 64) return FindNearestByScan(cls, lat, lon);
    // A non-finite position gives every landmark a NaN or infinite distance, so the scan would
    // also find none; returning here keeps such a position away from Row and Col.
    if (!std::isfinite(lat) || !std::isfinite(lon)) return 0;  // no distance is below the start
    return Grid().Nearest(items_, lat, lon);
}

bool TLandmarkTable::RemoveNearest(int cls, double lat, double lon) {
    const int index = FindNearest(cls, lat, lon);
    if (index == 0) return false;
    bool allowed = true;
    if (OnLandMarkAction) OnLandMarkAction(allowed, laRemove, items_[static_cast<size_t>(index - 1)]);
    if (!allowed) return false;
    // The former last landmark now answers to the removed one's index.
    items_[static_cast<size_t>(index - 1)] = items_.back();
    items_.pop_back();
    Changed();
    return true;
}

int TLandmarkTable::RemoveOfClass(int cls) {
    // Every landmark of the class is offered to the event before any is moved, so the handler sees
    // the unchanged table. A class outside 0..255 matches no SymbolNr and removes nothing.
    std::vector<bool> remove(items_.size(), false);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].SymbolNr != cls) continue;
        bool allowed = true;
        if (OnLandMarkAction) OnLandMarkAction(allowed, laRemove, items_[i]);
        remove[i] = allowed;
    }
    // Gaps are filled from the end of the table, as single removals do.
    int removed = 0;
    size_t i = 0;
    // i advances only past a kept landmark, because the one moved in from the end still needs its
    // own flag checked. Example: A(remove) B C(remove) D becomes D B; D fills slot 0 and is kept,
    // then C, now last, moves onto itself and is popped.
    while (i < items_.size()) {
        if (!remove[i]) {
            ++i;
            continue;
        }
        ++removed;
        const size_t last = items_.size() - 1;
        items_[i] = std::move(items_[last]);
        remove[i] = remove[last];
        items_.pop_back();
        remove.pop_back();
    }
    // A call where everything was vetoed keeps the grid.
    if (removed > 0) Changed();
    return removed;
}

void TLandmarkTable::Clear() {
    items_.clear();
    // shrink_to_fit before the reserve lets storage fall back from a large table to the first
    // step.
    items_.shrink_to_fit();
    capacity_ = kCapacityStep;
    items_.reserve(kCapacityStep);
    highlighted_ = 0;
    Changed();
}

TLandMark TLandmarkTable::Get(int index) const {
    return index >= 1 && index <= Count() ? items_[static_cast<size_t>(index - 1)] : TLandMark{};
}

bool TLandmarkTable::Set(int index, const TLandMark& landmark) {
    if (index < 1 || index > Count()) return false;
    items_[static_cast<size_t>(index - 1)] = landmark;
    // The replacement may sit elsewhere, so the grid is dropped.
    Changed();
    return true;
}

bool TLandmarkTable::SetHighlighted(int index) {
    // The result is true only when the stored value changes, so a repeated call reports no change.
    if (index < 0 || index > Count()) index = 0;
    if (index == highlighted_) return false;
    highlighted_ = index;
    return true;
}

void TLandmarkTable::SetClassVisible(int cls, bool visible) {
    if (cls >= 0 && cls < 256) visible_[static_cast<size_t>(cls)] = visible;
}

bool TLandmarkTable::SetLimit(int limit) {
    // Limits of 1000 or less, and the current limit, are refused with false.
    if (limit <= kCapacityStep || limit == limit_) return false;
    limit_ = limit;
    return true;
}

std::vector<int> TLandmarkTable::ClassesPresent() const {
    std::array<bool, 256> seen{};
    // SymbolNr is one byte, so it always indexes the 256 flags; the loop below reads them back in
    // increasing order.
    for (const TLandMark& m : items_) seen[m.SymbolNr] = true;
    std::vector<int> classes;
    for (int c = 0; c < 256; ++c)
        if (seen[static_cast<size_t>(c)]) classes.push_back(c);
    return classes;
}

}  // namespace velmora
