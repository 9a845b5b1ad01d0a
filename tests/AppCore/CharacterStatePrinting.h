#pragma once

// Readable GoogleTest messages for the character types.

#include <ostream>

#include "AppCore/CharacterState.h"

namespace AppCore {

inline void PrintTo(Activity activity, std::ostream* out)
{
    *out << toString(activity);
}

inline void PrintTo(Mood mood, std::ostream* out)
{
    *out << toString(mood);
}

inline void PrintTo(const CharacterState& state, std::ostream* out)
{
    *out << "{" << toString(state.activity) << ", " << toString(state.mood) << ", " << state.moodIntensity << ", "
         << state.audioLevel << "}";
}

inline void PrintTo(const CharacterTrigger& trigger, std::ostream* out)
{
    switch (trigger.kind()) {
    case CharacterTrigger::Kind::take:
        *out << "take(\"" << trigger.name() << "\")";
        return;
    case CharacterTrigger::Kind::deliverPulse:
        *out << "deliverPulse";
        return;
    case CharacterTrigger::Kind::poke:
        *out << "poke";
        return;
    }
}

} // namespace AppCore
