#include "DictationCore/RecordShortcutPolicy.h"

#include <gtest/gtest.h>

using namespace DictationCore;
using State = RecordShortcutPolicy::AppState;
using Action = RecordShortcutPolicy::Action;

TEST(RecordShortcutPolicy, FourGesturesFromIdlePassThroughConfirmStartStopConfirmAndStop)
{
    const std::pair<State, Action> cycle[] = {
        { State::idle, Action::showConfirm },
        { State::confirmShowing, Action::confirmStart },
        { State::recording, Action::showStopConfirm },
        { State::stopConfirmShowing, Action::confirmStop },
    };
    for (const auto& [state, action] : cycle) {
        EXPECT_EQ(RecordShortcutPolicy::action(state), action);
    }
}

TEST(SessionExpiredNudgeRule, NudgesOnlyOnceTheMinimumIntervalHasPassed)
{
    const auto now = Support::Date::fromSecondsSince1970(1'800'000'000);
    struct Case {
        std::optional<Support::Date> last;
        double interval;
        bool expected;
    } cases[] = {
        { std::nullopt, 3600, true },
        { std::nullopt, 1e12, true },
        { now.addingSeconds(-3600), 3600, true },
        { now.addingSeconds(-3599), 3600, false },
        { now.addingSeconds(10), 1, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SessionExpiredNudgeRule::shouldNudge(c.last, now, c.interval), c.expected);
    }
}
