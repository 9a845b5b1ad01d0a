#include "AppCore/SleepScheduleRule.h"

#include <exception>
#include <optional>

namespace AppCore {

bool SleepScheduleRule::isAsleep(Support::Date now, const Support::Calendar& calendar, Support::Date lastInput) const
{
    std::optional<Support::Date> cutOff;
    try {
        // Six elapsed hours from the day's start: on a night with a daylight-saving change
        // the cut-off's wall-clock time moves with the change.
        cutOff = calendar.startOfDay(now).addingSeconds(nightEndsAfterHours * 3600);
    } catch (const std::exception&) {
        return false;
    }
    if (now < *cutOff)
        return true;
    return lastInput < *cutOff;
}

} // namespace AppCore
