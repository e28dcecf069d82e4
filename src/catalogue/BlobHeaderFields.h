#pragma once
// What the application keeps in the five strings of a BLOB header (the
// entry's description). docs/file-formats.md shows the layout.
//
// Texts are UTF-8 here. Setting a field cuts the text to the field's
// capacity in bytes without splitting a character; a text that came from an
// older file in Windows-1252 and only fits that way is stored as it came
// (the store's rule for every text field, EncodeText in GeoDBTypes.h).
#include <string>
#include <string_view>

#include "GeoDBTypes.h"

namespace velmora {

// Capacities in bytes.
inline constexpr size_t kKeywordsCapacity = TBlobHeader::kSlot0Cap;           // 255
inline constexpr size_t kCaptionCapacity = TBlobHeader::kSlot1Cap;            // 127
inline constexpr size_t kOriginalPathCapacity = TBlobHeader::kSourcePathCap;  // 127
inline constexpr size_t kMetaTextCapacity = TBlobHeader::kSlot3Cap;           // 255
inline constexpr size_t kCommentCapacity = TBlobHeader::kSlot4Cap;            // 255

// Keywords: free text that the keyword index splits into words.
std::string Keywords(const TBlobHeader& header);
void SetKeywords(TBlobHeader& header, std::string_view text);
// Caption: the document's title.
std::string Caption(const TBlobHeader& header);
void SetCaption(TBlobHeader& header, std::string_view text);
// Original path: the file the BLOB was stored from, or the original it was
// made from. The store reads this file when a BLOB is stored "from a file".
std::string OriginalPath(const TBlobHeader& header);
void SetOriginalPath(TBlobHeader& header, std::string_view path);
// Tagged meta text (see MetaText.h), stored as it is given: use SetMetaField
// or SetAuthor to change one field so that the text keeps its structure.
std::string MetaText(const TBlobHeader& header);
void SetMetaText(TBlobHeader& header, std::string_view text);
// Comment: free text.
std::string Comment(const TBlobHeader& header);
void SetComment(TBlobHeader& header, std::string_view text);

// Field n of the tagged meta text (empty when missing); field 1 is the author.
std::string MetaField(const TBlobHeader& header, int n);
// Sets field n of the tagged meta text (an empty value removes it). The value
// is shortened, if need be, so that the stored text keeps every field whole.
void SetMetaField(TBlobHeader& header, int n, std::string_view value);
std::string Author(const TBlobHeader& header);
void SetAuthor(TBlobHeader& header, std::string_view author);

// All five fields at once.
struct TBlobHeaderFields {
    std::string Keywords;
    std::string Caption;
    std::string OriginalPath;
    std::string MetaText;
    std::string Comment;
    bool operator==(const TBlobHeaderFields&) const = default;
};
TBlobHeaderFields ReadHeaderFields(const TBlobHeader& header);
// A header built from `fields` on a cleared header, as every header the
// application writes for a new document.
TBlobHeader BuildBlobHeader(const TBlobHeaderFields& fields);

}  // namespace velmora
