/*
 * Reads and writes the five text slots of a BLOB header, each at its own offset and byte capacity,
 * plus the author kept inside the tagged meta text. Every setter goes through SetField, which
 * encodes the text for the slot's capacity before it is stored, and the getters return each slot
 * as stored. The meta-field setters read the current meta text, rewrite one field and store the
 * whole text again, so they depend on what the header already holds. BuildBlobHeader clears a
 * header and then sets all five slots.
 */
#include "BlobHeaderFields.h"

#include "MetaText.h"

namespace velmora {

namespace {

// The same capacity goes to EncodeText and to SetString, so the encoded text is already cut to the
// limit the slot is written with.
void SetField(TBlobHeader& header, size_t offset, size_t capacity, std::string_view text) {
    header.SetString(offset, capacity, EncodeText(text, capacity));
}

}  // namespace

std::string Keywords(const TBlobHeader& header) {
    return header.GetString(TBlobHeader::kSlot0, kKeywordsCapacity);
}
void SetKeywords(TBlobHeader& header, std::string_view text) {
    SetField(header, TBlobHeader::kSlot0, kKeywordsCapacity, text);
}

std::string Caption(const TBlobHeader& header) {
    return header.GetString(TBlobHeader::kSlot1, kCaptionCapacity);
}
void SetCaption(TBlobHeader& header, std::string_view text) {
    SetField(header, TBlobHeader::kSlot1, kCaptionCapacity, text);
}

std::string OriginalPath(const TBlobHeader& header) {
    return header.GetString(TBlobHeader::kSourcePath, kOriginalPathCapacity);
}
void SetOriginalPath(TBlobHeader& header, std::string_view path) {
    SetField(header, TBlobHeader::kSourcePath, kOriginalPathCapacity, path);
}

std::string MetaText(const TBlobHeader& header) {
    return header.GetString(TBlobHeader::kSlot3, kMetaTextCapacity);
}
void SetMetaText(TBlobHeader& header, std::string_view text) {
    SetField(header, TBlobHeader::kSlot3, kMetaTextCapacity, text);
}

std::string Comment(const TBlobHeader& header) {
    return header.GetString(TBlobHeader::kSlot4, kCommentCapacity);
}
void SetComment(TBlobHeader& header, std::string_view text) {
    SetField(header, TBlobHeader::kSlot4, kCommentCapacity, text);
}

std::string MetaField(const TBlobHeader& header, int n) {
    return ReadMetaField(MetaText(header), n);
}
// This is a read-modify-write of the whole meta text: the other fields survive because the current
// text goes to WriteMetaField, which also gets the meta text capacity to shorten the value
// against.
void SetMetaField(TBlobHeader& header, int n, std::string_view value) {
    SetMetaText(header, WriteMetaField(MetaText(header), n, value, kMetaTextCapacity));
}
// The author is field kAuthorField of the meta text, not a slot of its own.
std::string Author(const TBlobHeader& header) {
    return MetaField(header, kAuthorField);
}
void SetAuthor(TBlobHeader& header, std::string_view author) {
    SetMetaField(header, kAuthorField, author);
}

// Each field is read separately with its own slot and capacity, in the order of the struct's
// members.
TBlobHeaderFields ReadHeaderFields(const TBlobHeader& header) {
    return {Keywords(header), Caption(header), OriginalPath(header), MetaText(header), Comment(header)};
}

TBlobHeader BuildBlobHeader(const TBlobHeaderFields& fields) {
    TBlobHeader header;
    // Clear runs before any setter, so every slot starts from a cleared header rather than from
    // whatever the default header holds.
    header.Clear();
    SetKeywords(header, fields.Keywords);
    SetCaption(header, fields.Caption);
    SetOriginalPath(header, fields.OriginalPath);
    SetMetaText(header, fields.MetaText);
    SetComment(header, fields.Comment);
    return header;
}

}  // namespace velmora
