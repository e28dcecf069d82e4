#pragma once
// The editor's lists and the slide picking dialog's filter: the photos of the
// photo catalogue that can become slides, and the list operations that drag
// and drop perform on the slide list.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SlideShowScript.h"
#include "StateFlags.h"
#include "ThumbnailIndex.h"

namespace velmora {

class TGeoDB;

// One photo of the catalogue, as the available-photos list shows it.
struct TAvailablePhoto {
    int Entry = 0;
    int32_t ItemId = 0;
    std::string Name;
    std::string Caption;
    std::string Title;  // the caption, or "[" + name + "]"
};

// The photo catalogue in catalogue order, one item per record whose photo
// is still in the database (records of deleted photos are left out).
std::vector<TAvailablePhoto> AvailablePhotos(TGeoDB& db, const std::vector<TThumbRecord>& catalogue);
std::vector<TAvailablePhoto> AvailablePhotos(TGeoDB& db);

// The row dragged from the available list.
TSlideRow SlideRowOf(const TAvailablePhoto& photo);

// Inserts `rows` before 0-based row `at` of `list`, or appends them when `at`
// lies beyond the last row, keeping their order; then removes empty rows.
void InsertSlides(std::vector<TSlideRow>& list, size_t at, const std::vector<TSlideRow>& rows);
// Moves row `from` to row `to` (0-based), shifting the rows between by one;
// a target beyond the last row moves it to the end. Empty rows are removed.
void MoveSlide(std::vector<TSlideRow>& list, size_t from, size_t to);
// Several rows moved as a block, in their order, so that the first of them
// lands on row `to` of the list as it is afterwards.
void MoveSlides(std::vector<TSlideRow>& list, const std::vector<size_t>& rows, size_t to);
// Removes the rows whose indexes are given (any order, repeats allowed).
void DeleteSlides(std::vector<TSlideRow>& list, const std::vector<size_t>& rows);
void RemoveEmptySlides(std::vector<TSlideRow>& list);
// Whether the show can run and be saved: its first row holds an entry.
bool SlideListUsable(const std::vector<TSlideRow>& list);

// The slide picking dialog's filter: the catalogue items that are photos
// (kind 3) and whose name, caption, state flag text or keywords hold the
// pattern (TGrep, case ignored). Raises EKVLStringlError for a bad pattern.
std::vector<TAvailablePhoto> PickableSlides(TGeoDB& db, const std::vector<TThumbRecord>& catalogue,
                                            std::string_view pattern, const TStateFlagNames& flagNames);

// "  00000012  [name]  caption": the status line of a focused slide.
std::string PickedSlideStatus(const TAvailablePhoto& photo);

}  // namespace velmora
