// The player's order of slides: stepping forward and back, the end of a
// show without looping, and the random order.
#include <gtest/gtest.h>

#include <algorithm>

#include "SlideSequence.h"

namespace velmora::test {
namespace {

std::vector<int> Steps(TSlideSequence& s, const std::string& keys) {
    std::vector<int> rows;
    for (char k : keys) rows.push_back(k == 'n' ? s.Next() : k == 'p' ? s.Previous() : s.Again());
    return rows;
}

TEST(SlideSequence, PreviousWrapsNextEndsOrLoops) {
    struct Case {
        int Rows;
        bool Loop;
        std::string Keys;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {3, false, "np", {0, 2}},               // previous on the first slide shows the last
        {3, false, "nnp", {0, 1, 0}},           // and on the second the first, not the end
        {3, false, "nnnn", {0, 1, 2, -1}},      // past the last without looping: the end
        {3, true, "nnnn", {0, 1, 2, 0}},        // with looping slide 1 follows
        {3, true, "nnpa", {0, 1, 0, 0}},        // back one, then the same again
        {1, false, "npa", {0, 0, 0}},
        {0, true, "npa", {-1, -1, -1}},
    };
    for (const Case& k : cases) {
        TSlideSequence s(k.Rows, k.Loop, false, 1);
        EXPECT_EQ(Steps(s, k.Keys), k.Expected) << k.Rows << " " << k.Keys;
    }
}

TEST(SlideSequence, RandomOrderShowsEverySlideOncePerCycleInTheDrawnOrder) {
    TSlideSequence s(20, true, true, 7);
    std::vector<int> order = s.Order();
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i + 1);
    EXPECT_NE(order, sorted) << "20 swaps left the order as it was";
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(s.PeekNext(), order[static_cast<size_t>(i)] - 1);
            EXPECT_EQ(s.Next(), order[static_cast<size_t>(i)] - 1);
        }
    EXPECT_NE(TSlideSequence(20, true, true, 8).Order(), order) << "each opening draws anew";
}

}  // namespace
}  // namespace velmora::test
