#pragma once

#include <optional>

#include "AppCore/CharacterState.h"

namespace AppCore {

// Turns the events of a dictation take into character states. Accepts every event in every
// state: there is no guard on the current activity and events may repeat.
struct ActivityMachine {
    CharacterState state;

    explicit ActivityMachine(CharacterState state)
        : state(state)
    {
    }

    // Changes `state` for the event and returns the one-shot to fire, if any. Mood and
    // intensity are never touched; a level is clamped into 0...1 (not a number: 0).
    std::optional<CharacterTrigger> handle(const AppEvent& event);

    // Below 0.6 the mood is `neutral` at intensity 0; otherwise the given mood at the
    // intensity clamped into 0...1 (an intensity that is not a number is stored as 0).
    void setMood(Mood mood, double intensity);

    // Lowers the intensity by `amount` (a negative amount raises it), clamped into 0...1;
    // the mood becomes `neutral` once the intensity reaches 0.
    void decayMood(double amount);

    bool operator==(const ActivityMachine&) const = default;
};

} // namespace AppCore
