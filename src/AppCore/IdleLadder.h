#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace AppCore {

// Turns the seconds since the last keyboard or mouse input into steps of drowsiness: a soft
// idle look, one stretch per stay in the stretch band, then a nap. Holds no clock; the
// caller reads the idle seconds.
struct IdleLadder {
    enum class Rung {
        none, // the user is present
        soft, // a soft idle look
        stretchFired, // the stretch band
        nap, // asleep at the desk
    };

    struct Step {
        Rung rung = Rung::none;
        bool fireStretch = false;
        bool operator==(const Step&) const = default;
    };

    static constexpr double presentBelowSeconds = 300;
    static constexpr double stretchFromSeconds = 600;
    static constexpr double napFromSeconds = 1800;

    // True when the next pass through the stretch band may fire the stretch.
    bool stretchArmed = true;
    // The idle seconds of the previous step.
    double lastIdleSeconds = 0;

    // With `reset` set (e.g. while a call is recorded) the ladder starts over and the user
    // counts as present. A smaller idle value than the previous one means there was input and
    // re-arms the stretch. A value that is not a number counts as a nap.
    Step step(bool reset, double idleSeconds);

    bool operator==(const IdleLadder&) const = default;
};

// The case name ("none", "soft", "stretchFired", "nap").
std::string toString(IdleLadder::Rung rung);

} // namespace AppCore

template <> struct std::hash<AppCore::IdleLadder::Rung> {
    std::size_t operator()(AppCore::IdleLadder::Rung rung) const noexcept
    {
        return std::hash<int> {}(static_cast<int>(rung));
    }
};
