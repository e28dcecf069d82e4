/*
 * Answers what the main window's photo strips show for each slide, with no Qt types involved.
 * Slide n stands for thumbs[n-1], whose ItemId leads to two entries: its thumbnail entry, found by
 * exact name, and, through FindItemId, the photo entry that decides the mark. RequestSlideImage
 * decodes the thumbnail and asks SlideMarked for the mark. ThumbIndexOfPhoto and TopSlideOfIndex
 * go the other way, from a photo to the slide a strip scrolls to. The text helpers first split
 * strings into whole UTF-8 sequences, so wrapping and the 60-character cut never split a
 * character.
 */
#include "PhotoStrips.h"

#include <cstdio>
#include <exception>

#include "BlobHeaderFields.h"
#include "DocumentNames.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"
#include "PhotoPositions.h"

namespace velmora {

namespace {

// Compared exactly against DateTime; a photo holding this value shows the translated "date
// unknown" text.
constexpr double kDateUnknown = -9999.0;
// Bit 1 (value 2) of StateFlags; mmAlbum marks the photos that have it.
constexpr uint32_t kAlbumFlag = 1u << 1;
// Counted in characters as Characters splits them, not in bytes.
constexpr size_t kPanelNameChars = 60;

bool AsciiAlnum(std::string_view ch) {
    if (ch.size() != 1) return false;
    const char c = ch[0];
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The text as characters: whole UTF-8 sequences, any other byte alone.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> chars;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Lead bytes 0xF0..0xF7 take 4 bytes, those from 0xE0 up take 3, and 0xC2..0xDF take 2;
        // ASCII and stray bytes take 1. For example, C3 A9 becomes one two-byte character.
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        // A sequence cut off by the end of the text, or one whose following bytes are not 10xxxxxx
        // continuations, falls back to its lead byte alone, so any byte string splits without
        // losing bytes.
        if (i + length > text.size()) length = 1;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
        chars.push_back(text.substr(i, length));
        i += length;
    }
    return chars;
}

std::string Join(const std::vector<std::string_view>& chars, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) s += chars[i];
    return s;
}

std::string TrimBlanks(std::string s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces are trimmed; tabs and other blanks stay.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Fixed5(double v) {
    char text[64];
    // Five decimals, e.g. 48.1 gives "48.10000".
    std::snprintf(text, sizeof text, "%.5f", v);
    return text;
}

}  // namespace

bool SlideMarked(TPhotoStrip strip, int markMode, const TGeoDBEntry& photo, const TBlobHeader* header) {
    // The map strip is checked before the mode, so its mark ignores markMode.
    if (strip == TPhotoStrip::Map) return HasNoPosition(photo);
    switch (markMode) {
    case mmPositionMissing: return HasNoPosition(photo);
    case mmTitleMissing: return header != nullptr && Caption(*header).empty();
    case mmKeywordsMissing: return header != nullptr && Keywords(*header).empty();
    case mmAlbum: return (photo.StateFlags & kAlbumFlag) != 0;
    case mmStateSet: return photo.StateFlags != 0;
    default: return false;
    }
}

int PhotoOfSlide(TGeoDB& db, const std::vector<TThumbRecord>& thumbs, int slide) {
    // Slide numbers are 1-based; 0 means no photo.
    if (!db.IsOpen() || slide < 1 || slide > static_cast<int>(thumbs.size())) return 0;
    const int entry = db.FindItemId(thumbs[static_cast<size_t>(slide - 1)].ItemId);
    // FindItemId's result is also kept inside 1..NumEntries.
    return entry > 0 && entry <= db.NumEntries() ? entry : 0;
}

