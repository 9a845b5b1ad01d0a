#include "CharacterKit/Blinker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace CharacterKit {

Blinker::Blinker(std::uint64_t seed)
    : rng(seed)
{
    timeToNext = rng.nextInClosedRange(2.5, 6.0);
}

double Blinker::eyelid(double p)
{
    if (p < 0)
        return 1;
    return 1 - 0.95 * (1 - std::cos(2 * std::numbers::pi * std::min(p, 1.0))) / 2;
}

double Blinker::tick(bool suppressed, bool noDouble, double dt)
{
    if (suppressed)
        return 1;
    if (doubleCountdown) {
        *doubleCountdown -= dt;
        if (*doubleCountdown <= 0) {
            doubleCountdown.reset();
            dipT = 0;
            return eyelid(0);
        }
    }
    if (dipT) {
        const double d = *dipT + dt;
        if (d < dipDuration) {
            dipT = d;
            return eyelid(d / dipDuration);
        }
        dipT.reset();
    }
    timeToNext -= dt;
    if (timeToNext > 0)
        return 1;
    dipT = 0;
    // Any overshoot below zero carries into the new delay.
    timeToNext += rng.nextInClosedRange(2.5, 6.0);
    const double u = rng.nextInClosedRange(0, 1);
    if (u < doubleBlinkChance && !noDouble)
        doubleCountdown = doubleDelay;
    else
        doubleCountdown.reset();
    return eyelid(0);
}

} // namespace CharacterKit
