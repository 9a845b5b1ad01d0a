#pragma once

#include <map>
#include <mutex>

#include "AppCore/Permissions.h"

namespace AppCore {

// Permissions set by hand, for tests and the self-check: `request` grants the kind when
// `grantOnRequest` is set and counts the asks.
class FakePermissions final : public Permissions {
public:
    State state(Kind kind) override
    {
        std::lock_guard guard(lock_);
        const auto found = states_.find(kind);
        return found == states_.end() ? State::granted : found->second;
    }

    bool request(Kind kind) override
    {
        std::lock_guard guard(lock_);
        ++requests_[kind];
        if (grantOnRequest) {
            states_[kind] = State::granted;
        }
        return states_.count(kind) == 0 || states_[kind] == State::granted;
    }

    void set(Kind kind, State state)
    {
        std::lock_guard guard(lock_);
        states_[kind] = state;
    }

    int requestCount(Kind kind)
    {
        std::lock_guard guard(lock_);
        return requests_[kind];
    }

    bool grantOnRequest = false;

private:
    std::mutex lock_;
    std::map<Kind, State> states_;
    std::map<Kind, int> requests_;
};

} // namespace AppCore
