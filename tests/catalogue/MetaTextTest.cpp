// The tagged meta text: reading and setting numbered fields, the escaping
// of "<" and ">", and fields that must survive the 255-byte limit whole.
#include <gtest/gtest.h>

#include "GeoDBTypes.h"
#include "MetaText.h"

namespace velmora::test {
namespace {

TEST(MetaTextRead, FieldsByNumber) {
    struct TCase {
        const char* text;
        int n;
        const char* value;
    };
    const TCase cases[] = {
        {"<1=Ann Smith><2=x>", 1, "Ann Smith"},
        {"<1=Ann Smith><2=x>", 2, "x"},
        {"<2=x><1=Bob>", 1, "Bob"},
        {"<1=A&lt;B&gt;>", 1, "A<B>"},
        {"&#60;1=A&#62;", 1, "A"},  // older files
        {"<12=x>", 1, ""},
        {"<12=x><1=y>", 1, "y"},
        {"<1=cut off", 1, "cut off"},  // cut without its ">"
        {"free text", 1, ""},
        {"", 1, ""},
        {"<1=>", 1, ""},
        {"<0=zero>", 0, "zero"},
        {"<1=Ann>", -1, ""},
        {"<1=a&amp;b>", 1, "a&amp;b"},  // "&" is no escape of its own
        {"<1=M\xC3\xBCller>", 1, "M\xC3\xBCller"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ReadMetaField(c.text, c.n), c.value) << c.text << " field " << c.n;
}

TEST(MetaTextWrite, SetsRemovesAndAppends) {
    struct TCase {
        const char* text;
        int n;
        const char* value;
        const char* result;
    };
    const TCase cases[] = {
        {"", 1, "A<B>", "<1=A&lt;B&gt;>"},
        {"<1=A&lt;B&gt;>", 1, "", ""},
        {"<1=Ann><2=x>", 1, "Bob", "<2=x><1=Bob>"},
        {"<1=Ann><2=x>", 1, "", "<2=x>"},
        {"<12=x>", 1, "a", "<12=x><1=a>"},          // field 12 is not field 1
        {"<1=a><2=b><1=c>", 1, "d", "<2=b><1=d>"},  // a second copy would hide the new value
        {"<2=b><1=cut", 1, "new", "<2=b><1=new>"},
        {"free <2=y> text", 2, "z", "free  text<2=z>"},
        {"<1=a>", -1, "x", "<1=a>"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WriteMetaField(c.text, c.n, c.value), c.result) << c.text << " field " << c.n;
}

TEST(MetaTextWrite, ValuesReadBackUnchanged) {
    const char* values[] = {"A<B>",
                            "<1=x>",
                            ">>",
                            "a & b",
                            "Gr\xC3\xBC\xC3\x9F"
                            "e <\xE2\x82\xAC>",
                            "1=2"};
    for (const char* v : values) {
        const std::string text = WriteMetaField("<2=other><3=more>", 1, v);
        EXPECT_EQ(ReadMetaField(text, 1), v);
        EXPECT_EQ(ReadMetaField(text, 2), "other") << v;
        EXPECT_EQ(ReadMetaField(text, 3), "more") << v;
    }
}

// The stored field holds at most 255 bytes. A field cut behind its value
// would lose its ">" and swallow the next field appended after it.
TEST(MetaTextWrite, FieldStaysWholeWithinCapacity) {
    struct TCase {
        size_t room;  // bytes left for the value
        std::string value;
        std::string stored;  // what reads back
    };
    const std::string han = "\xE4\xB8\xAD";  // three bytes, not in Windows-1252
    const TCase cases[] = {
        {4, "Ann", "Ann"},   {4, "Annabel", "Anna"}, {4, "<<<<", "<"},  // "&lt;" is never split
        {4, han + han, han},                                            // nor a character
        {2, han, ""},  // no room for one character: the field is left out
        {0, "A", ""},
    };
    for (const TCase& c : cases) {
        const std::string kept(255 - 8 - c.room, 'k');
        const std::string others = "<2=" + kept + ">";
        const std::string text = WriteMetaField(others, 1, c.value, 255);
        EXPECT_EQ(StoredText(text, 255), text) << c.value;
        EXPECT_EQ(ReadMetaField(text, 1), c.stored) << c.value;
        if (c.stored.empty()) {
            EXPECT_EQ(text, others) << c.value;
        }
        EXPECT_EQ(ReadMetaField(text, 2), kept) << c.value;
        // A field set next still reads as its own.
        const std::string next = WriteMetaField(WriteMetaField(text, 2, "", 255), 3, "z", 255);
        EXPECT_EQ(ReadMetaField(next, 3), "z") << c.value;
        EXPECT_EQ(ReadMetaField(next, 1), c.stored) << c.value;
    }
}

TEST(MetaTextWrite, LongValueIsCutToCapacity) {
    const std::string value(100000, 'x');
    const std::string text = WriteMetaField("", 1, value, 255);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(ReadMetaField(text, 1), std::string(251, 'x'));
}

}  // namespace
}  // namespace velmora::test
