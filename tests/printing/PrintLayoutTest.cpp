// The page arithmetic of map printouts on an A4 page at 300 dpi without
// margins: the map area is 180 x 242 mm (2126 x 2858 device pixels), less
// 10 % overlap 1913 x 2572 usable. A resolution of 25.4 m per pixel at
// 1:300000 prints one image pixel on one device pixel.
#include <gtest/gtest.h>

#include "PrintLayout.h"
#include "ScriptedPrompt.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

// At 1:300000, 25.4 m per pixel gives 25.4 m / 300000 = 0.0847 mm of paper per pixel. That equals
// 25.4 mm / 300, one dot at 300 dpi.
constexpr double kOnePixelResolution = 25.4;

TPrinterGeometry A4At300() {
    TPrinterGeometry g;
    // At 300 dpi, 2480 x 3508 dots are 210 x 297 mm; PageWidth matches the physical width.
    g.PhysWidth = 2480, g.PhysHeight = 3508;
    g.DpiX = g.DpiY = 300;
    g.HorzSizeMm = 210, g.VertSizeMm = 297;
    g.PageWidth = 2480;
    return g;
}

TPrintParams AtScale(int scale) {
    TPrintParams p;
    // kCustomPrintScale makes CustPrtScale the scale denominator.
    p.PrintScale = kCustomPrintScale;
    p.CustPrtScale = scale;
    return p;
}

TPrintPlan Plan(int width, int height, const TPrintParams& p = AtScale(300000),
                double resolution = kOnePixelResolution) {
    // The source is the rectangle from (0, 0) to (width, height) of a 100000-pixel image, so no
    // page reaches the image edge. The final false asks for a plan at scale rather than one fitted
    // to a page.
    return PlanPrintout(p, {0, 0, width, height}, 100000, 100000, resolution, A4At300(), false);
}

TEST(PrintLayout, PrintedSizeFollowsScaleResolutionAndDpi) {
    int64_t w = 0, h = 0;
    TPrinterGeometry g = A4At300();
    // A different vertical dpi shows that each axis converts with its own dpi.
    g.DpiY = 600;
    CalcPrintSize(1000, 500, ScaleFactors(10, 25000, g), w, h);
    // 10 m per pixel at 1:25000 is 0.4 mm of paper per pixel.
    EXPECT_EQ(w, 4724);  // 1000 * 0.4 mm at 300 dpi
    EXPECT_EQ(h, 4724);  // 500 * 0.4 mm at 600 dpi
    const TPrintPlan plan = Plan(100, 100);
    EXPECT_EQ(plan.Area.Width, 180);
    EXPECT_EQ(plan.Area.Height, 242);
    // Usable sizes are 90 % of the area: 2126 * 0.9 = 1913.4 and 2858 * 0.9 = 2572.2, both cut to
    // whole pixels.
    EXPECT_EQ(plan.UsableX, 1913);
    EXPECT_EQ(plan.UsableY, 2572);
}

TEST(PrintLayout, PageCountIsPrintedSizeDivUsableSizePlusOne) {
    struct Case {
        int width, height;
        int64_t across, down;
    };
    // A size of exactly one usable width already needs two pages. 1912 / 1913 = 0 gives 1 page,
    // 1913 / 1913 = 1 gives 2, 3825 / 1913 = 1 gives 2, 3826 / 1913 = 2 gives 3, and 7716 / 2572 =
    // 3 gives 4.
    for (const Case& c : {Case{1912, 2571, 1, 1}, Case{1913, 2572, 2, 2}, Case{3825, 100, 2, 1},
                          Case{3826, 100, 3, 1}, Case{100, 3 * 2572, 1, 4}}) {
        const TPrintPlan plan = Plan(c.width, c.height);
        ASSERT_EQ(plan.Problem, ppNone);
        EXPECT_EQ(plan.Width, c.width);
        EXPECT_EQ(plan.Across, c.across) << c.width;
        EXPECT_EQ(plan.Down, c.down) << c.height;
        // Pages split the printed size evenly: the step is the width divided by the page count.
        EXPECT_EQ(plan.StepX, c.width / c.across);
    }
}

