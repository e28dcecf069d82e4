#pragma once
// Landmarks: named points drawn on the map with the look of a symbol
// definition, and the map view's table of them. No Qt.
//
// Indexes into the table are 1-based; 0 means "none". A landmark's class is
// its SymbolNr. Nearest-landmark searches measure (dLat^2 + dLong^2) in
// degrees and give the first landmark in table order among equally near
// ones; the search over all classes answers through a grid of cells that
// is rebuilt after each change and gives exactly the scan's answer.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TSymbolRepository.h"

namespace velmora {

struct TLandMark {
    static constexpr size_t kNameCapacity = 15;  // bytes, as stored

    double Latitude = 0, Longitude = 0;  // degrees
    double Altitude = 0;                 // metres
    uint8_t SymbolNr = 1;                // symbol definition, and the class
    int32_t UserValue = 0;
    uint8_t Element = seCross;
    int32_t Size = 8;
    int32_t ColorFg = 0;
    int32_t ColorBg = 255;
    bool Transp = false;
    int32_t Dir = 90;
    int32_t Leng = 40;
    std::string Name;      // UTF-8, cut to kNameCapacity bytes by MakeLandmark
    double TimeStamp = 0;  // day count

    bool operator==(const TLandMark&) const = default;
};

// Copies the look (shape, size, colours, fill, direction, length) of a
// symbol definition.
void SetLandmarkLook(TLandMark& landmark, const TLMSymbol& symbol);

// A landmark of symbol `symbolNr` with that symbol's look; the name is cut
// to TLandMark::kNameCapacity bytes without splitting a character.
TLandMark MakeLandmark(double lat, double lon, double altitude, uint8_t symbolNr, std::string_view name,
                       double timeStamp, const TSymbolRepository& symbols);

// A symbol number from a data cell: rounded and clamped to 1..255 (one
// byte; NaN gives 1).
uint8_t ClampSymbolNr(double value);

// Landmark actions offered to the veto event.
enum TLandmarkAction : int { laAdd = 0, laRemove = 1 };

class TLandmarkTable {
public:
    static constexpr int kCapacityStep = 1000;
    static constexpr int kDefaultLimit = 20000;
    static constexpr int kAllClasses = -1;

    TLandmarkTable();

    int Count() const { return static_cast<int>(items_.size()); }
    // The reserved places: 1000 at first, then the next multiple of 1000
    // above the count.
    int Capacity() const { return capacity_; }
    const std::vector<TLandMark>& Items() const { return items_; }

    // Offered every addition and removal before it happens; clearing
    // `allowed` vetoes it.
    std::function<void(bool& allowed, int action, const TLandMark& landmark)> OnLandMarkAction;

    // False when vetoed.
    bool Add(const TLandMark& landmark);
    // Appends without the event (loading a whole set).
    void Append(const TLandMark& landmark);
    // Index (1..Count) of the landmark of class `cls` nearest to the
    // position, 0 when there is none. A class outside 0..255 means all.
    int FindNearest(int cls, double lat, double lon) const;
    // The same by a plain scan of the table.
    int FindNearestByScan(int cls, double lat, double lon) const;
    // Removes the nearest landmark of the class unless vetoed; the last
    // landmark takes its place. False when nothing was removed.
    bool RemoveNearest(int cls, double lat, double lon);
    // Removes every landmark of the class that is not vetoed, filling gaps
    // from the end. Returns how many were removed.
    int RemoveOfClass(int cls);
    void Clear();
    // A copy of landmark `index` (1..Count); the default landmark otherwise.
    TLandMark Get(int index) const;
    const TLandMark& At(int index) const { return items_.at(static_cast<size_t>(index - 1)); }
    // False for an index outside 1..Count.
    bool Set(int index, const TLandMark& landmark);

    // 0 = none; values outside 0..Count become 0. True when it changed.
    int Highlighted() const { return highlighted_; }
    bool SetHighlighted(int index);

    bool ClassVisible(int cls) const { return cls >= 0 && cls < 256 && visible_[static_cast<size_t>(cls)]; }
    void SetClassVisible(int cls, bool visible);
    // Taken only above 1000 and when different; true when taken.
    int Limit() const { return limit_; }
    bool SetLimit(int limit);

    // Sets bit i - 1 of `bits` (sized to the count) for every landmark i that
    // may lie within the box: those of the grid cells the box touches, and
    // those beyond the grid's range. A superset; callers test positions.
    void MarkCandidates(double lowLat, double highLat, double lowLong, double highLong,
                        std::vector<uint64_t>& bits) const;

    // The classes that occur in the table, in increasing order.
    std::vector<int> ClassesPresent() const;

private:
    struct TGrid;
    void Changed();
    void Grow();
    const TGrid& Grid() const;

    std::vector<TLandMark> items_;
    int capacity_ = kCapacityStep;
    int highlighted_ = 0;
    std::array<bool, 256> visible_{};
    int limit_ = kDefaultLimit;
    mutable std::shared_ptr<const TGrid> grid_;  // built on the first search after a change
};

}  // namespace velmora
