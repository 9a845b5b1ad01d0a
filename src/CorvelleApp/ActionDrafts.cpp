#include "CorvelleApp/ActionDrafts.h"

#include <algorithm>

namespace CorvelleApp {

Support::Date EventDraft::effectiveEnd(
    Support::Date start, std::optional<Support::Date> end, std::optional<std::int64_t> durationMinutes)
{
    if (end && *end > start) {
        return *end;
    }
    if (durationMinutes) {
        // In floating point, so a duration of any size clamps to the last date instead of
        // overflowing on its way to seconds.
        return start.addingSeconds(static_cast<double>(std::max<std::int64_t>(*durationMinutes, 1)) * 60.0);
    }
    return start.addingSeconds(1800);
}

} // namespace CorvelleApp
