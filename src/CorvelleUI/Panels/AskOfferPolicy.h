#pragma once

#include <cstdint>

namespace CorvelleUI {

// Offers each open question of a call at most once. One per process, owned by the application;
// UI thread only.
struct AskOfferPolicy {
    // The highest open-question token already offered; only grows during a call, and is 0 again
    // at the next call's start.
    std::int64_t consumedToken = 0;

    // Run each time the live insights publish their open-question flag, with the token read at
    // that moment. True when this is a question not offered before: it is spent from now on,
    // whether or not a chip is then shown. A false flag, or a token not above the last one
    // spent (0 included), gives false and changes nothing.
    bool consume(bool openQuestion, std::int64_t token);
};

} // namespace CorvelleUI
