#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace CorvelleUI {

// One entry of a list's page strip: a 1-based page number, or a gap.
struct PagerEntry {
    enum class Kind { page, ellipsis };
    Kind kind = Kind::ellipsis;
    int number = 0; // the page, for `page` only

    static PagerEntry page(int number) { return { Kind::page, number }; }
    static PagerEntry ellipsis() { return {}; }

    bool operator==(const PagerEntry& other) const
    {
        return kind == other.kind && (kind == Kind::ellipsis || number == other.number);
    }
};

// Cutting a list into numbered pages, and the strip of page numbers under it. Pure functions.
namespace ListPager {

    // Rows per page of the library, notes and calls pages.
    inline constexpr int pageSize = 20;

    // The number of pages `count` rows fill at `size` rows a page (sizes below 1 act as 1); an
    // empty list has one page.
    inline int pageCount(long long count, int size)
    {
        const auto rowsPerPage = size > 1 ? size : 1;
        const auto pages = static_cast<long long>(std::ceil(static_cast<double>(count) / rowsPerPage));
        return pages < 1 ? 1 : static_cast<int>(std::min<long long>(pages, 1LL << 30));
    }

    // The page actually shown when `page` is asked for: raised to 1, lowered to `pageCount`.
    inline int clampedPage(int page, int pageCount) { return std::clamp(page, 1, std::max(pageCount, 1)); }

    // The rows of page `page` (1-based; below 1 the first, past the end the last) and the
    // number of pages.
    template <class Row>
    std::pair<std::vector<Row>, int> page(const std::vector<Row>& rows, int page, int size)
    {
        const auto rowsPerPage = static_cast<std::size_t>(size > 1 ? size : 1);
        const auto count = static_cast<long long>(rows.size());
        const auto pages = static_cast<long long>(std::ceil(static_cast<double>(count) / rowsPerPage));
        if (pages < 1)
            return { {}, 1 };
        const auto index = page < 1 ? 0 : std::min<long long>(page, pages) - 1;
        const auto start = static_cast<std::size_t>(index) * rowsPerPage;
        if (start >= rows.size())
            return { {}, static_cast<int>(pages) };
        const auto end = std::min(rows.size(), start + rowsPerPage);
        return { std::vector<Row>(rows.begin() + static_cast<std::ptrdiff_t>(start),
                     rows.begin() + static_cast<std::ptrdiff_t>(end)),
            static_cast<int>(pages) };
    }

    // The page strip for `current` of `pageCount`: every page up to 7 pages; from 8, the first
    // and last pages and the current one with its neighbours, a gap wherever numbers are left
    // out.
    std::vector<PagerEntry> entries(int current, int pageCount);

} // namespace ListPager

} // namespace CorvelleUI
