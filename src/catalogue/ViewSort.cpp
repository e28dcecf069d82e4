/*
 * Produces case-insensitive sort orders for table columns, folding only ASCII letters.
 * ShellSortOrder returns a permutation of row indices rather than moving rows. LoweredColumn
 * lowers a column once, so SortOrderOfKeys can compare with memcmp, break ties with an optional
 * second key column, and negate the result for descending order.
 */
#include "ViewSort.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Both texts are lowered already.
int CompareBytes(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c;
    // When one text is a prefix of the other, the shorter one sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

int CompareCellTexts(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = Lower(static_cast<unsigned char>(b[i]));
        // Bytes compare unsigned, so UTF-8 bytes from 0x80 up sort after all ASCII and keep their
        // case.
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<size_t> ShellSortOrder(size_t count, const std::function<int(size_t, size_t)>& compare) {
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    // The gaps halve, so a count of 10 gives 5, 2 and 1. Each gap repeats its passes until none
    // swaps, and the gap-1 passes finish the sort. Equal keys may not keep their original order.
    for (size_t gap = count / 2; gap > 0; gap /= 2) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (size_t i = 0; i + gap < count; ++i) {
                if (compare(order[i], order[i + gap]) > 0) {
                    std::swap(order[i], order[i + gap]);
                    exchanged = true;
                }
            }
        }
    }
    return order;
}

std::vector<std::string> LoweredColumn(size_t count, const std::function<const std::string&(size_t)>& cell) {
    std::vector<std::string> keys(count);
    for (size_t i = 0; i < count; ++i) {
        keys[i] = cell(i);
        for (char& c : keys[i]) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
    }
    return keys;
}

std::vector<size_t> SortOrderOfKeys(const std::vector<std::string>& first,
                                    const std::vector<std::string>* second, bool descending) {
    return ShellSortOrder(first.size(), [&](size_t i, size_t j) {
        int c = CompareBytes(first[i], first[j]);
        if (c == 0 && second != nullptr) c = CompareBytes((*second)[i], (*second)[j]);
        // Negating keeps ties at 0 in both directions.
        return descending ? -c : c;
    });
}

}  // namespace velmora
