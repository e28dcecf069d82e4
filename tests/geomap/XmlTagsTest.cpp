// The tag reader, attribute lookup and number scanners shared by the map
// file readers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KVL_XmlTags.h"

namespace velmora {
namespace {

struct TTagRead {
    int Code;
    std::string Content;
    std::string Attributes;
};

struct TTagCase {
    const char* Name;
    std::string Input;
    std::vector<TTagRead> Reads;  // then xtInvalid at the end
};

// Each case starts with both outputs set to "stale", so an expected empty string proves that the
// call cleared them. In "a listed name is matched whole", "<symbols/>" gives xtInvalid because
// only the whole name may equal a listed one. "symbol" being a prefix of it is not enough.
TEST(ReadNextTag, ReadsTagsContentAndAttributes) {
    const std::vector<TTagCase> cases = {
        {"empty element",
         R"(<symbol element="Cross" name="A" />)",
         {{xtSymbol, "", R"(element="Cross" name="A")"}}},
        {"empty element without blank", "<symbol/>", {{xtSymbol, "", ""}}},
        {"upper-case names are found",
         R"(<SYMBOL a="1"/><CORNERS>x</Corners>)",
         {{xtSymbol, "", R"(a="1")"}, {xtCorners, "x", ""}}},
        {"content keeps line breaks and letter case",
         "<corners>\r\n[1.5,2] [3,4] \r\n</corners>\r\n",
         {{xtCorners, "\r\n[1.5,2] [3,4] \r\n", ""}}},
        {"start tag with attributes and content",
         "<calline type=\"meridian\" value=\"7.5\" npoints=\"2\">\r\n[1,2] [3,4] \r\n</calline>",
         {{xtCalline, "\r\n[1,2] [3,4] \r\n", R"(type="meridian" value="7.5" npoints="2")"}}},
        {"attributes trimmed of blanks", R"(<geomap   sig="x"   >)", {{xtGeomap, "", R"(sig="x")"}}},
        {"end tags carry no content", "</geomap>after", {{xtGeomapEnd, "", ""}}},
        {"text between tags is skipped",
         "noise<resolution>2.500</resolution>more noise</lmsymbols>",
         {{xtResolution, "2.500", ""}, {xtLmSymbolsEnd, "", ""}}},
        {"a listed name is matched whole",
         "<symbols/><geomapx>y</geomapx>",
         {{xtInvalid, "", ""}, {xtInvalid, "y", ""}}},
        {"unknown start tag consumes its content",
         "<foo a=\"1\">x<symbol/></foo><symbol/>",
         {{xtInvalid, "x<symbol/>", R"(a="1")"}, {xtSymbol, "", ""}}},
        {"inner tags stay in the content",
         "<corners><resolution>1</resolution></corners></geomap>",
         {{xtCorners, "<resolution>1</resolution>", ""}, {xtGeomapEnd, "", ""}}},
        {"missing closing tag takes the rest", "<resolution>1.5\r\n", {{xtResolution, "1.5\r\n", ""}}},
        {"closing tag found despite a near miss",
         "<corners></corner</corners></geomap>",
         {{xtCorners, "</corner", ""}, {xtGeomapEnd, "", ""}}},
        {"empty name", "<><  />", {{xtInvalid, "", ""}, {xtInvalid, "", ""}}},
        {"a tag cut off by the end is no tag", R"(<symbol/><symbol element="Square")", {{xtSymbol, "", ""}}},
        {"no tags at all", "plain text\r\n", {}},
        {"empty input", "", {}},
    };
    for (const TTagCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTextSource source(c.Input);
        // These values must be overwritten by every read, including the final one that finds no
        // tag.
        std::string content = "stale";
        std::string attributes = "stale";
        for (const TTagRead& expected : c.Reads) {
            EXPECT_EQ(ReadNextTag(source, content, attributes), expected.Code);
            EXPECT_EQ(content, expected.Content);
            EXPECT_EQ(attributes, expected.Attributes);
        }
        // After the listed reads, one more call must report xtInvalid with both outputs emptied
        // and the source at its end. So trailing text after the last tag is consumed rather than
        // left behind.
        EXPECT_EQ(ReadNextTag(source, content, attributes), xtInvalid);
        EXPECT_EQ(content, "");
        EXPECT_EQ(attributes, "");
        EXPECT_TRUE(source.AtEnd());
    }
}

// The list overload returns the position of the matched entry. "<A>" returns 0 although "a" is
// listed at 0 and 2, so names compare without letter case and the first equal entry wins.
TEST(ReadNextTag, UsesTheGivenTagList) {
    const std::vector<std::string_view> tags = {"a", "b", "a"};
    TTextSource source("<b/><A>x</a><c/>");
    std::string content, attributes;
    EXPECT_EQ(ReadNextTag(source, tags, content, attributes), 1);
    EXPECT_EQ(ReadNextTag(source, tags, content, attributes), 0);  // first equal entry
    EXPECT_EQ(content, "x");
    EXPECT_EQ(ReadNextTag(source, tags, content, attributes), xtInvalid);
}

// ReadLine and ReadNextTag move one shared position. The tag read stops just after "/>", so the
// next ReadLine returns the empty rest of that line before "tail line".
TEST(ReadNextTag, LinesAndTagsShareOnePosition) {
    TTextSource source("<lmsymbols id=\"x\">\r\n<symbol a=\"1\" />\r\ntail line\r\n");
    std::string line, content, attributes;
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line, "<lmsymbols id=\"x\">");
    EXPECT_EQ(ReadNextTag(source, content, attributes), xtSymbol);
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line, "");  // the rest of the symbol's line
    ASSERT_TRUE(source.ReadLine(line));
    EXPECT_EQ(line, "tail line");
    EXPECT_FALSE(source.ReadLine(line));
}

