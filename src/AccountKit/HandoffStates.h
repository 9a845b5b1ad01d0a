#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Clock.h"

namespace AccountKit {

// The `state` values of the product web site's sign-up and sign-in pages that this program
// opened itself. A hand-off link that brings one back was asked for from this computer, so it
// may sign in without a question; a link without one (or with a state not held) always asks.
// Each state is a fresh PKCE verifier of 43 characters, kept in memory only, for 30 minutes and
// one use. Any thread may call it.
class HandoffStates {
public:
    static constexpr double lifetimeSeconds = 30 * 60;

    explicit HandoffStates(std::shared_ptr<Support::Clock> clock);

    // A new state to put on the page's address.
    std::string issue();
    // True once for a state issued here within its lifetime; it is used up either way.
    bool redeem(std::string_view state);

private:
    struct Held {
        std::string state;
        Support::Clock::Instant issuedAt;
    };
    void dropExpiredLocked(Support::Clock::Instant now);

    std::shared_ptr<Support::Clock> clock_;
    std::mutex lock_;
    std::vector<Held> held_;
};

// The name a backend user id may give a file: the id itself when it is a UUID (in its upper-case
// text form), else the lower-case hexadecimal SHA-256 of it, so no id from the backend can name
// a path of its choosing.
std::string accountFileName(std::string_view userID);

} // namespace AccountKit
