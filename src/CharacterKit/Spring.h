#pragma once

#include <cmath>

namespace CharacterKit {

// One damped animation channel, stepped by semi-implicit Euler. Starts at rest on `value`.
struct Spring {
    static constexpr double restEpsilon = 0.0001;

    double value = 0;
    double velocity = 0; // per second
    double lastTarget = 0; // the target of the last step

    Spring() = default;
    explicit Spring(double value)
        : value(value)
        , lastTarget(value)
    {
    }

    // Moves toward `target` with stiffness `k` and damping `c` for `dt` seconds; snaps onto the
    // target once both the distance and the speed are below 0.0001.
    void step(double target, double k, double c, double dt)
    {
        lastTarget = target;
        if (std::abs(value - target) < restEpsilon && std::abs(velocity) < restEpsilon) {
            velocity = 0;
            value = target;
            return;
        }
        velocity += dt * (-k * (value - target) - c * velocity);
        value += dt * velocity;
    }

    // Within 0.0001 of the last target and slower than 0.0001 per second.
    bool isSettled() const { return std::abs(value - lastTarget) < restEpsilon && std::abs(velocity) < restEpsilon; }

    bool operator==(const Spring&) const = default;
};

} // namespace CharacterKit
