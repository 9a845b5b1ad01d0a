#pragma once

#include "Support/Date.h"

namespace AppCore {

// Whether the companion should be asleep for the night. Pure; the caller reads the time.
struct SleepScheduleRule {
    // The night lasts until this many hours after the start of the day.
    static constexpr double nightEndsAfterHours = 6;

    // True before the night's end (the start of `now`'s day in `calendar` plus six hours),
    // and after it exactly while `lastInput` is still before that end: the first input after
    // the night wakes the companion. False when the calendar cannot produce the end.
    bool isAsleep(Support::Date now, const Support::Calendar& calendar, Support::Date lastInput) const;

    bool operator==(const SleepScheduleRule&) const = default;
};

} // namespace AppCore
