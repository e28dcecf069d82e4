/*
 * Checks the text helpers used when writing album pages and data files: HTML and file escaping,
 * file-name bases, caption codes, date and angle formatting, and the CRC and colour parsing behind
 * map names. Each test calls free functions with fixed inputs and compares exact strings, so no
 * state is shared between tests.
 */
#include <gtest/gtest.h>

#include "AlbumText.h"
#include "Crc32.h"
#include "KVL_GeoDB.h"

namespace velmora {
namespace {

TEST(AlbumText, EscapesForPagesAndForDataFiles) {
    // HtmlEscape replaces all five of <, >, &, double quote and single quote with entities.
    EXPECT_EQ(HtmlEscape("<b>\"Tom\" & 'Jerry'</b>"), "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;");
    // Non-ASCII characters by their code point, not by their UTF-8 bytes.
    EXPECT_EQ(FileEscape("K\xC3\xB6ln <1> \xE2\x82\xAC & x"), "K&#246;ln &lt;1&gt; &#8364; & x");
    EXPECT_EQ(FileEscape(std::string("\xF6", 1)), "&#246;");  // an older file's Windows-1252 byte
    // Unlike FileEscape, XmlFileEscape also escapes the ampersand; non-ASCII text still becomes a
    // numeric reference.
    EXPECT_EQ(XmlFileEscape("A & B \xC3\xA9"), "A &amp; B &#233;");
    // Each non-ASCII byte, space and slash becomes one underscore, so the two-byte character
    // yields two underscores.
    EXPECT_EQ(SafeLayerName("Espa\xC3\xB1" "a_La Paz/1"), "Espa__a_La_Paz_1");
}

TEST(AlbumText, BaseNamesStayPlainFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"beach.jpg", "beach"}, {"My photo.2006.jpg", "My photo"}, {"../../etc/passwd", "_"},
        {"a/b.jpg", "a_b"},     {".hidden.jpg", "_"},              {"c:\\x.jpg", "c__x"}};
    // AlbumBaseName cuts at the first dot and turns slashes, backslashes and colons into
    // underscores; "My photo.2006.jpg" keeps only "My photo", and names starting with a dot leave
    // nothing, which becomes "_".
    for (const auto& [name, base] : cases) EXPECT_EQ(AlbumBaseName(name), base) << name;
}

TEST(AlbumText, TitleCodesApplyAfterEscaping) {
    // Codes are applied to already escaped text: \n becomes <BR>, and each \fN opens a FONT SIZE
    // that is closed at the end.
    EXPECT_EQ(ApplyTitleCodes(HtmlEscape("Sun & sea\\nDay \\f2big\\f-1small")),
              "Sun &amp; sea<BR>Day <FONT SIZE=+2>big<FONT SIZE=-1>small</FONT></FONT>");
    // A backslash before any other letter is left as it is, so Windows paths survive.
    EXPECT_EQ(ApplyTitleCodes("C:\\folder"), "C:\\folder");
    // With no caption, TitleOf uses the keywords, and failing those the file name in brackets.
    EXPECT_EQ(TitleOf("", "", "x.jpg"), "[x.jpg]");
    EXPECT_EQ(TitleOf("", "k1;k2", "x.jpg"), "k1;k2");
}

TEST(AlbumText, DatesAndDegrees) {
    const double date = 45000.75;  // 2023-03-15 18:00
    EXPECT_EQ(FormatAlbumDate(date, "YYYY-MM-DD"), "2023-03-15");
    EXPECT_EQ(FormatAlbumDate(date, "dd.mm.yy HH:NN:SS"), "15.03.23 18:00:00");
    // A date outside the formattable range gives "unknown" instead of a year.
    EXPECT_EQ(FormatAlbumDate(-9999, "YYYY"), "unknown");
    // The first argument picks the style and the second the decimals; in the third case
    // 10.9999999999999 rounds up to a whole 11 with zero minutes and seconds.
    EXPECT_EQ(AngleToText(0, 2, -12.5), "-12.50\xC2\xB0");
    EXPECT_EQ(AngleToText(1, 1, 10.5), "10\xC2\xB0 30.0'");
    EXPECT_EQ(AngleToText(2, 0, 10.9999999999999), "11\xC2\xB0  0'   0\"");
    EXPECT_EQ(AngleToText(3, 3, 7.25), "7.250");
}

TEST(AlbumText, MapNamesUseTheIsoCrc) {
    // "123456789" is the standard CRC-32 check input, and CrcText prints eight upper-case hex
    // digits.
    EXPECT_EQ(CrcText(Crc32Of("123456789")), "CBF43926");
    uint32_t colour = 0;
    // Six hex digits read as 0xRRGGBB; text that is not hex, or an empty string, returns false.
    EXPECT_TRUE(ParseTagColour("FF0000", colour));
    EXPECT_EQ(colour, 0xFF0000u);
    EXPECT_FALSE(ParseTagColour("red", colour));
    EXPECT_FALSE(ParseTagColour("", colour));
}

}  // namespace
}  // namespace velmora
