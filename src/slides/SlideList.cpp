/*
 * Builds the slide editor's lists from the photo catalogue and edits the slide list in place.
 * CatalogueItems walks the catalogue records once under one read session, resolves each item id to
 * its database entry and header, and passes each candidate to a predicate: AvailablePhotos keeps
 * all, PickableSlides keeps photos that match the filter. The list edits insert, move and delete
 * by 0-based index, then drop empty rows, so an edited list never ends up holding empty rows.
 */
#include "SlideList.h"

#include <algorithm>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "TGrep.h"

namespace velmora {
namespace {

template <class Keep>
std::vector<TAvailablePhoto> CatalogueItems(TGeoDB& db, const std::vector<TThumbRecord>& catalogue, Keep keep) {
    std::vector<TAvailablePhoto> out;
    // A closed database gives an empty list, whatever the catalogue holds.
    if (!db.IsOpen()) return out;
    TGeoDB::TReadSession session(db);
    for (const TThumbRecord& r : catalogue) {
        const int n = db.FindItemId(r.ItemId);
        // An item id no longer found in the database yields no entry number above 0, which skips
        // the record of a deleted photo.
        if (n <= 0) continue;
        const TGeoDBEntry e = db.GetEntry(n);
        TBlobHeader header;
        // A header that cannot be read counts as empty, so its caption is empty and the title
        // falls back to the bracketed name.
        if (!db.ReadBlobHeader(n, header)) header = TBlobHeader{};
        TAvailablePhoto p{n, e.ItemId, e.Name, Caption(header), {}};
        p.Title = BracketedTitle(p.Caption, p.Name);
        if (keep(e, header, p)) out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

std::vector<TAvailablePhoto> AvailablePhotos(TGeoDB& db, const std::vector<TThumbRecord>& catalogue) {
    return CatalogueItems(db, catalogue, [](const TGeoDBEntry&, const TBlobHeader&, const TAvailablePhoto&) { return true; });
}

std::vector<TAvailablePhoto> AvailablePhotos(TGeoDB& db) {
    // Loads the catalogue from the database itself first.
    return AvailablePhotos(db, LoadThumbnailIndex(db));
}

TSlideRow SlideRowOf(const TAvailablePhoto& photo) {
    TSlideRow row;
    row.Entry = photo.Entry;
    row.ItemId = photo.ItemId;
    row.Title = photo.Title;
    return row;
}

void RemoveEmptySlides(std::vector<TSlideRow>& list) {
    std::erase_if(list, [](const TSlideRow& r) { return r.Empty(); });
}

void InsertSlides(std::vector<TSlideRow>& list, size_t at, const std::vector<TSlideRow>& rows) {
    // A position past the end is clamped to the list's size, which appends.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(at, list.size())), rows.begin(), rows.end());
    RemoveEmptySlides(list);
}

void MoveSlide(std::vector<TSlideRow>& list, size_t from, size_t to) {
    MoveSlides(list, {from}, to);
}

// For A B C D E with rows {3, 1} and to 0: the rows become 1, 3, B and D are copied, the list
// becomes A C E, and the block lands at 0, giving B D A C E. Repeats and indexes past the end are
// dropped first.
void MoveSlides(std::vector<TSlideRow>& list, const std::vector<size_t>& rows, size_t to) {
    std::vector<size_t> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::erase_if(sorted, [&](size_t r) { return r >= list.size(); });
    std::vector<TSlideRow> moved;
    for (size_t r : sorted) moved.push_back(list[r]);
    DeleteSlides(list, sorted);
    // `to` is clamped to the list after deletion, so a large target appends the block.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(to, list.size())), moved.begin(), moved.end());
    RemoveEmptySlides(list);
}

void DeleteSlides(std::vector<TSlideRow>& list, const std::vector<size_t>& rows) {
    std::vector<size_t> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Erasing from the highest index down keeps the lower indexes still to erase pointing at the
    // same rows.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        if (*it < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
}

bool SlideListUsable(const std::vector<TSlideRow>& list) {
    // Only the first row is checked; later rows may still be missing photos.
    return !list.empty() && list.front().Entry > 0;
}

std::vector<TAvailablePhoto> PickableSlides(TGeoDB& db, const std::vector<TThumbRecord>& catalogue,
                                            std::string_view pattern, const TStateFlagNames& flagNames) {
    // Compile runs before any database access, so a bad pattern raises without reading the
    // catalogue.
    TGrep grep("SlideFilter");
    grep.SetIgnoreCase(true);
    grep.Compile(pattern);
    return CatalogueItems(db, catalogue, [&](const TGeoDBEntry& e, const TBlobHeader& h, const TAvailablePhoto& p) {
        // Anything that is not a photo BLOB is rejected before the pattern is tried against its
        // texts.
        if (e.ItemType != itBLOB || e.Tag != btPhoto) return false;
        // Name, caption, flag text and keywords are tried in turn; any match keeps the photo.
        return grep.Matches(p.Name) || grep.Matches(p.Caption) || grep.Matches(FlagText(e.StateFlags, flagNames)) ||
               grep.Matches(Keywords(h));
    });
}

std::string PickedSlideStatus(const TAvailablePhoto& photo) {
    // ItemIdText gives the zero-padded number shown between the leading blanks.
    return "  " + ItemIdText(photo.ItemId) + "  [" + photo.Name + "]  " + photo.Caption;
}

}  // namespace velmora