// CR LF and LF both end a line, and a last line without a newline still counts. A trailing newline
// adds no extra empty line.
TEST(TextSource, ReadLineDropsControlCharactersButTabs) {
    const struct {
        std::string Input;
        std::vector<std::string> Lines;
    } cases[] = {
        {"a\r\nb\n\nc", {"a", "b", "", "c"}},
        {"a\n", {"a"}},
        {std::string("x\x01\ty\r\0z\n\n", 9), {"x\tyz", ""}},
        {"", {}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Input);
        TTextSource source(c.Input);
        std::string line;
        std::vector<std::string> lines;
        while (source.ReadLine(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.Lines);
        // Once ReadLine returns false, the line buffer is left empty.
        EXPECT_EQ(line, "");
    }
}

// Attribute names compare without letter case and must stand whole, so "xid" does not match "id".
// Text inside a quoted value, such as caption="see id=", is never taken as an attribute. An
// unquoted value ends at a blank or '>', an unclosed quote takes the rest, and the first of two
// equal names wins. An empty quoted value is found and differs from nullopt.
TEST(GetAttributeValue, FindsTheNamedAttribute) {
    const struct {
        const char* Text;
        const char* Name;
        std::optional<std::string> Value;
    } cases[] = {
        {R"(sig="KVLCSuite" vers="1.0" id="myDataID")", "id", "myDataID"},
        {R"(sig="KVLCSuite" vers="1.0" ID="myDataID")", "Id", "myDataID"},
        {R"(<geomap sig="KVLCSuite" id=" spaced " model="x">)", "id", " spaced "},
        {R"(<geomap sig="KVLCSuite" id="a">)", "sig", "KVLCSuite"},
        {R"(caption="see id=" id="real")", "id", "real"},
        {R"(xid="a" id="b")", "id", "b"},
        {R"(id = "around blanks")", "id", "around blanks"},
        {R"(id=bare next="x")", "id", "bare"},
        {R"(id=bare>)", "id", "bare"},
        {R"(id="no closing quote)", "id", "no closing quote"},
        {R"(id="1" id="2")", "id", "1"},
        {R"(id="")", "id", ""},
        {R"(name="a")", "id", std::nullopt},
        {"", "id", std::nullopt},
        {"==\"x\"", "id", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto value = GetAttributeValue(c.Text, c.Name);
        // ASSERT stops the test when presence differs, so *value is never taken from an empty
        // optional.
        ASSERT_EQ(value.has_value(), c.Value.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.Value);
        }
    }
}

// Exponent allows an e/E part and Mode picks which decimal separators count. Start is where
// scanning begins and End is the expected position afterwards. For example, "  12.5x" skips two
// blanks, reads 12.5 and stops at 6 on 'x'. "3,25" under smPoint stops at the comma with 3 at
// position 1.
TEST(ScanFloat, AcceptsTheNumberGrammar) {
    const struct {
        const char* Text;
        bool Exponent;
        int Mode;
        size_t Start;
        double Value;
        size_t End;
    } cases[] = {
        {"  12.5x", true, smBoth, 0, 12.5, 6},
        {"-3,25", true, smBoth, 0, -3.25, 5},
        {"-3,25", true, smComma, 0, -3.25, 5},
        {"3,25", true, smPoint, 0, 3, 1},
        {"3.25", false, smComma, 0, 3, 1},
        {"+7.", true, smBoth, 0, 7, 3},
        {"7,", false, smComma, 0, 7, 2},
        {"1.2.3", true, smBoth, 0, 1.2, 3},
        {"1.2,3", true, smBoth, 0, 1.2, 3},
        {".5", true, smBoth, 0, 0.5, 2},
        {"-.5", true, smPoint, 0, -0.5, 3},
        {"000000000000000000000000001.5", true, smPoint, 0, 1.5, 29},
        {"2e3", true, smBoth, 0, 2000, 3},
        {"2E-3]", true, smBoth, 0, 0.002, 4},
        {"2.5e+2", true, smBoth, 0, 250, 6},
        {"1.E2", true, smBoth, 0, 100, 4},
        {"2e3", false, smBoth, 0, 2, 1},
        // Accepted text that forms no number gives 0.
        {"12E", true, smBoth, 0, 0, 3},
        {"12Ex", true, smBoth, 0, 0, 3},
        {"12E-", true, smBoth, 0, 0, 4},
        {"-", true, smBoth, 0, 0, 1},
        {".", true, smBoth, 0, 0, 1},
        {"abc", true, smBoth, 0, 0, 0},
        {"  ", true, smBoth, 0, 0, 2},
        {"", true, smBoth, 0, 0, 0},
        {"\t1", true, smBoth, 0, 0, 0},  // only blanks are skipped
        // From a position inside the text, as the calibration items are read.
        {"[47.5,-122.25]", false, smPoint, 1, 47.5, 5},
        {"[47.5,-122.25]", false, smPoint, 6, -122.25, 13},
        {"1.5", true, smBoth, 10, 0, 3},
        // Range: clamped to a double, exponent digits bounded.
        {"1E99999", true, smBoth, 0, DBL_MAX, 6},
        {"-1E99999", true, smBoth, 0, -DBL_MAX, 7},
        {"1E-99999", true, smBoth, 0, 0, 7},
        {"1E4200", true, smBoth, 0, DBL_MAX, 6},
        {"1E420015", true, smBoth, 0, DBL_MAX, 7},
        {"0E99999", true, smBoth, 0, 0, 6},
        {"1.8E308", true, smBoth, 0, DBL_MAX, 7},
        {"1.7976931348623157E308", true, smBoth, 0, DBL_MAX, 22},
        {"0.0001E-320", true, smBoth, 0, 0, 11},
        {"123456789012345678901234567890E-330", true, smBoth, 0, 1.2345678901234568e-301, 35},
        {"4.9E-324", true, smBoth, 0, 4.9E-324, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " from " + std::to_string(c.Start));
        size_t pos = c.Start;
        const double value = ScanFloat(c.Text, c.Exponent, c.Mode, pos);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so decimal literals such as 0.002
        // compare equal.
        EXPECT_DOUBLE_EQ(value, c.Value);
        EXPECT_EQ(pos, c.End);
    }
}

// Blanks are skipped and one sign is taken. A sign without digits is still consumed, so "-x" ends
// at 1. Values beyond int32 clamp to INT32_MAX or INT32_MIN while every digit is still consumed:
// the 23-digit case ends at 23.
TEST(ScanInteger, ReadsDecimalDigits) {
    const struct {
        const char* Text;
        size_t Start;
        int32_t Value;
        size_t End;
    } cases[] = {
        {" 42x", 0, 42, 3},
        {"+7", 0, 7, 2},
        {"-15,3", 0, -15, 3},
        {"1.5", 0, 1, 1},
        {"12 34", 0, 12, 2},
        {"12 34", 2, 34, 5},
        {"-x", 0, 0, 1},
        {"x", 0, 0, 0},
        {"", 0, 0, 0},
        {"5", 9, 0, 1},
        {"2147483647", 0, INT32_MAX, 10},
        {"-2147483648", 0, INT32_MIN, 11},
        {"2147483648", 0, INT32_MAX, 10},
        {"99999999999999999999999", 0, INT32_MAX, 23},
        {"-99999999999999999999999;", 0, INT32_MIN, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        size_t pos = c.Start;
        EXPECT_EQ(ScanInteger(c.Text, pos), c.Value);
        EXPECT_EQ(pos, c.End);
    }
}

// Only the last path component is cut, at its first dot. Dots in folder names stay, and a leading
// dot removes the whole name and leaves the folder.
TEST(StripExtension, CutsTheFileNameAtItsFirstDot) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"/maps/alps.jpg", "/maps/alps"},
        {"/maps/alps.tar.gz", "/maps/alps"},
        {"/my.maps/alps", "/my.maps/alps"},
        {"/my.maps/alps.cal", "/my.maps/alps"},
        {"alps", "alps"},
        {"alps.", "alps"},
        {"/maps/.hidden", "/maps/"},
        {"/maps/", "/maps/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripExtension(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace velmora
