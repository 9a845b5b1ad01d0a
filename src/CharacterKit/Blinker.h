#pragma once

#include <cstdint>
#include <optional>

#include "CharacterKit/SeededRNG.h"

namespace CharacterKit {

// The ghost's blink timing, turned into one eyelid multiplier per frame. Seeded, so an engine
// built with a given seed blinks the same way every time.
struct Blinker {
    static constexpr double dipDuration = 0.12; // length of one blink, seconds
    static constexpr double doubleDelay = 0.18; // from a blink's start to its second blink's start
    static constexpr double doubleBlinkChance = 0.15;

    SeededRNG rng;
    double timeToNext = 0; // seconds until the next blink starts
    std::optional<double> dipT; // seconds since the running blink started
    std::optional<double> doubleCountdown; // seconds until a second blink is due

    // Seeds the generator and draws the first delay from 2.5...6.0 seconds.
    explicit Blinker(std::uint64_t seed);

    // The eyelid multiplier, 0.05...1, after `dt` more seconds. While `suppressed` the answer is
    // 1 and the timers pause; with `noDouble` a blink never schedules a second one (the draw
    // still happens, so the random sequence is the same).
    double tick(bool suppressed, bool noDouble, double dt);

    // The lid over a dip at progress `p`: open at both ends, 0.05 at the middle.
    static double eyelid(double p);

    bool operator==(const Blinker&) const = default;
};

} // namespace CharacterKit
