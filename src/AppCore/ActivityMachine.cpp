#include "AppCore/ActivityMachine.h"

#include <type_traits>

namespace AppCore {

namespace {

constexpr double moodThreshold = 0.6;

} // namespace

std::optional<CharacterTrigger> ActivityMachine::handle(const AppEvent& event)
{
    return std::visit(
        [this](const auto& payload) -> std::optional<CharacterTrigger> {
            using Event = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<Event, AppEvent::PermissionOrOfflineError>) {
                state.activity = Activity::needsYou;
                return CharacterTrigger::poke();
            } else if constexpr (std::is_same_v<Event, AppEvent::AudioLevel>) {
                state.audioLevel = clampUnit(payload.level);
                return std::nullopt;
            } else if constexpr (std::is_same_v<Event, AppEvent::MicCapturing>) {
                state.activity = Activity::listening;
                return std::nullopt;
            } else if constexpr (std::is_same_v<Event, AppEvent::BackendProcessing>) {
                state.activity = Activity::processing;
                return std::nullopt;
            } else if constexpr (std::is_same_v<Event, AppEvent::InsertionCompleted>) {
                state.activity = Activity::delivering;
                return CharacterTrigger::deliverPulse();
            } else {
                static_assert(std::is_same_v<Event, AppEvent::ReturnedToIdle>);
                state.activity = Activity::peeking;
                return std::nullopt;
            }
        },
        event.value);
}

void ActivityMachine::setMood(Mood mood, double intensity)
{
    // A value that is not a number compares false here, so it counts as not below the
    // threshold and clampUnit stores it as 0.
    if (intensity < moodThreshold) {
        state.mood = Mood::neutral;
        state.moodIntensity = 0;
        return;
    }
    state.mood = mood;
    state.moodIntensity = clampUnit(intensity);
}

void ActivityMachine::decayMood(double amount)
{
    state.moodIntensity = clampUnit(state.moodIntensity - amount);
    if (state.moodIntensity <= 0)
        state.mood = Mood::neutral;
}

} // namespace AppCore
