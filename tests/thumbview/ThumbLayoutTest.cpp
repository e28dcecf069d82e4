// The strip's grid: columns, scrolling, hit testing, slide corners and the
// selection rules.
#include <gtest/gtest.h>

#include "ThumbLayout.h"

namespace velmora::test {
namespace {

// A strip as the main window's catalogue strip: slides 120, distance 2,
// margin 5 (pitch 132).
TThumbLayout CatalogueStrip(int width, int height, int max) {
    // Each test gets its own layout by value, so changes to one layout never reach another test.
    TThumbLayout l;
    l.SetControlSize(width, height);
    l.SetSlideDistance(2);
    l.SetSlideMargin(5);
    l.SetMax(max);
    return l;
}

TEST(ThumbLayout, DefaultsAndClamps) {
    TThumbLayout l;
    EXPECT_EQ(l.Min(), 1);
    EXPECT_EQ(l.Max(), 100);
    EXPECT_EQ(l.SlideSize(), 120);
    // The default pitch is 136, four more than the catalogue strip's 132 with margin 5.
    EXPECT_EQ(l.Pitch(), 120 + 2 + 14);
    EXPECT_DOUBLE_EQ(l.ScrollPos(), 1.0);
    EXPECT_EQ(l.SelectMode(), ssmMultiple);
    EXPECT_EQ(l.Anchor(), 0);

    // Member pointers let one table drive each setter together with its getter.
    struct TCase {
        const char* What;
        int Value;
        int Expected;
        bool (TThumbLayout::*Set)(int);
        int (TThumbLayout::*Get)() const;
    };
    // The setters clamp and do not reject: Max at least 1, Min within 1 to Max, slide size from 50
    // up to 260 for a default layout, and distance and margin from 0 to 100.
    const TCase cases[] = {
        {"max below 1", 0, 1, &TThumbLayout::SetMax, &TThumbLayout::Max},
        {"min above max", 500, 100, &TThumbLayout::SetMin, &TThumbLayout::Min},
        {"min below 1", -3, 1, &TThumbLayout::SetMin, &TThumbLayout::Min},
        {"slide size below 50", 10, 50, &TThumbLayout::SetSlideSize, &TThumbLayout::SlideSize},
        {"slide size beyond the width", 400, 260, &TThumbLayout::SetSlideSize, &TThumbLayout::SlideSize},
        {"distance above 100", 130, 100, &TThumbLayout::SetSlideDistance, &TThumbLayout::SlideDistance},
        {"distance below 0", -1, 0, &TThumbLayout::SetSlideDistance, &TThumbLayout::SlideDistance},
        {"margin above 100", 101, 100, &TThumbLayout::SetSlideMargin, &TThumbLayout::SlideMargin},
    };
    for (const TCase& c : cases) {
        // A fresh layout per case keeps one clamp from affecting the next.
        TThumbLayout t;
        (t.*c.Set)(c.Value);
        EXPECT_EQ((t.*c.Get)(), c.Expected) << c.What;
    }
    TThumbLayout m;
    m.SetMax(10);
    m.SetMin(4);
    // Max is 10, then Min is set to 4, so SetMax(2) stops at Min and leaves Max at 4.
    m.SetMax(2);
    EXPECT_EQ(m.Max(), 4) << "max never below min";
}

// For example, width 282 gives (282 + 2 - 20) div 132 = 2 columns, while 281 gives 263 div 132 =
// 1. Height 131 gives 0 + 1 = 1 row, and 132 gives 2.
TEST(ThumbLayout, ColumnsAndRowsFollowTheSize) {
    struct TCase {
        int Width, Height, Columns, Rows;
    };
    // columns = (width + 2 - 20) div 132, at least 1; rows = height div 132 + 1
    const TCase cases[] = {{100, 100, 1, 1}, {281, 700, 1, 6}, {282, 700, 2, 6}, {413, 131, 2, 1},
                           {414, 132, 3, 2}, {546, 400, 4, 4}};
    for (const TCase& c : cases) {
        const TThumbLayout l = CatalogueStrip(c.Width, c.Height, 50);
        EXPECT_EQ(l.Columns(), c.Columns) << c.Width;
        EXPECT_EQ(l.Rows(), c.Rows) << c.Height;
    }
}

// The position is the first slide of the row plus the part of the row reached. Slide 8 with three
// columns lies one slide into the row of 7, giving 7 + 1/3. Slide 3.5 with two columns gives 3 +
// 0.5 / 2 = 3.25.
TEST(ThumbLayout, ScrollToSlideTopsTheRowThatHoldsIt) {
    struct TCase {
        int Columns;
        double Slide;
        double Pos;
    };
    const TCase cases[] = {
        {3, 7, 7},            // the first slide of a row tops it
        {3, 8, 7 + 1.0 / 3},  // a slide further right scrolls a third of the row
        {2, 4, 3.5},          // slide 4 with 2 columns: half a row past 3
        {2, 3.5, 3.25},       // a fractional slide scrolls part of a row
        {1, 5, 5},
        {3, 0, 1},            // clamped to Min
        {3, 500, 49 + 1.0 / 3},  // clamped to Max (50): row of 49, 50
    };
    for (const TCase& c : cases) {
        TThumbLayout l = CatalogueStrip(132 * c.Columns + 18, 700, 50);
        ASSERT_EQ(l.Columns(), c.Columns);
        l.ScrollToSlide(c.Slide);
        EXPECT_NEAR(l.ScrollPos(), c.Pos, 1e-12) << c.Columns << " columns, slide " << c.Slide;
        TThumbLayout again = l;
        // ScrollToSlide returns false when the position does not change. Scrolling a copy to its
        // own SlidePosition therefore shows that the two map back onto each other.
        EXPECT_FALSE(again.ScrollToSlide(again.SlidePosition())) << "SlidePosition is the inverse";
    }
}

TEST(ThumbLayout, HalfScrolledRowShowsItsSlidesShiftedUp) {
    TThumbLayout l = CatalogueStrip(300, 300, 20);
    ASSERT_EQ(l.Columns(), 2);
    l.ScrollToSlide(4);
    ASSERT_DOUBLE_EQ(l.ScrollPos(), 3.5);
    // Position 3.5 with two columns is half a row past slide 3, so every slide is drawn 66 pixels
    // higher (half the pitch of 132): 12 - 66 = -54.
    EXPECT_EQ(l.RowShift(), 66);
    // Three rows of two columns show slides 3 to 8, listed column by column.
    const std::vector<TSlidePlace> places = l.VisibleSlides();
    // rows = 300 div 132 + 1 = 3; column by column
    const std::vector<TSlidePlace> expected = {{3, 10, -54}, {5, 10, 78}, {7, 10, 210},
                                               {4, 142, -54}, {6, 142, 78}, {8, 142, 210}};
    EXPECT_EQ(places, expected);
    EXPECT_EQ(l.SlideOrigin(3), (TSlidePoint{10, -54}));
    EXPECT_EQ(l.SlideOrigin(6), (TSlidePoint{142, 78}));
}

// SlideAt returns 0 where there is no slide. Slide 1's box runs from x 10 to 140 and y 12 to 142
// inclusive, 130 pixels, which is 120 plus twice the margin. The point at 200, 280 would be slide
// 6, but Max is 5.
TEST(ThumbLayout, SlideAtFindsBoxesAndRejectsGapsAndBorders) {
    TThumbLayout l = CatalogueStrip(300, 300, 5);
    ASSERT_EQ(l.Columns(), 2);
    struct TCase {
        int X, Y, Slide;
        const char* What;
    };
    // Row 1 boxes: y 12..142, columns x 10..140 and 142..272.
    const TCase cases[] = {
        {10, 12, 1, "top-left corner of slide 1"},
        {140, 142, 1, "bottom-right corner of slide 1"},
        {141, 50, 0, "the gap between the columns"},
        {142, 50, 2, "slide 2"},
        {50, 11, 0, "above the first row's box"},
        {50, 144, 3, "second row"},
        {200, 150, 4, "second row, second column"},
        {50, 280, 5, "third row"},
        {200, 280, 0, "slide 6 is beyond Max"},
        {5, 50, 0, "left border"},
        {50, 295, 0, "bottom border"},
        {280, 50, 0, "beyond the last column's box"},
    };
    for (const TCase& c : cases) EXPECT_EQ(l.SlideAt(c.X, c.Y), c.Slide) << c.What;
    // Every visible slide's origin lies inside its own box.
    for (const TSlidePlace& p : l.VisibleSlides()) {
        // Slides pushed partly above the strip are skipped; each of the others must be found one
        // pixel inside its origin.
        if (p.Y >= 10) {
            EXPECT_EQ(l.SlideAt(p.X + 1, p.Y + 1), p.Slide);
        }
    }
}

TEST(ThumbLayout, ColumnChangeScrollsAgain) {
    TThumbLayout l = CatalogueStrip(300, 300, 50);
    l.ScrollToSlide(8);
    ASSERT_DOUBLE_EQ(l.ScrollPos(), 7.5);
    // Widening to 432 pixels gives (432 + 2 - 20) div 132 = 3 columns.
    l.SetControlSize(432, 300);
    ASSERT_EQ(l.Columns(), 3);
    // ScrollToSlide(7.5) with three columns: row of 7, a sixth past it
    EXPECT_NEAR(l.ScrollPos(), 7 + 0.5 / 3, 1e-12);
}

// In multiple mode a plain click selects only that slide and moves the anchor. Ctrl toggles a
// slide and keeps the anchor. Shift adds the slides from the anchor to the click and moves the
// anchor there; with no anchor (0) it selects just the clicked slide. Clicks on 0 or past Max
// change nothing.
TEST(ThumbLayout, SelectionRulesPerMode) {
    struct TClick {
        int Slide;
        bool Ctrl, Shift;
    };
    struct TCase {
        const char* What;
        TSlideSelectMode Mode;
        std::vector<TClick> Clicks;
        std::vector<int> Selected;
        int Anchor;
    };
    const TCase cases[] = {
        {"disabled", ssmDisabled, {{3, false, false}}, {}, 0},
        {"single keeps one", ssmSingle, {{3, false, false}, {5, true, false}}, {5}, 5},
        {"single ignores a click beside the slides", ssmSingle, {{3, false, false}, {0, false, false}}, {3}, 3},
        {"multiple, plain click", ssmMultiple, {{3, false, false}, {5, false, false}}, {5}, 5},
        {"shift range backwards", ssmMultiple, {{4, false, false}, {2, false, true}}, {2, 3, 4}, 2},
        {"then ctrl toggles", ssmMultiple, {{4, false, false}, {2, false, true}, {3, true, false}}, {2, 4}, 2},
        {"ctrl adds", ssmMultiple, {{1, false, false}, {6, true, false}}, {1, 6}, 1},
        {"ctrl removes", ssmMultiple, {{1, false, false}, {1, true, false}}, {}, 1},
        {"shift without anchor", ssmMultiple, {{5, false, true}}, {5}, 5},
        {"shift adds a range to the selection", ssmMultiple, {{2, false, false}, {9, true, false}, {4, false, true}},
         {2, 3, 4, 9}, 4},
        {"outside the range", ssmMultiple, {{3, false, false}, {0, false, false}, {11, false, false}}, {3}, 3},
    };
    for (const TCase& c : cases) {
        TThumbLayout l = CatalogueStrip(300, 300, 10);
        l.SetSelectMode(c.Mode);
        for (const TClick& click : c.Clicks) l.ClickSelect(click.Slide, click.Ctrl, click.Shift);
        EXPECT_EQ(l.SelectedSlides(), c.Selected) << c.What;
        EXPECT_EQ(l.Anchor(), c.Anchor) << c.What;
    }
}

TEST(ThumbLayout, RangeChangeKeepsTheBitsOfSlidesThatStay) {
    TThumbLayout l = CatalogueStrip(300, 300, 10);
    for (int s : {2, 5, 9}) l.SetSelected(s, true);
    // Shrinking the range drops the bits of slides outside it for good: raising Max back to 20
    // does not bring slide 9 back.
    l.SetMax(6);
    EXPECT_EQ(l.SelectedSlides(), (std::vector<int>{2, 5}));
    l.SetMin(3);
    EXPECT_EQ(l.SelectedSlides(), (std::vector<int>{5}));
    EXPECT_FALSE(l.Selected(2));
    EXPECT_FALSE(l.SetSelected(1, true)) << "outside Min..Max";
    l.SetMax(20);
    EXPECT_EQ(l.SelectedSlides(), (std::vector<int>{5}));
    // ClearSelection reports whether anything was selected.
    EXPECT_TRUE(l.ClearSelection());
    EXPECT_FALSE(l.ClearSelection());
}

TEST(ThumbLayout, DragStartsOnlyBeyondTenPixels) {
    struct TCase {
        int Dx, Dy;
        bool Starts;
    };
    const TCase cases[] = {{10, 0, false}, {0, -10, false}, {6, 8, false}, {11, 0, true}, {8, 7, true}, {-7, -8, true}};
    // The cases fit a straight-line distance above 10 pixels: 6,8 is exactly 10 and does not start
    // a drag, while 8,7 is about 10.6 and does.
    for (const TCase& c : cases) EXPECT_EQ(DragStarts(c.Dx, c.Dy), c.Starts) << c.Dx << "," << c.Dy;
}

}  // namespace
}  // namespace velmora::test
