#pragma once
// Ordering the rows of the database view (and of other text grids) by the
// text of one column, as the grid's header click does: texts compared in
// lower case byte by byte, so the zero-padded number columns sort
// numerically and the fixed-point columns textually ("-10.000000" before
// "-9.000000").
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Negative, 0 or positive as `a` sorts before, with or after `b`: ASCII
// letters lowered, then bytes compared as unsigned values; a text that is a
// prefix of the other sorts first.
int CompareCellTexts(std::string_view a, std::string_view b);

// Shell sort of the positions 0..count-1: the gap starts at half the count
// and is halved down to 1; at every gap passes are repeated until one makes
// no exchange. `compare(i, j)` compares the items at original positions i
// and j. Returns the original positions in their new order. Not stable:
// equal items may change places, which is why a second column can decide.
std::vector<size_t> ShellSortOrder(size_t count, const std::function<int(size_t, size_t)>& compare);

struct TViewSort {
    int Column = -1;        // -1: unsorted (the order the rows were filled in)
    bool Descending = false;
    int SecondColumn = -1;  // decides between equal texts of Column; -1 none
    bool operator==(const TViewSort&) const = default;
};

// The order of `rows` (positions into it) under `sort`; the identity when
// sort.Column < 0. `Row` must allow `row[column]` giving a string.
template <class Row>
std::vector<size_t> ViewSortOrder(const std::vector<Row>& rows, const TViewSort& sort);

// ---- implementation

// Lower-cased copies of one column, so that the sort lowers each text once.
std::vector<std::string> LoweredColumn(size_t count, const std::function<const std::string&(size_t)>& cell);
std::vector<size_t> SortOrderOfKeys(const std::vector<std::string>& first,
                                    const std::vector<std::string>* second, bool descending);

template <class Row>
std::vector<size_t> ViewSortOrder(const std::vector<Row>& rows, const TViewSort& sort) {
    if (sort.Column < 0) {
        std::vector<size_t> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        return order;
    }
    const auto column = [&](int c) {
        return LoweredColumn(rows.size(), [&](size_t i) -> const std::string& { return rows[i][size_t(c)]; });
    };
    const std::vector<std::string> first = column(sort.Column);
    if (sort.SecondColumn < 0) return SortOrderOfKeys(first, nullptr, sort.Descending);
    const std::vector<std::string> second = column(sort.SecondColumn);
    return SortOrderOfKeys(first, &second, sort.Descending);
}

}  // namespace velmora
