#pragma once
// What the main window's two photo strips show, without Qt: the picture and
// mark of each slide, the caption beside a slide of the map strip, the
// slide a photo scrolls to, the caption of the photo panel and the lines of
// the photo hint. Slide n shows item n of the thumbnail index.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Imaging.h"
#include "KVL_Tr.h"
#include "ThumbnailIndex.h"

namespace velmora {

class TGeoDB;
struct TGeoDBEntry;
struct TBlobHeader;

enum class TPhotoStrip { Catalogue, Map };

// The answers of an image request: what the strip draws for a slide.
enum TImageRequestProcessing : int {
    irpEmptyBox = 0,   // white box with the slide number
    irpPicture = 1,    // the picture handed back
    irpNoPicture = 2,  // the slide without a picture
    irpNothing = 3,    // the background only
};

// The marker the application draws on a slide: a filled 7 x 7 square.
inline constexpr int kSlideMarkSymbol = 9;
inline constexpr int kNoMark = -1;

// Marking modes of the catalogue strip (setting MarkThumbnails).
enum TMarkMode : int {
    mmNone = 0,
    mmPositionMissing = 1,
    mmTitleMissing = 2,
    mmKeywordsMissing = 3,
    mmAlbum = 4,
    mmStateSet = 5,
};
inline constexpr int kMarkModeCount = 6;

// The data of a photo dragged from a strip: its entry number in decimal.
inline constexpr const char* kPhotoEntryMimeType = "application/x-velmora-photo-entry";

// The picture of an empty catalogue, in the home directory.
inline constexpr std::string_view kDummyThumbnailFile = "thumbnail_vlm_dummy_photo.jpg";

// Whether the strip marks `photo`. The header is read only by the title and
// keyword modes; without it they mark nothing. The map strip marks photos
// without position whatever the mode; an unknown mode marks nothing.
bool SlideMarked(TPhotoStrip strip, int markMode, const TGeoDBEntry& photo, const TBlobHeader* header);

struct TSlideImage {
    int HowToProcess = irpNothing;
    int MarkIt = kNoMark;
    TBitmap Picture;  // filled when HowToProcess is irpPicture
};

// The image request of slide n. Beyond the index (the one slide of an empty
// catalogue): the dummy picture from `dummyFile` (nothing drawn when it is
// missing or damaged). Otherwise the thumbnail entry of the item decoded
// (a slide without picture when it is missing or can't be decoded) and the
// mark of its photo (none when the photo is gone). Reads the database only.
TSlideImage RequestSlideImage(TGeoDB& db, const std::vector<TThumbRecord>& thumbs, int slide, TPhotoStrip strip,
                              int markMode, const std::string& dummyFile);

// The photo entry of slide n (1-based): the entry whose ItemId the item
// names; 0 when there is no such item or entry.
int PhotoOfSlide(TGeoDB& db, const std::vector<TThumbRecord>& thumbs, int slide);

// The 0-based index of the first item that leads to photo `entry`; -1 when
// none does.
int ThumbIndexOfPhoto(TGeoDB& db, const std::vector<TThumbRecord>& thumbs, int entry);

// The slide a strip with `columns` columns scrolls to so that the row of
// item k (0-based) is the top row.
int TopSlideOfIndex(int k, int columns);

// Max of a main-window strip: the number of items, 1 for none.
int StripMax(const std::vector<TThumbRecord>& thumbs);

// The caption beside a map strip slide: lines of at most 13 characters,
// broken before a run of ASCII letters and digits that would be cut, a
// longer run cut at 13; blanks trimmed; at most 7 lines. Characters are
// whole UTF-8 sequences.
inline constexpr int kCaptionLineChars = 13;
inline constexpr int kCaptionMaxLines = 7;
std::vector<std::string> WrapSlideCaption(std::string_view caption);

// The photo panel's caption: the photo's caption, or "[" + name (cut to 60
// characters) + "]" when the caption is empty.
std::string PhotoPanelCaption(std::string_view caption, std::string_view name);

// The seven lines of the photo hint: the label's key ("BF_...") and the
// value. `translate` turns the English texts "date unknown" and "not
// available" into the language shown.
struct THintLine {
    std::string LabelKey;
    std::string Value;
    bool operator==(const THintLine&) const = default;
};
inline constexpr std::string_view kDateUnknownText = Tr("date unknown");
inline constexpr std::string_view kNotAvailableText = Tr("not available");
std::vector<THintLine> PhotoHintLines(const TGeoDBEntry& photo, const TBlobHeader& header,
                                      const TThumbRecord& item,
                                      const std::function<std::string(std::string_view)>& translate);

// Width of the panel that holds the catalogue strip and its scroll bar for
// `columns` columns of a strip with that geometry.
constexpr int StripPanelWidth(int columns, int slideSize, int slideMargin, int slideDistance) {
    return (slideSize + 2 * slideMargin + slideDistance) * columns + 48;
}

}  // namespace velmora
