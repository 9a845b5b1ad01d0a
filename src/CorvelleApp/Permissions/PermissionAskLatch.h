#pragma once

#include <mutex>
#include <set>

#include "AppCore/Permissions.h"

namespace CorvelleApp {

// Which permission prompts this process has asked for, and which one-time notices it has used;
// kept in memory only, so every launch may ask once more per kind. Any thread; one short
// critical section per call.
class PermissionAskLatch {
public:
    using Kind = AppCore::Permissions::Kind;

    bool isClaimed(Kind kind) const
    {
        std::lock_guard guard(lock_);
        return claimed_.count(kind) != 0;
    }
    // True when the kind was not claimed before.
    bool claim(Kind kind)
    {
        std::lock_guard guard(lock_);
        return claimed_.insert(kind).second;
    }
    // True when the kind's notice was not used before.
    bool notice(Kind kind)
    {
        std::lock_guard guard(lock_);
        return noticed_.insert(kind).second;
    }

private:
    mutable std::mutex lock_;
    std::set<Kind> claimed_;
    std::set<Kind> noticed_;
};

} // namespace CorvelleApp
