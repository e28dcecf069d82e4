#pragma once
// What the metadata dialog shows and writes for one entry: the record's
// fields, the kind as a position in the dialog's kind list, which
// coordinates the kind has, and the texts of the BLOB header. The window
// and velmora-cli both go through ReadMetadata and WriteMetadata.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class TGeoDB;
struct TGeoDBEntry;

inline constexpr double kDateUnknown = -9999.0;
inline constexpr size_t kEntryNameMax = 59;

// The dialog's kind list: position p names Tag p + 1 ("Map Calibration
// Data" ... "Original Photo", English keys of the translator).
inline constexpr int kKindListCount = 17;
std::string_view KindListName(int position);

// The list position an entry shows: polygons and points by ItemType (0..6
// give Border, Town, City, Lake, River, Road, Route), BLOBs by Tag - 1; -1
// when none fits.
int KindListPosition(const TGeoDBEntry& e);

// Whether list position p may be chosen for an entry of `itemType`. A BLOB
// payload read as a polygon (or the other way round) would be garbage, so
// BLOB entries keep BLOB kinds (positions 0..8, 16) and polygons and points
// keep theirs (9..15).
bool KindPositionAllowed(int position, uint8_t itemType);
// The ItemType that list position p gives; other positions keep `current`.
uint8_t ItemTypeForKindPosition(int position, uint8_t current);

// The coordinate fields the kind at list position p shows.
struct TCoordFields {
    bool LowerLeft = true;  // LowLat, LowLong
    bool Altitude = true;
    bool UpperRight = true;  // HighLat, HighLong
    bool operator==(const TCoordFields&) const = default;
};
TCoordFields CoordFieldsOf(int position);
// Those an entry shows when the dialog opens (ItemType 8 shows none):
// points and photos have no upper-right corner, import filters and system
// data no coordinates, and the fields of the entry's kind apply as well.
TCoordFields CoordFieldsOfEntry(const TGeoDBEntry& e);

struct TMetadata {
    int32_t ItemId = 0;
    std::string Name;
    int KindPosition = -1;
    uint8_t ItemType = 7;
    double DateTime = kDateUnknown;
    uint32_t StateFlags = 0;
    double LowLat = 0, LowLong = 0, HighLat = 0, HighLong = 0, Altitude = 0;
    // The texts, only for entries with a BLOB header.
    bool HasHeader = false;
    std::string Keywords, Caption, Comment, SourcePath;
    std::string Author;  // field 1 of the tagged meta text; empty: none
    // Polygons and points have no texts to edit; system data keeps its author.
    bool TextsReadOnly = false;
    bool AuthorReadOnly = false;
};

TMetadata ReadMetadata(TGeoDB& db, int n);

// Checks `m` before anything is written: nullopt when it may be stored, else
// the message key of what is wrong (an empty name, a kind the entry cannot
// take, a coordinate outside -90..90 or -180..180).
std::optional<std::string> MetadataProblem(const TMetadata& m, uint8_t storedItemType);

// Writes the record (the payload stays) and, when the entry has a header,
// keywords, caption, comment and author; an empty author removes field 1.
// The name is cut to 59 characters. Raises EKVLGeoDBError for a problem
// MetadataProblem names; nothing is written then.
void WriteMetadata(TGeoDB& db, int n, const TMetadata& m);

// The lines of a multi-line field joined as the header stores them.
std::string JoinFieldLines(std::string_view text);

// The author field as shown: the author, or "(" + the default + ")".
std::string AuthorFieldText(const std::string& author, const std::string& defAuthor);
// The author to store for what the field shows: the default in
// parentheses, left as shown, stores none.
std::string AuthorFromField(const std::string& field, const std::string& defAuthor);

}  // namespace velmora
