#include "AccountKit/HandoffStates.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <openssl/sha.h>

#include "AppCore/PKCE.h"
#include "Support/Uuid.h"

namespace AccountKit {

HandoffStates::HandoffStates(std::shared_ptr<Support::Clock> clock)
    : clock_(std::move(clock))
{
}

std::string HandoffStates::issue()
{
    auto state = AppCore::PKCE::makeVerifier(43);
    std::lock_guard guard(lock_);
    const auto now = clock_->monotonicNow();
    dropExpiredLocked(now);
    held_.push_back({ state, now });
    return state;
}

bool HandoffStates::redeem(std::string_view state)
{
    std::lock_guard guard(lock_);
    dropExpiredLocked(clock_->monotonicNow());
    const auto found = std::find_if(held_.begin(), held_.end(), [&](const Held& held) { return held.state == state; });
    if (found == held_.end() || state.empty())
        return false;
    held_.erase(found);
    return true;
}

void HandoffStates::dropExpiredLocked(Support::Clock::Instant now)
{
    const auto lifetime
        = std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(lifetimeSeconds));
    std::erase_if(held_, [&](const Held& held) { return now - held.issuedAt >= lifetime; });
}

std::string accountFileName(std::string_view userID)
{
    if (const auto uuid = Support::Uuid::parse(userID))
        return uuid->string();
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<const unsigned char*>(userID.data()), userID.size(), digest.data());
    static constexpr char hex[] = "0123456789abcdef";
    std::string name;
    for (const auto byte : digest) {
        name.push_back(hex[byte >> 4]);
        name.push_back(hex[byte & 0x0F]);
    }
    return name;
}

} // namespace AccountKit
