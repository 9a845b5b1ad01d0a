#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "AppCore/CompanionRows.h"
#include "AppCore/DailyMood.h"
#include "CorvelleUI/Room/RoomValues.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The room's texts and the takes its ceremonies ask for, made from plain values. Pure; any
// thread.
struct RoomLabels {
    // "This week: 1,234 words dictated · ~23 min of typing saved · 2 meetings noted."
    static std::string makeReceiptLine(std::int64_t weekWords, std::int64_t minutesSaved, std::int64_t meetings);
    // "Mar 5" in the calendar's zone.
    static std::string shortDateLabel(Support::Date date, const Support::Calendar& calendar);
    // "feeling: calm".
    static std::string moodLabel(AppCore::DailyMood mood);
    // What a ceremony that played while the user was away left behind, as the room lists it.
    static std::string awayLine(const AppCore::QueuedCeremony& ceremony);
    // The take a ceremony asks of the companion when it starts; none for a milestone.
    static std::optional<std::string> takeFor(const RoomPlayingCeremony& ceremony);
};

} // namespace CorvelleUI
