// The chips' flow: left to right, wrapping below the tallest chip of a row, an over-wide chip
// alone on its row.
#include "CorvelleUI/Assistant/ChipFlowLayout.h"

#include <gtest/gtest.h>

namespace ChipFlowLayoutTests {

using CorvelleUI::ChipFlowLayout::Arrangement;
using CorvelleUI::ChipFlowLayout::arrange;
using CorvelleUI::ChipFlowLayout::openWidth;

TEST(ChipFlowLayout, PlacesChipsInRowsAsTheWidthAllows)
{
    struct Case {
        const char* name;
        std::vector<QSizeF> sizes;
        qreal width;
        Arrangement expected;
    };
    const std::vector<Case> cases {
        { "no chips", {}, 300, { {}, { 0, 0 } } },
        { "no chips under an open width", {}, openWidth, { {}, { 0, 0 } } },
        { "three chips in one row are their widths plus two gaps", { { 50, 20 }, { 60, 20 }, { 70, 20 } }, 300,
            { { { 0, 0 }, { 56, 0 }, { 122, 0 } }, { 192, 20 } } },
        { "an exact fit stays on the row", { { 50, 20 }, { 60, 20 }, { 70, 20 } }, 192,
            { { { 0, 0 }, { 56, 0 }, { 122, 0 } }, { 192, 20 } } },
        { "one point short wraps the last chip", { { 50, 20 }, { 60, 20 }, { 70, 20 } }, 191,
            { { { 0, 0 }, { 56, 0 }, { 0, 26 } }, { 116, 46 } } },
        { "a wrapped row starts 6 below the tallest chip", { { 50, 20 }, { 60, 30 }, { 70, 18 } }, 150,
            { { { 0, 0 }, { 56, 0 }, { 0, 36 } }, { 116, 54 } } },
        { "chips of a row share its top edge", { { 40, 10 }, { 40, 30 } }, 200,
            { { { 0, 0 }, { 46, 0 } }, { 86, 30 } } },
        { "an open width keeps every chip on one row",
            { { 500, 20 }, { 600, 20 }, { 700, 20 } }, openWidth,
            { { { 0, 0 }, { 506, 0 }, { 1112, 0 } }, { 1812, 20 } } },
        { "an over-wide first chip stays alone and the next one wraps", { { 400, 20 }, { 50, 20 } }, 300,
            { { { 0, 0 }, { 0, 26 } }, { 400, 46 } } },
        { "an over-wide chip after another moves to a row of its own", { { 50, 20 }, { 400, 24 }, { 30, 20 } }, 300,
            { { { 0, 0 }, { 0, 26 }, { 0, 56 } }, { 400, 76 } } },
        { "a width of zero puts each chip on its own row", { { 50, 20 }, { 60, 22 } }, 0,
            { { { 0, 0 }, { 0, 26 } }, { 60, 48 } } },
    };
    for (const auto& c : cases) {
        const auto arrangement = arrange(c.sizes, c.width, 6);
        EXPECT_EQ(arrangement.positions, c.expected.positions) << c.name;
        EXPECT_EQ(arrangement.size, c.expected.size) << c.name;
    }
}

} // namespace ChipFlowLayoutTests
