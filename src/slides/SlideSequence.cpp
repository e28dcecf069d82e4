#include "SlideSequence.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace velmora {

std::vector<int> RandomSlideOrder(int n, std::mt19937& random) {
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 1);
    if (n < 2) return order;
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int i = 0; i < n; ++i) {
        const int a = pick(random);
        const int b = pick(random);
        std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
    }
    return order;
}

TSlideSequence::TSlideSequence(int rows, bool loop, bool random, uint32_t seed)
    : rows_(std::max(rows, 0)), loop_(loop), random_(random) {
    std::mt19937 generator(seed);
    order_ = RandomSlideOrder(rows_, generator);
}

int TSlideSequence::RowAt(int counter) const {
    return (random_ ? order_[static_cast<size_t>(counter - 1)] : counter) - 1;
}

int TSlideSequence::PeekNext() const {
    if (rows_ == 0) return -1;
    int c = counter_ + 1;
    if (c > rows_) {
        if (!loop_) return -1;
        c = 1;
    }
    return RowAt(c);
}

int TSlideSequence::Next() {
    if (rows_ == 0) return -1;
    if (++counter_ > rows_) {
        if (!loop_) {
            counter_ = rows_;
            return -1;
        }
        counter_ = 1;
    }
    return RowAt(counter_);
}

// From the second slide the counter goes back by one; stepping back by two
// and then forward, with n added below 1, would land on n + 1 there and end
// a show without looping.
int TSlideSequence::Previous() {
    if (rows_ == 0) return -1;
    counter_ = counter_ <= 1 ? rows_ : counter_ - 1;
    return RowAt(counter_);
}

int TSlideSequence::Again() {
    if (rows_ == 0) return -1;
    counter_ = std::max(counter_, 1);
    return RowAt(counter_);
}

}  // namespace velmora