TEST(PrintLayout, PagesAreNumberedDownEachColumnFirst) {
    // The source is 2000 x 5200 pixels starting at (10, 20). That gives 2000 / 1913 + 1 = 2 pages
    // across and 5200 / 2572 + 1 = 3 down.
    const TPrintPlan plan = PlanPrintout(AtScale(300000), {10, 20, 10 + 2000, 20 + 5200}, 3000, 6000,
                                         kOnePixelResolution, A4At300(), false);
    ASSERT_EQ(plan.Across, 2);
    ASSERT_EQ(plan.Down, 3);
    std::vector<std::string> texts;
    // The outer loop walks across and the inner one down, and the numbers still come out 1 to 6 in
    // order. So numbering runs down a column before moving right.
    for (int64_t i = 1; i <= plan.Across; ++i)
        for (int64_t j = 1; j <= plan.Down; ++j)
            texts.push_back(PageNumberText(plan.PageNumber(i, j), plan.Pages()));
    EXPECT_EQ(texts, (std::vector<std::string>{"1 [6]", "2 [6]", "3 [6]", "4 [6]", "5 [6]", "6 [6]"}));
    // Corners step from the source origin by width / Across and height / Down: 10 + 1000 and 20 +
    // 2 * 1733.
    EXPECT_EQ(plan.CornerX(2), 10 + 1000);
    EXPECT_EQ(plan.CornerY(3), 20 + 2 * (5200 / 3));
}

TEST(PrintLayout, NeighbouringPagesShareAtLeastTheOverlap) {
    // Each page's map area reaches past the next page's corner by at least
    // the overlap, so no strip of the map is left out.
    const TPrintPlan plan = Plan(9000, 9000);
    const TMapPartGeometry first =
        MapPartGeometry(A4At300(), plan.CornerX(1), plan.CornerY(1), plan.Factors, plan.Area, 100000, 100000);
    EXPECT_GE(first.X1 - plan.CornerX(2), first.X1 - first.X0 - plan.UsableX);
    EXPECT_GE(first.Y1 - plan.CornerY(2), first.Y1 - first.Y0 - plan.UsableY);
}

TEST(PrintLayout, MapPartEndsAtTheImageEdge) {
    const TPrintPlan plan = Plan(100, 100);
    const TMapPartGeometry inside = MapPartGeometry(A4At300(), 0, 0, plan.Factors, plan.Area, 3000, 3000);
    EXPECT_EQ(inside.OriginX, 177);  // 15 mm
    EXPECT_EQ(inside.OriginY, 413);  // 35 mm
    // At one image pixel per device pixel, a part starting at 0 spans the full 2126-pixel area
    // width.
    EXPECT_EQ(inside.X1, 2126);
    EXPECT_EQ(inside.Dw, 2126);
    // On a 3000 x 3000 image, a part starting at (2000, 2500) is cut at the image edge. It is 1000
    // wide and 500 high instead of the area size.
    const TMapPartGeometry edge = MapPartGeometry(A4At300(), 2000, 2500, plan.Factors, plan.Area, 3000, 3000);
    EXPECT_EQ(edge.X1, 3000);
    EXPECT_EQ(edge.Dw, 1000);
    EXPECT_EQ(edge.Y1, 3000);
    EXPECT_EQ(edge.Dh, 500);
    // Landmarks exactly on the part's edges are not drawn.
    EXPECT_EQ(edge.PartX(3000), edge.Dw);
    EXPECT_FALSE(edge.Inside(edge.PartX(2000), 10));
    EXPECT_FALSE(edge.Inside(edge.PartX(3000), 10));
    EXPECT_FALSE(edge.Inside(10, edge.PartY(3000)));
    EXPECT_TRUE(edge.Inside(edge.PartX(2001), edge.PartY(2999)));
}

TEST(PrintLayout, ProblemsAreFoundBeforeAnyPage) {
    TPrintParams wide = AtScale(300000);
    wide.SideMargin = 105;
    TPrintParams fullOverlap = AtScale(300000);
    fullOverlap.PageOverlap = 100;
    struct Case {
        TPrintPlan plan;
        TPrintProblem problem;
    };
    for (const Case& c :
         {Case{Plan(100, 100, AtScale(300000), 0), ppNoResolution},
          Case{Plan(100, 100, AtScale(0)), ppBadScale}, Case{Plan(100, 100, AtScale(-5)), ppBadScale},
          Case{Plan(100, 100, wide), ppNoRoom}, Case{Plan(100, 100, fullOverlap), ppNoRoom},
          Case{PlanPrintout(AtScale(300000), {5000, 0, 6000, 10}, 3000, 3000, 25.4, A4At300(), false),
               ppEmptySource}})
        EXPECT_EQ(c.plan.Problem, c.problem);
}

