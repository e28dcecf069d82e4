// Coordinate texts: the three notations both ways, their carries, and the
// clipboard's position text.
#include <gtest/gtest.h>

#include "PosCoordText.h"

using namespace velmora;

namespace {

TEST(PosCoordText, NotationsWithCarries) {
    const struct {
        double Degrees;
        const char* Decimal;
        const char* DegMin;
        const char* DegMinSec;
    } cases[] = {
        {48.137154, "48.137154", "48 08.2292", "48 08 13.75"},
        {-11.5, "11.500000", "11 30.0000", "11 30 00.00"},
        {0.9999999, "1.000000", "1 00.0000", "1 00 00.00"},  // 59.999994' rounds up to the next degree
        {179.99999, "179.999990", "179 59.9994", "179 59 59.96"},
        {0, "0.000000", "0 00.0000", "0 00 00.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCoord(c.Degrees, cnDecimal), c.Decimal);
        EXPECT_EQ(FormatCoord(c.Degrees, cnDegMin), c.DegMin);
        EXPECT_EQ(FormatCoord(c.Degrees, cnDegMinSec), c.DegMinSec);
    }
    // 48 + 8.2292/60 is about 48.137153. Leading, trailing and doubled blanks between the parts
    // are accepted.
    EXPECT_NEAR(*ParseCoord("48 08.2292", cnDegMin), 48.137153, 1e-6);
    EXPECT_NEAR(*ParseCoord(" 48  8 13.75 ", cnDegMinSec), 48.137153, 1e-6);
    EXPECT_EQ(*ParseCoord("7.25", cnDecimal), 7.25);
    // Each text is refused: a comma decimal, a sign, 60 minutes, fractional degrees before
    // minutes, too few or too many parts, and an empty text.
    for (const auto& [text, notation] : {std::pair<const char*, TCoordNotation>{"48,5", cnDecimal},
                                         {"-48.5", cnDecimal},
                                         {"48 60.0", cnDegMin},
                                         {"48.5 10", cnDegMin},
                                         {"48 10", cnDegMinSec},
                                         {"", cnDecimal},
                                         {"48 10 5 1", cnDegMinSec}})
        EXPECT_FALSE(ParseCoord(text, notation)) << text;
}

// 11°34.5' reads as 11 + 34.5/60 = 11.575. Keys match in any case and order, and blanks around '='
// and ';' are allowed. Latitude 95 and a hemisphere letter are refused, as is a text with no
// longitude.
TEST(PosCoordText, ClipboardText) {
    EXPECT_EQ(PositionClipboardText(48.137154, -11.5, 0), "lat=48.137154;long=-11.500000;height=0.000000");
    const auto p = ParsePositionClipboardText("Height = 545.5; LONG=11°34.5'; lat=-33.9");
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->Lat, -33.9);
    EXPECT_DOUBLE_EQ(p->Long, 11.575);
    EXPECT_DOUBLE_EQ(p->Height, 545.5);
    for (const char* bad : {"", "hello", "lat=48", "lat=95;long=10", "lat=48N;long=10", "lat=x;long=y"})
        EXPECT_FALSE(ParsePositionClipboardText(bad)) << bad;
}

}  // namespace
