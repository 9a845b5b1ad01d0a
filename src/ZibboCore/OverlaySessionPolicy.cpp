#include "ZibboCore/OverlaySessionPolicy.h"

namespace ZibboCore {

const std::string* OverlaySessionPolicy::Opening::resumedConversationID() const
{
    const auto* resume = std::get_if<Resume>(&value);
    return resume != nullptr ? &resume->conversationID : nullptr;
}

OverlaySessionPolicy::Opening OverlaySessionPolicy::opening(const std::optional<std::string>& lastConversationID,
    const std::optional<Support::Date>& lastClosedAt, Support::Date now)
{
    if (lastConversationID && lastClosedAt && now.secondsSince(*lastClosedAt) <= resumeWindow) {
        return Opening::resume(*lastConversationID);
    }
    return Opening::fresh();
}

bool OverlaySessionPolicy::shouldArmAutoClose(bool phaseIsIdle, bool revealing, bool typing)
{
    return phaseIsIdle && !revealing && !typing;
}

} // namespace ZibboCore