TEST(PrintLayout, FittedPlanFillsOnePageKeepingTheProportions) {
    // Fitting needs no resolution. The 4000 x 2000 source is scaled to the 2126-pixel area width
    // and half that height, with one factor for both axes.
    const TPrintPlan plan = PlanPrintout(TPrintParams{}, {0, 0, 4000, 2000}, 4000, 2000, 0, A4At300(), true);
    ASSERT_EQ(plan.Problem, ppNone);
    EXPECT_EQ(plan.Pages(), 1);
    EXPECT_EQ(plan.Width, 2126);   // the map area's width
    EXPECT_EQ(plan.Height, 1063);  // half of it
    EXPECT_DOUBLE_EQ(plan.Factors.X, plan.Factors.Y);
}

TEST(PrintLayout, TitlePlaceholderIsReplacedEverywhereInTheTitle) {
    // Only the exact upper-case placeholder is replaced, and each occurrence of it is.
    EXPECT_EQ(PrintedTitle("<%MAPTITLE%> (<%MAPTITLE%>)", "Alps"), "Alps (Alps)");
    EXPECT_EQ(PrintedTitle("<%maptitle%>", "Alps"), "<%maptitle%>");
    EXPECT_EQ(PrintedTitle("plain", "Alps"), "plain");
}

TEST(PrintLayout, QuestionsDecideWhetherAndHowToPrint) {
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(
        "[MSG_SEVERALMAPPARTS]=<%1%> x <%2%> = <%3%>|$$[MSG_PRINT_NORESOLUTION]=no resolution|$$"
        "[MSG_PRINT_BADSCALE]=bad 1:<%1%>|$$");
    const auto ask = [&](TScriptedPrompt& prompt, const TPrintParams& p, double resolution, int width) {
        // The source is 100 pixels high, so only the width decides the page count: 5000 / 1913 + 1
        // = 3 across, 1 down.
        return AskPrintout(prompt, bf, p, {0, 0, width, 100}, 10000, 10000, resolution, A4At300(), false);
    };
    TScriptedPrompt one;  // one page: no question
    // A single page is planned without asking anything.
    EXPECT_TRUE(ask(one, AtScale(300000), 25.4, 100));
    EXPECT_TRUE(one.MessageTexts().empty());
    TScriptedPrompt cancel;
    cancel.AnswerMessage(mrCancel);
    EXPECT_FALSE(ask(cancel, AtScale(300000), 25.4, 5000));
    EXPECT_EQ(cancel.MessageTexts(), std::vector<std::string>{"3 x 1 = 3"});
    TScriptedPrompt yes;
    yes.AnswerMessage(mrYes);
    EXPECT_EQ(ask(yes, AtScale(300000), 25.4, 5000)->Pages(), 3);
    TScriptedPrompt fit;
    fit.AnswerMessage(mrYes);
    // With resolution 0 the prompt offers fitting: yes gives a one-page fitted plan, and cancel
    // gives none.
    const auto fitted = ask(fit, AtScale(300000), 0, 5000);
    ASSERT_TRUE(fitted);
    EXPECT_TRUE(fitted->Fitted);
    EXPECT_EQ(fitted->Pages(), 1);
    TScriptedPrompt noFit;
    noFit.AnswerMessage(mrCancel);
    EXPECT_FALSE(ask(noFit, AtScale(300000), 0, 5000));
    TScriptedPrompt bad;
    // A bad scale is reported as a message, and no plan is returned without any answer being asked
    // for.
    EXPECT_FALSE(ask(bad, AtScale(0), 25.4, 100));
    EXPECT_EQ(bad.MessageTexts(), std::vector<std::string>{"bad 1:0"});
}

}  // namespace
}  // namespace velmora
