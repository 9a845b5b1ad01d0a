#include "AppCore/CharacterState.h"

#include <cmath>

namespace AppCore {

namespace {

constexpr std::array<const char*, 10> activityTexts {
    "peeking",
    "listening",
    "processing",
    "delivering",
    "recording",
    "muted",
    "needsYou",
    "sleeping",
    "idleSoft",
    "napping",
};

constexpr std::array<const char*, 3> moodTexts { "neutral", "up", "heavy" };

template <class E, std::size_t N>
std::optional<E> lookUp(const std::array<const char*, N>& texts, const std::array<E, N>& cases, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == texts[i])
            return cases[i];
    return std::nullopt;
}

template <class E>
E decodeRaw(const Support::Json::json& json, std::optional<E> (*fromText)(std::string_view), const char* what)
{
    if (!json.is_string())
        throw Support::Json::DecodeError(std::string(what) + " is not a string");
    auto value = fromText(json.get_ref<const std::string&>());
    if (!value)
        throw Support::Json::DecodeError("unknown " + std::string(what) + " \"" + json.get<std::string>() + "\"");
    return *value;
}

} // namespace

std::string toString(Activity activity)
{
    return activityTexts.at(static_cast<std::size_t>(activity));
}

std::optional<Activity> activityFromString(std::string_view text)
{
    return lookUp(activityTexts, allActivities, text);
}

bool isResting(Activity activity)
{
    switch (activity) {
    case Activity::peeking:
    case Activity::sleeping:
    case Activity::idleSoft:
    case Activity::napping:
        return true;
    default:
        return false;
    }
}

void to_json(Support::Json::json& json, Activity activity)
{
    json = toString(activity);
}

void from_json(const Support::Json::json& json, Activity& activity)
{
    activity = decodeRaw<Activity>(json, &activityFromString, "activity");
}

std::string toString(Mood mood)
{
    return moodTexts.at(static_cast<std::size_t>(mood));
}

std::optional<Mood> moodFromString(std::string_view text)
{
    return lookUp(moodTexts, allMoods, text);
}

void to_json(Support::Json::json& json, Mood mood)
{
    json = toString(mood);
}

void from_json(const Support::Json::json& json, Mood& mood)
{
    mood = decodeRaw<Mood>(json, &moodFromString, "mood");
}

double clampUnit(double value)
{
    if (std::isnan(value) || value < 0)
        return 0;
    if (value > 1)
        return 1;
    return value;
}

CharacterState::CharacterState(Activity activity, Mood mood, double moodIntensity, double audioLevel)
    : activity(activity)
    , mood(mood)
    , moodIntensity(clampUnit(moodIntensity))
    , audioLevel(clampUnit(audioLevel))
{
}

CharacterTrigger CharacterTrigger::take(std::string name)
{
    return CharacterTrigger(Kind::take, std::move(name));
}

CharacterTrigger CharacterTrigger::deliverPulse()
{
    return CharacterTrigger(Kind::deliverPulse, {});
}

CharacterTrigger CharacterTrigger::poke()
{
    return CharacterTrigger(Kind::poke, {});
}

void RecordingCharacterRenderer::render(const CharacterState& state)
{
    states.push_back(state);
}

void RecordingCharacterRenderer::fire(const CharacterTrigger& trigger)
{
    firedTriggers.push_back(trigger);
}

std::optional<CharacterState> RecordingCharacterRenderer::lastState() const
{
    if (states.empty())
        return std::nullopt;
    return states.back();
}

} // namespace AppCore
