#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Support/Date.h"

namespace AppCore {

// The companion's mood of the day, which colours its idle behaviour.
enum class DailyMood {
    proud,
    energetic,
    cozy,
    sleepy,
    calm,
};

inline constexpr std::array<DailyMood, 5> allDailyMoods {
    DailyMood::proud,
    DailyMood::energetic,
    DailyMood::cozy,
    DailyMood::sleepy,
    DailyMood::calm,
};

std::string toString(DailyMood mood);
std::optional<DailyMood> dailyMoodFromString(std::string_view text);

template <class E> std::optional<E> fromString(std::string_view text);
template <> inline std::optional<DailyMood> fromString<DailyMood>(std::string_view text)
{
    return dailyMoodFromString(text);
}

// Chooses the mood of the day from the calendar and a few facts about the user. Deterministic:
// the same inputs always give the same mood.
struct DailyMoodEngine {
    // The hour and the weekend are those of `date` in `calendar` (Saturday and Sunday are the
    // weekend days).
    DailyMood mood(
        Support::Date date, const Support::Calendar& calendar, bool proud, bool recentlyActive, bool dormant) const;

    bool operator==(const DailyMoodEngine&) const = default;
};

} // namespace AppCore

template <> struct std::hash<AppCore::DailyMood> {
    std::size_t operator()(AppCore::DailyMood mood) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(mood));
    }
};
