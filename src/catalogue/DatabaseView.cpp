/*
 * Turns database entries into the sixteen text cells of the database view and decides which
 * entries a listing shows: the selection filter first, then the text search, in entry order.
 * FillRow is the one place where cells are made, for a single entry (FillViewRow) and for a full
 * listing (BuildViewRows) alike. Both read a BLOB entry's header and pass it as a pointer that is
 * null for other entries or when the read fails. The view context supplies translation, flag
 * display mode, flag names and the default author. The remaining functions decide context-menu
 * commands, preview kind, previewable image extensions and where a stored selection lands.
 */
#include "DatabaseView.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "PhotoPositions.h"
#include "TBabelfish2000.h"
#include "StateFlags.h"
#include "TGrep.h"
#include "OleDate.h"

namespace velmora {

namespace {

// A DateTime equal to this value is shown as the translated "date unknown" instead of a formatted
// date, and the comparison is exact.
constexpr double kDateUnknown = -9999.0;

// Zero-padded to at least eight digits, so 42 becomes "00000042"; a longer value is not cut.
std::string Digits8(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%08lld", value);
    return text;
}

// Fixed-point with the given number of decimals: 48.1 with 6 gives "48.100000".
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The columns that hold nothing for an entry, by item type and, for BLOBs,
// by kind.
std::vector<int> NotApplicableColumns(const TGeoDBEntry& entry) {
    // The numbers are TViewRow columns: 4 to 7 the latitude and longitude bounds, 8 altitude, 9 to
    // 12 caption, keywords, comment and author.
    switch (entry.ItemType) {
        case itBorder:
        case itRiver:
        case itRoad:
        case itRoute:
            return {8, 9, 10, 11, 12};
        case itTown:
            return {5, 7, 9, 10, 11, 12};
        case itCity:
        case itLake:
            return {9, 10, 11, 12};
        case itBLOB:
            switch (entry.Tag) {
                case btMapImg:
                case btImportFilter:
                case btThumbnail:
                case btSystem:
                case btSlideShow:
                    return {4, 5, 6, 7, 8};
                case btPhoto:
                case btPhotoOrg:
                    return {5, 7};
                case btMapCal:
                case btPositionData:
                    return {8};
                default:
                    return {};
            }
        default:
            return {};
    }
}

}  // namespace

bool EntryPassesSelection(const TGeoDBEntry& entry, int index) {
    if (index == 0) return true;
    // Indexes 1 to 8 are compared with the Tag directly, so the filter list must stay in Tag
    // order; 9 (Comment) and 17 (Original Photo) fall through to false.
    if (index >= 1 && index <= 8) return entry.ItemType == itBLOB && entry.Tag == index;
    switch (index) {
        case 10: return entry.ItemType == itBorder;
        case 11: return entry.ItemType == itTown;
        case 12: return entry.ItemType == itCity;
        case 13: return entry.ItemType == itLake;
        case 14: return entry.ItemType == itRoad;
        case 15: return entry.ItemType == itRiver;
        case 16: return entry.ItemType == itRoute;
        default: return false;  // "Comment", "Original Photo" and anything else
    }
}

std::string StateFlagsText(uint32_t flags, int displayMode, const std::array<std::string, 32>& names) {
    char hex[16];
    // Always eight uppercase hex digits, so flags 5 give "00000005"; any mode other than 1 or 2
    // shows only these.
    std::snprintf(hex, sizeof hex, "%08X", flags);
    switch (displayMode) {
        case 1: return std::string(hex) + ": " + FlagText(flags, names);
        case 2: return FlagText(flags, names);
        default: return hex;
    }
}

namespace {

// The cells of entry `n`; `header` is its BLOB header when it has one.
TViewRow FillRow(int n, const TGeoDBEntry& entry, const TBlobHeader* header, const TViewContext& context) {
    TViewRow row;
    // Without a Translate function the English key is shown unchanged.
    const auto translate = [&](std::string_view key) {
        return context.Translate ? context.Translate(key) : std::string(key);
    };
    row[0] = Digits8(n);
    row[1] = Digits8(entry.ItemId);
    row[2] = entry.Name;
    // A BLOB shows its kind's translated name with the accelerator mark removed, while any other
    // entry shows its item type name untranslated.
    row[3] = entry.ItemType == itBLOB ? WithoutAccelerator(translate(BlobTypeDisplayName(entry.Tag)))
                                       : std::string(ItemTypeName(entry.ItemType));
    // An unplaced photo is not at 0 N 0 E: its position cells stay empty.
    if (entry.ItemType != itBLOB || entry.Tag != btPhoto || !HasNoPosition(entry)) {
        row[4] = Fixed(entry.LowLat, 6);
        row[5] = Fixed(entry.HighLat, 6);
        row[6] = Fixed(entry.LowLong, 6);
        row[7] = Fixed(entry.HighLong, 6);
    }
    row[8] = Fixed(entry.Altitude, 1);
    row[13] = entry.DateTime == kDateUnknown ? translate(Tr("date unknown")) : FormatOleDate(entry.DateTime);
    // The view shows two blanks between date and time.
    if (entry.DateTime != kDateUnknown && row[13].size() == 19) row[13].insert(10, " ");
    row[14] = StateFlagsText(entry.StateFlags, context.FlagDisplayMode, context.FlagNames);
    // The header cells stay empty when the entry is not a BLOB or its header could not be read.
    if (header != nullptr) {
        const TBlobHeaderFields fields = ReadHeaderFields(*header);
        row[9] = fields.Caption;
        row[10] = fields.Keywords;
        row[11] = fields.Comment;
        row[12] = Author(*header);
        // Brackets around nothing would look like a fault.
        if (row[12].empty() && !context.DefAuthor.empty()) row[12] = "(" + context.DefAuthor + ")";
    }
    char size[16];
    // A BLOB shows its Size plus 120 and any other entry shows 120, right-aligned in eight
    // characters: Size 1000 gives "    1120".
    std::snprintf(size, sizeof size, "%8lld",
                  entry.ItemType == itBLOB ? static_cast<long long>(entry.Size) + 120 : 120LL);
    row[15] = size;
    // This runs last, so a column that does not apply overrides anything written above, including
    // the empty position cells of an unplaced photo.
    for (int column : NotApplicableColumns(entry)) row[static_cast<size_t>(column)] = kNotApplicable;
    return row;
}

// Whether the search pattern occurs in the texts the search looks at, in
// the order given: name, flag name text, caption, keywords, comment. The
// author and the rest of the meta text are not searched.
bool MatchesSearch(TGrep& search, const TGeoDBEntry& entry, const TBlobHeader* header,
                   const TViewContext& context) {
    // An empty pattern keeps every entry without reading any header text.
    if (search.Pattern().empty()) return true;
    if (search.Matches(entry.Name)) return true;
    if (search.Matches(FlagText(entry.StateFlags, context.FlagNames))) return true;
    // Without a header only the name and the flag text can match.
    if (header == nullptr) return false;
    return search.Matches(Caption(*header)) || search.Matches(Keywords(*header)) ||
           search.Matches(Comment(*header));
}

}  // namespace

TViewRow FillViewRow(TGeoDB& db, int n, const TViewContext& context) {
    // An out-of-range number gives an all-empty row instead of a lookup.
    if (n < 1 || n > db.NumEntries()) return TViewRow{};
    const TGeoDBEntry entry = db.GetEntry(n);
    TBlobHeader header;
    // ReadBlobHeader is tried only for BLOB entries, and a failed read leaves the row without
    // header cells.
    const bool described = entry.ItemType == itBLOB && db.ReadBlobHeader(n, header);
    return FillRow(n, entry, described ? &header : nullptr, context);
}

std::vector<TViewRow> BuildViewRows(TGeoDB& db, int filterIndex, const TViewContext& context) {
    TGrep everything;
    // The listing without a search hands a fresh TGrep to the searching overload.
    return BuildViewRows(db, filterIndex, context, everything);
}

std::vector<TViewRow> BuildViewRows(TGeoDB& db, int filterIndex, const TViewContext& context, TGrep& search) {
    std::vector<TViewRow> rows;
    // The read session spans the whole loop, so it covers every GetEntry and ReadBlobHeader call.
    TGeoDB::TReadSession session(db);
    for (int n = 1; n <= db.NumEntries(); ++n) {
        const TGeoDBEntry entry = db.GetEntry(n);
        // The selection filter is checked before the header is read, so filtered-out entries cost
        // no header read.
        if (!EntryPassesSelection(entry, filterIndex)) continue;
        TBlobHeader header;
        const bool described = entry.ItemType == itBLOB && db.ReadBlobHeader(n, header);
        const TBlobHeader* h = described ? &header : nullptr;
        if (MatchesSearch(search, entry, h, context)) rows.push_back(FillRow(n, entry, h, context));
    }
    return rows;
}

bool GridCommandEnabled(TGridCommand command, int32_t tag) {
    // These are the kinds that the metadata, rename and delete commands apply to; btBorder is
    // compared as a Tag value like the others.
    const bool document = tag == btMapCal || tag == btPhoto || tag == btPositionData || tag == btImportFilter ||
                          tag == btSlideShow || tag == btBorder;
    switch (command) {
        case gcSetStateFlags:
            return true;
        case gcEditEntry:
            return document || tag == btMapImg;
        case gcEditMetaData:
        case gcRename:
        case gcDeleteSelected:
            return document;
        case gcUpdateEntry:
            return tag == btPhoto;
        case gcLoadMap:
            return tag == btMapCal;
        case gcDisplayOnMap:
            return tag == btPositionData || tag == btBorder;
    }
    // This is reached only for a command value outside the enum.
    return false;
}

TPreviewKind PreviewKindOf(const TGeoDBEntry& entry) {
    // A border is recognised by its item type, not by its Tag, and other non-BLOB entries leave
    // the preview as it was.
    if (entry.ItemType == itBorder) return pkOutline;
    if (entry.ItemType != itBLOB) return pkNone;
    switch (entry.Tag) {
        case btMapCal:
        case btImportFilter:
        case btSlideShow:
            return pkText;
        case btMapImg:
        case btPhoto:
        case btThumbnail:
        case btPhotoOrg:
            return pkImage;
        case btPositionData:
            return pkPosData;
        default:
            return pkEmpty;
    }
}

std::string PreviewImageExtension(std::string_view name) {
    // The extension starts at the last dot and is compared lower-cased but returned as written:
    // "Map.JPG" gives ".JPG", "a.tar.bmp" gives ".bmp", and a name without a dot gives an empty
    // string.
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    std::string lower = ext;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".jpg" || lower == ".jpeg" || lower == ".bmp" ? ext : std::string();
}

int ClampSelectedRow(int selected, int rows) {
    // Selected 0 with 5 rows gives 1 and selected 9 gives 5; no rows give 0, since clamp needs a
    // low bound that is not above the high one.
    if (rows <= 0) return 0;
    return std::clamp(selected, 1, rows);
}

}  // namespace velmora
