/*
 * Maps geo-database entries to the editable metadata record and back. A kind's list position
 * stands for an ItemType and Tag pair: polygon entries (ItemType 0 to 6) take positions 9 to 15,
 * and blob entries take Tag - 1. CoordFieldsOf and CoordFieldsOfEntry derive which coordinate
 * fields a kind shows. ReadMetadata fills a record from an entry and its blob header,
 * MetadataProblem checks a record, and WriteMetadata checks it first, then writes the header texts
 * and then the entry record.
 */
#include "MetadataEdit.h"

#include <array>
#include <cmath>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"

namespace velmora {

namespace {

// List positions of ItemTypes 0..6 (Border, Town, City, Lake, River, Road, Route).
constexpr std::array<int, 7> kPolygonPositions = {9, 10, 11, 12, 14, 13, 15};

bool InRange(double v, double limit) {
    return v >= -limit && v <= limit;  // NaN fails
}

}  // namespace

std::string_view KindListName(int position) {
    if (position < 0 || position >= kKindListCount) return {};
    // The names array is read at position + 1, the same offset by which a Tag is its list position
    // + 1.
    return kBlobTypeDisplayNames[static_cast<size_t>(position + 1)];
}

int KindListPosition(const TGeoDBEntry& e) {
    // Example: ItemType 4 (River) gives position 14. A blob with Tag 0 or a Tag above
    // kKindListCount gives -1.
    if (e.ItemType < kPolygonPositions.size()) return kPolygonPositions[e.ItemType];
    if (e.ItemType == itBLOB && e.Tag >= 1 && e.Tag <= kKindListCount) return e.Tag - 1;
    return -1;
}

bool KindPositionAllowed(int position, uint8_t itemType) {
    if (position < 0 || position >= kKindListCount) return false;
    // Polygon kinds (9 to 15) are allowed only on polygon entries, and every other kind only on
    // blobs. Example: position 3 with itemType 2 is refused.
    const bool polygonKind = position >= 9 && position <= 15;
    const bool polygonEntry = itemType < kPolygonPositions.size();
    if (itemType != itBLOB && !polygonEntry) return false;
    return polygonKind == polygonEntry;
}

// Inverse of kPolygonPositions, so 13 maps to 5 and 14 to 4. Positions 5, 7, 8 and any other
// unlisted position keep the current type.
uint8_t ItemTypeForKindPosition(int position, uint8_t current) {
    switch (position) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
            return itBLOB;
        case 9:
            return 0;
        case 10:
            return 1;
        case 11:
            return 2;
        case 12:
            return 3;
        case 13:
            return 5;
        case 14:
            return 4;
        case 15:
            return 6;
        default:
            return current;
    }
}

TCoordFields CoordFieldsOf(int position) {
    // The rules name kinds by their Tag, the list position + 1.
    const int tag = position + 1;
    TCoordFields f;
    // Example: position 9 is tag 10, which hides altitude. Tags 5 and 8 hide all three fields.
    switch (tag) {
        case 1:
        case 2:
        case 4:
        case 10:
        case 14:
        case 15:
        case 16:
            f.Altitude = false;
            break;
        case 3:
        case 11:
            f.UpperRight = false;
            break;
        case 5:
        case 8:
            f = {false, false, false};
            break;
        default:
            break;
    }
    return f;
}

TCoordFields CoordFieldsOfEntry(const TGeoDBEntry& e) {
    TCoordFields f;
    // Polygon entries never show the upper-right corner, whatever their kind allows.
    if (e.ItemType < kPolygonPositions.size()) {
        f.UpperRight = false;
    } else if (e.ItemType == itBLOB) {
        if (e.Tag == btPhoto) f.UpperRight = false;
        if (e.Tag == btImportFilter || e.Tag == btSystem) f = {false, false, false};
    } else {
        f = {false, false, false};
    }
    // The fields of the entry's kind too, so that opening shows what choosing
    // that kind in the list would show.
    const int position = KindListPosition(e);
    if (position >= 0) {
        const TCoordFields kind = CoordFieldsOf(position);
        f = {f.LowerLeft && kind.LowerLeft, f.Altitude && kind.Altitude, f.UpperRight && kind.UpperRight};
    }
    return f;
}

