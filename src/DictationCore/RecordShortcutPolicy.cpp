#include "DictationCore/RecordShortcutPolicy.h"

namespace DictationCore {

RecordShortcutPolicy::Action RecordShortcutPolicy::action(AppState state)
{
    switch (state) {
    case AppState::idle:
        return Action::showConfirm;
    case AppState::confirmShowing:
        return Action::confirmStart;
    case AppState::recording:
        return Action::showStopConfirm;
    case AppState::stopConfirmShowing:
        return Action::confirmStop;
    }
    return Action::showConfirm;
}

bool SessionExpiredNudgeRule::shouldNudge(
    const std::optional<Support::Date>& lastNudge, const Support::Date& now, double minimumIntervalSeconds)
{
    if (!lastNudge) {
        return true;
    }
    return now.secondsSince(*lastNudge) >= minimumIntervalSeconds;
}

} // namespace DictationCore
