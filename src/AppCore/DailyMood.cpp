#include "AppCore/DailyMood.h"

namespace AppCore {

namespace {

constexpr std::array<const char*, 5> dailyMoodTexts { "proud", "energetic", "cozy", "sleepy", "calm" };

constexpr unsigned sunday = 1;
constexpr unsigned saturday = 7;

} // namespace

std::string toString(DailyMood mood)
{
    return dailyMoodTexts.at(static_cast<std::size_t>(mood));
}

std::optional<DailyMood> dailyMoodFromString(std::string_view text)
{
    for (std::size_t i = 0; i < dailyMoodTexts.size(); ++i)
        if (text == dailyMoodTexts[i])
            return allDailyMoods[i];
    return std::nullopt;
}

DailyMood DailyMoodEngine::mood(
    Support::Date date, const Support::Calendar& calendar, bool proud, bool recentlyActive, bool dormant) const
{
    if (proud)
        return DailyMood::proud;
    const auto fields = calendar.fields(date);
    if (fields.weekday == saturday || fields.weekday == sunday)
        return DailyMood::cozy;
    const bool morning = fields.hour >= 6 && fields.hour <= 11;
    if (morning && recentlyActive)
        return DailyMood::energetic;
    if (dormant)
        return DailyMood::sleepy;
    if (fields.hour >= 6 && fields.hour <= 22)
        return DailyMood::calm;
    return DailyMood::sleepy;
}

} // namespace AppCore
