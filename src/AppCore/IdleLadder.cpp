#include "AppCore/IdleLadder.h"

namespace AppCore {

IdleLadder::Step IdleLadder::step(bool reset, double idleSeconds)
{
    if (reset) {
        stretchArmed = true;
        lastIdleSeconds = 0;
        return { Rung::none, false };
    }
    if (idleSeconds < lastIdleSeconds)
        stretchArmed = true;
    lastIdleSeconds = idleSeconds;

    if (idleSeconds < presentBelowSeconds) {
        stretchArmed = true;
        return { Rung::none, false };
    }
    if (idleSeconds < stretchFromSeconds)
        return { Rung::soft, false };
    if (idleSeconds < napFromSeconds) {
        const bool fire = stretchArmed;
        stretchArmed = false;
        return { Rung::stretchFired, fire };
    }
    // Also reached by a value that is not a number, since every comparison above fails. A
    // jump straight into the nap disarms the stretch without firing it.
    stretchArmed = false;
    return { Rung::nap, false };
}

std::string toString(IdleLadder::Rung rung)
{
    switch (rung) {
    case IdleLadder::Rung::none:
        return "none";
    case IdleLadder::Rung::soft:
        return "soft";
    case IdleLadder::Rung::stretchFired:
        return "stretchFired";
    case IdleLadder::Rung::nap:
        return "nap";
    }
    return "none";
}

} // namespace AppCore
