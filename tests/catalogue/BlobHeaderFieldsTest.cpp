// The five BLOB header fields: where they lie, how long texts are cut, that
// older Windows-1252 texts survive being written back, and the author field
// within the tagged meta text.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "CatalogueFixture.h"

namespace velmora::test {
namespace {

struct TField {
    const char* name;
    size_t offset;
    size_t capacity;
    std::string (*get)(const TBlobHeader&);
    void (*set)(TBlobHeader&, std::string_view);
};
const TField kFields[] = {
    {"keywords", 0, 255, Keywords, SetKeywords},
    {"caption", 256, 127, Caption, SetCaption},
    {"original path", 384, 127, OriginalPath, SetOriginalPath},
    {"meta text", 512, 255, MetaText, SetMetaText},
    {"comment", 768, 255, Comment, SetComment},
};

// Each field at its place; filled to capacity, none reaches into the next.
TEST(BlobHeaderFields, PlacesAndCapacities) {
    TBlobHeader h;
    h.Clear();
    for (size_t i = 0; i < std::size(kFields); ++i)
        kFields[i].set(h, std::string(kFields[i].capacity + 20, char('a' + i)));
    for (size_t i = 0; i < std::size(kFields); ++i) {
        const TField& f = kFields[i];
        EXPECT_EQ(h.Bytes[f.offset], f.capacity) << f.name;
        EXPECT_EQ(f.get(h), std::string(f.capacity, char('a' + i))) << f.name;
    }
}

TEST(BlobHeaderFields, CutNeverSplitsACharacter) {
    const std::string han = "\xE4\xB8\xAD";  // three bytes, not in Windows-1252
    for (const TField& f : kFields) {
        TBlobHeader h;
        h.Clear();
        std::string text;
        while (text.size() <= f.capacity) text += han;
        f.set(h, text);
        const std::string stored = f.get(h);
        EXPECT_EQ(stored.size(), f.capacity / 3 * 3) << f.name;
        EXPECT_EQ(text.compare(0, stored.size(), stored), 0) << f.name;
    }
}

// A text of an older file in Windows-1252 reads as UTF-8 that is longer than
// the field; writing it back unchanged must not cut it.
TEST(BlobHeaderFields, OlderTextsWrittenBackStayWhole) {
    for (const TField& f : kFields) {
        TBlobHeader h;
        h.Clear();
        h.Bytes[f.offset] = static_cast<uint8_t>(f.capacity);
        for (size_t i = 1; i <= f.capacity; ++i) h.Bytes[f.offset + i] = 0xE9;  // "é"
        const TBlobHeader before = h;
        const std::string text = f.get(h);
        EXPECT_EQ(text.size(), 2 * f.capacity) << f.name;
        f.set(h, text);
        EXPECT_EQ(h, before) << f.name;
    }
}

TEST(BlobHeaderFields, AuthorIsMetaFieldOne) {
    TBlobHeader h;
    h.Clear();
    SetMetaText(h, "<2=x><1=Ann>");
    SetAuthor(h, "Bob");
    EXPECT_EQ(MetaText(h), "<2=x><1=Bob>");
    SetAuthor(h, "A<B>");
    EXPECT_EQ(MetaText(h), "<2=x><1=A&lt;B&gt;>");
    EXPECT_EQ(Author(h), "A<B>");
    SetAuthor(h, "");
    EXPECT_EQ(MetaText(h), "<2=x>");
    EXPECT_EQ(Author(h), "");
}

// Setting the author of a nearly full meta text keeps every field readable
// in the stored header.
TEST(BlobHeaderFields, AuthorInAFullMetaTextKeepsItsEnd) {
    TBlobHeader h;
    h.Clear();
    SetMetaText(h, "<2=" + std::string(240, 'k') + ">");
    SetAuthor(h, "Annabel Lee");
    SetMetaField(h, 3, "z");  // no room left: not stored
    EXPECT_EQ(Author(h), "Annabel");
    EXPECT_EQ(MetaField(h, 3), "");
    SetAuthor(h, "");
    SetMetaField(h, 3, "z");
    EXPECT_EQ(MetaField(h, 3), "z");
    EXPECT_EQ(MetaField(h, 2), std::string(240, 'k'));
}

TEST(BlobHeaderFields, StoredAndReadThroughTheDatabase) {
    TCatalogueDB c;
    TBlobHeaderFields fields;
    fields.Keywords =
        "Alps; hiking; Gr\xC3\xBC"
        "nten";
    fields.Caption = "Summit";
    fields.OriginalPath = "/photos/2024/summit.jpg";
    fields.MetaText = "<1=Ann>";
    fields.Comment = "cold";
    c.Add("summit.jpg", btPhoto, "jpeg", BuildBlobHeader(fields));
    c.Reopen();
    TBlobHeader h;
    ASSERT_TRUE(c.db->ReadBlobHeader(1, h));
    EXPECT_EQ(ReadHeaderFields(h), fields);
    EXPECT_EQ(Author(h), "Ann");
}

}  // namespace
}  // namespace velmora::test
