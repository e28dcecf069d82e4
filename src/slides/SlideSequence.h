#pragma once
// Which slide the player shows next: a 1-based counter over the n rows of
// the slide list, in list order or in a random order drawn when the player
// opens, with or without starting again after the last slide.
#include <cstdint>
#include <random>
#include <vector>

namespace velmora {

// n times, the values at two positions drawn uniformly from 1..n swap.
std::vector<int> RandomSlideOrder(int n, std::mt19937& random);

class TSlideSequence {
public:
    // A fresh random order is drawn from `seed`; it is used only while
    // `random` is on.
    TSlideSequence(int rows, bool loop, bool random, uint32_t seed);

    int Rows() const { return rows_; }
    int Counter() const { return counter_; }
    const std::vector<int>& Order() const { return order_; }
    void SetLoop(bool loop) { loop_ = loop; }
    void SetRandom(bool random) { random_ = random; }

    // Advances and returns the 0-based slide-list row to show; -1 when the
    // show has ended (past the last slide without looping).
    int Next();
    // Goes back one slide (from the first to the last) and returns its row.
    int Previous();
    // The current slide's row again.
    int Again();
    // The row that Next() would return, without advancing; -1 at the end.
    int PeekNext() const;

private:
    int RowAt(int counter) const;

    int rows_;
    bool loop_;
    bool random_;
    int counter_ = 0;
    std::vector<int> order_;
};

}  // namespace velmora
