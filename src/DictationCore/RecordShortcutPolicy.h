#pragma once

#include <optional>

#include "Support/Date.h"

namespace DictationCore {

// What one use of the call-record gesture does, given where the call-recording flow stands:
// the same gesture asks for confirmation, starts, asks whether to stop, then stops. Pure.
struct RecordShortcutPolicy {
    enum class AppState { idle, confirmShowing, recording, stopConfirmShowing };
    enum class Action { showConfirm, confirmStart, showStopConfirm, confirmStop };

    static Action action(AppState state);
};

// Whether the balloon saying that the sign-in session expired may be shown again. Pure.
namespace SessionExpiredNudgeRule {
// True when there was no earlier nudge, or when at least `minimumIntervalSeconds` have passed
// since it (exactly the interval is enough).
bool shouldNudge(
    const std::optional<Support::Date>& lastNudge, const Support::Date& now, double minimumIntervalSeconds);
} // namespace SessionExpiredNudgeRule

} // namespace DictationCore
