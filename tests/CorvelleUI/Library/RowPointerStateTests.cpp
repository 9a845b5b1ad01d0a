#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Library/RowPointerState.h"

namespace {

using CorvelleUI::RowPointerState;

// One pointer event and what the state holds after it.
struct PointerStep {
    const char* event; // "enter", "leave", "confirm", "keep"
    const char* row;
    const char* hovered;
    const char* confirming;
};

TEST(RowPointerState, FollowsEnterLeaveConfirmAndKeepAsTheTableSays)
{
    const std::vector<std::vector<PointerStep>> walks {
        // A leave of the row under the pointer ends the hover.
        { { "enter", "a", "a", "" }, { "leave", "a", "", "" } },
        // A fast move from A to B: B's enter comes before A's leave, and B keeps the hover.
        { { "enter", "a", "a", "" }, { "enter", "b", "b", "" }, { "leave", "a", "b", "" }, { "leave", "b", "", "" } },
        // The confirmation stays while the pointer leaves, and moves to the next row's trash.
        { { "enter", "a", "a", "" }, { "confirm", "a", "a", "a" }, { "leave", "a", "", "a" },
            { "enter", "b", "b", "a" }, { "confirm", "b", "b", "b" }, { "keep", "", "b", "" } },
        // Keep with nothing confirming changes nothing; a stale leave of a row never entered neither.
        { { "keep", "", "", "" }, { "leave", "z", "", "" }, { "confirm", "c", "", "c" }, { "confirm", "c", "", "c" } },
    };
    for (std::size_t walk = 0; walk < walks.size(); ++walk) {
        RowPointerState state;
        for (std::size_t step = 0; step < walks[walk].size(); ++step) {
            const auto& entry = walks[walk][step];
            SCOPED_TRACE("walk " + std::to_string(walk) + " step " + std::to_string(step));
            const QString row = QString::fromLatin1(entry.row);
            const std::string event = entry.event;
            if (event == "enter")
                state.enter(row);
            else if (event == "leave")
                state.leave(row);
            else if (event == "confirm")
                state.confirm(row);
            else
                state.keep();
            EXPECT_EQ(state.hoveredID(), QString::fromLatin1(entry.hovered));
            EXPECT_EQ(state.confirmingID(), QString::fromLatin1(entry.confirming));
        }
    }
}

} // namespace