TMetadata ReadMetadata(TGeoDB& db, int n) {
    const TGeoDBEntry e = db.GetEntry(n);
    TMetadata m;
    m.ItemId = e.ItemId;
    m.Name = e.Name;
    m.KindPosition = KindListPosition(e);
    m.ItemType = e.ItemType;
    m.DateTime = e.DateTime;
    m.StateFlags = e.StateFlags;
    m.LowLat = e.LowLat;
    m.LowLong = e.LowLong;
    m.HighLat = e.HighLat;
    m.HighLong = e.HighLong;
    m.Altitude = e.Altitude;
    // Only blobs have editable texts. The author is also read-only for system blobs.
    m.TextsReadOnly = e.ItemType != itBLOB;
    m.AuthorReadOnly = m.TextsReadOnly || e.Tag == btSystem;
    TBlobHeader header;
    if (e.ItemType == itBLOB && db.ReadBlobHeader(n, header)) {
        m.HasHeader = true;
        m.Keywords = Keywords(header);
        m.Caption = Caption(header);
        m.Comment = Comment(header);
        m.SourcePath = OriginalPath(header);
        m.Author = Author(header);
    }
    return m;
}

std::optional<std::string> MetadataProblem(const TMetadata& m, uint8_t storedItemType) {
    // The name is judged after the same UTF-8 cut that WriteMetadata stores, so a name that is
    // empty after the cut is refused.
    if (CutUtf8(m.Name, kEntryNameMax).empty()) return "MSG_META_NAME_EMPTY";
    // The kind is checked against the stored item type, not the type that WriteMetadata would
    // derive from it.
    if (m.KindPosition >= 0 && !KindPositionAllowed(m.KindPosition, storedItemType))
        return "MSG_META_KIND_REFUSED";
    if (!InRange(m.LowLat, 90) || !InRange(m.HighLat, 90) || !InRange(m.LowLong, 180) ||
        !InRange(m.HighLong, 180) || !std::isfinite(m.Altitude))
        return "MSG_META_POSITION_RANGE";
    // A non-finite date reports the same message key as an out-of-range position.
    if (!std::isfinite(m.DateTime)) return "MSG_META_POSITION_RANGE";
    return std::nullopt;
}

void WriteMetadata(TGeoDB& db, int n, const TMetadata& m) {
    TGeoDBEntry e = db.GetEntry(n);
    // Validation comes before any write, so a refused record throws and leaves the database
    // untouched.
    if (auto problem = MetadataProblem(m, e.ItemType))
        throw EKVLGeoDBError("Component \"" + db.Name() + "\": WriteMetadata: " + *problem);
    if (m.KindPosition >= 0) {
        e.Tag = m.KindPosition + 1;
        // Tag is set first. An unmapped position leaves ItemType as it was.
        e.ItemType = ItemTypeForKindPosition(m.KindPosition, e.ItemType);
    }
    // Values are narrowed to float after the range check, so range failures are caught on the
    // doubles.
    e.LowLat = static_cast<float>(m.LowLat);
    e.HighLat = static_cast<float>(m.HighLat);
    e.LowLong = static_cast<float>(m.LowLong);
    e.HighLong = static_cast<float>(m.HighLong);
    e.Altitude = static_cast<float>(m.Altitude);
    e.DateTime = m.DateTime;
    e.Name = std::string(CutUtf8(m.Name, kEntryNameMax));
    e.StateFlags = m.StateFlags;
    TBlobHeader header;
    // The texts go first: a failure there leaves the record as it was.
    if (m.HasHeader && e.ItemType == itBLOB && db.ReadBlobHeader(n, header)) {
        SetKeywords(header, m.Keywords);
        SetCaption(header, m.Caption);
        SetComment(header, m.Comment);
        // A read-only author keeps the value already in the header.
        if (!m.AuthorReadOnly) SetAuthor(header, m.Author);
        db.WriteBlobHeader(n, header);
    }
    db.UpdateEntryRecord(n, e);
}

std::string JoinFieldLines(std::string_view text) {
    std::string out;
    // CR and LF are dropped without a space in their place, so "a\r\nb" becomes "ab".
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string AuthorFieldText(const std::string& author, const std::string& defAuthor) {
    // An empty author shows as the default in parentheses. AuthorFromField undoes this.
    return author.empty() ? "(" + defAuthor + ")" : author;
}

std::string AuthorFromField(const std::string& field, const std::string& defAuthor) {
    // With defAuthor "Guest", a field reading "(Guest)" comes back empty, so the entry keeps no
    // author of its own.
    return field == "(" + defAuthor + ")" ? std::string() : field;
}

}  // namespace velmora
