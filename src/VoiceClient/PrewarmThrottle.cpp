#include "VoiceClient/PrewarmThrottle.h"

namespace VoiceClient {

bool PrewarmThrottle::shouldFire(Instant now)
{
    // A clock that went back gives a negative difference, which holds the warm-up back until
    // the interval has passed after `last`.
    if (last_ && std::chrono::duration<double>(now - *last_) < interval_)
        return false;
    last_ = now;
    return true;
}

} // namespace VoiceClient
