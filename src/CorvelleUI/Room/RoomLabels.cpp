#include "CorvelleUI/Room/RoomLabels.h"

#include <algorithm>
#include <array>

#include "CharacterKit/CeremonyDirector.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"

namespace CorvelleUI {

namespace {

constexpr std::array<const char*, 12> roomMonthAbbreviations { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
    "Sep", "Oct", "Nov", "Dec" };

} // namespace

std::string RoomLabels::makeReceiptLine(std::int64_t weekWords, std::int64_t minutesSaved, std::int64_t meetings)
{
    using DisplayFormatting::groupedNumberString;
    return "This week: " + groupedNumberString(weekWords) + " words dictated \u00B7 ~"
        + groupedNumberString(minutesSaved) + " min of typing saved \u00B7 " + groupedNumberString(meetings)
        + " meetings noted.";
}

std::string RoomLabels::shortDateLabel(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    const auto month = std::clamp<unsigned>(fields.month, 1, 12);
    return std::string(roomMonthAbbreviations[month - 1]) + " " + std::to_string(fields.day);
}

std::string RoomLabels::moodLabel(AppCore::DailyMood mood)
{
    return "feeling: " + AppCore::toString(mood);
}

std::string RoomLabels::awayLine(const AppCore::QueuedCeremony& ceremony)
{
    const auto kind = CharacterKit::ceremonyIDFromString(ceremony.cerID);
    switch (kind.value_or(CharacterKit::CeremonyID::milestone)) {
    case CharacterKit::CeremonyID::firstDictation:
        return "his first work \u2014 kept safe.";
    case CharacterKit::CeremonyID::baptism:
        return "he took his name: " + ceremony.payload.value_or("his own") + ".";
    case CharacterKit::CeremonyID::founding:
        return "the Founding coat arrived \u2014 from day one, with him.";
    case CharacterKit::CeremonyID::skinUnlock:
        return "a new coat waits in his closet.";
    case CharacterKit::CeremonyID::milestone:
        break;
    }
    return "a little milestone passed.";
}

std::optional<std::string> RoomLabels::takeFor(const RoomPlayingCeremony& ceremony)
{
    const auto kind = ceremony.kind();
    if (!kind) {
        return std::nullopt;
    }
    switch (*kind) {
    case CharacterKit::CeremonyID::firstDictation:
        return "bigHappyWake";
    case CharacterKit::CeremonyID::baptism:
        return "happyWake";
    case CharacterKit::CeremonyID::founding:
    case CharacterKit::CeremonyID::skinUnlock:
        return "wave";
    case CharacterKit::CeremonyID::milestone:
        break;
    }
    return std::nullopt;
}

} // namespace CorvelleUI