TSlideImage RequestSlideImage(TGeoDB& db, const std::vector<TThumbRecord>& thumbs, int slide, TPhotoStrip strip,
                              int markMode, const std::string& dummyFile) {
    TSlideImage result;
    // The default is irpNothing, so slide 0 or below draws only the background.
    if (slide < 1) return result;
    if (slide > static_cast<int>(thumbs.size()) || !db.IsOpen()) {
        // The one slide of an empty catalogue lands here; a failed decode leaves irpNothing.
        try {
            result.Picture = DecodeImage(dummyFile);
            result.HowToProcess = irpPicture;
        } catch (const std::exception&) {
            // No dummy picture: the slide's place stays empty.
        }
        return result;
    }
    // Set before the thumbnail attempt, so a missing or undecodable thumbnail still draws the
    // slide's box.
    result.HowToProcess = irpNoPicture;
    const TThumbRecord& item = thumbs[static_cast<size_t>(slide - 1)];
    const int thumb = db.FindEntry(ExactNamePattern(ThumbnailName(item.ItemId)));
    TMemoryStream bytes;
    TBlobHeader thumbHeader;
    if (thumb > 0 && db.RetrieveBLOB(thumb, bytes, thumbHeader)) {
        try {
            result.Picture = DecodeImage(bytes.Data.data(), bytes.Data.size(), ThumbnailName(item.ItemId));
            result.HowToProcess = irpPicture;
        } catch (const std::exception&) {
            result.Picture = {};
        }
    }
    const int photo = PhotoOfSlide(db, thumbs, slide);
    if (photo <= 0) return result;
    const TGeoDBEntry entry = db.GetEntry(photo);
    TBlobHeader header;
    // The BLOB header is read only when a catalogue mode needs it. A failed read passes nullptr,
    // so the title and keyword modes then mark nothing.
    const bool needsHeader =
        strip == TPhotoStrip::Catalogue && (markMode == mmTitleMissing || markMode == mmKeywordsMissing);
    const bool haveHeader = needsHeader && db.ReadBlobHeader(photo, header);
    if (SlideMarked(strip, markMode, entry, haveHeader ? &header : nullptr)) result.MarkIt = kSlideMarkSymbol;
    return result;
}

int ThumbIndexOfPhoto(TGeoDB& db, const std::vector<TThumbRecord>& thumbs, int entry) {
    if (!db.IsOpen() || entry < 1) return -1;
    for (size_t k = 0; k < thumbs.size(); ++k)
        if (db.FindItemId(thumbs[k].ItemId) == entry) return static_cast<int>(k);
    return -1;
}

int TopSlideOfIndex(int k, int columns) {
    if (columns < 1) columns = 1;
    // Rounds k down to the start of its row. With 3 columns, k=5 gives 3*1+1, which is slide 4,
    // the first slide of row 2. Columns below 1 count as 1.
    return columns * (k / columns) + 1;
}

int StripMax(const std::vector<TThumbRecord>& thumbs) {
    return thumbs.empty() ? 1 : static_cast<int>(thumbs.size());
}

std::vector<std::string> WrapSlideCaption(std::string_view caption) {
    std::vector<std::string> lines;
    std::vector<std::string_view> text = Characters(caption);
    while (!text.empty() && static_cast<int>(lines.size()) < kCaptionMaxLines) {
        // Positions are 1-based as the rule counts them.
        size_t len = text.size() <= kCaptionLineChars - 1 ? text.size() : kCaptionLineChars;
        while (AsciiAlnum(text[len - 1]) && len > 1) --len;
        // A line that is a single run of letters and digits is cut at 13 characters instead; a
        // 17-digit number gives 13 characters, then 4.
        if (AsciiAlnum(text[len - 1])) len = std::min<size_t>(kCaptionLineChars, text.size());
        // Trimming drops the blank that ended a line and any blanks that start the next one.
        lines.push_back(TrimBlanks(Join(text, 0, len)));
        // Text beyond kCaptionMaxLines lines is dropped.
        text.erase(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(len));
    }
    return lines;
}

std::string PhotoPanelCaption(std::string_view caption, std::string_view name) {
    if (!caption.empty()) return std::string(caption);
    const std::vector<std::string_view> chars = Characters(name);
    return "[" + Join(chars, 0, std::min(chars.size(), kPanelNameChars)) + "]";
}

std::vector<THintLine> PhotoHintLines(const TGeoDBEntry& photo, const TBlobHeader& header,
                                      const TThumbRecord& item,
                                      const std::function<std::string(std::string_view)>& translate) {
    std::string date;
    if (photo.DateTime == kDateUnknown) {
        date = translate(kDateUnknownText);
    } else {
        // Only a 19-character text gets the second blank at index 10; other lengths are shown as
        // FormatOleDate gives them.
        date = FormatOleDate(photo.DateTime);
        // Two blanks between date and time, as the database view shows it.
        if (date.size() == 19) date.insert(10, " ");
    }
    // A photo with a position shows LowLat and LowLong as "[lat/long]", each with five decimals.
    const std::string position = HasNoPosition(photo) ? translate(kNotAvailableText)
                                                      : "[" + Fixed5(photo.LowLat) + "/" + Fixed5(photo.LowLong) + "]";
    char state[16];
    // Eight upper-case hex digits, e.g. flags 0x12 give "00000012".
    std::snprintf(state, sizeof state, "%08X", static_cast<unsigned>(photo.StateFlags));
    return {
        {"BF_DB Entry:", ItemIdText(photo.ItemId)},
        {"BF_Title:", Caption(header)},
        {"BF_Keywords:", Keywords(header)},
        {"BF_Date:", date},
        {"BF_Filename:", item.Name},
        {"BF_Position:", position},
        {"BF_State:", state},
    };
}

}  // namespace velmora
