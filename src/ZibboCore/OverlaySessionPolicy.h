#pragma once

#include <optional>
#include <string>
#include <variant>

#include "Support/Date.h"

namespace ZibboCore {

// The two decisions of the compact assistant overlay: whether showing it again continues the
// conversation it showed last or starts a fresh one, and whether its auto-close timer may be
// armed. Pure: no state, callable from any thread.
struct OverlaySessionPolicy {
    // How long after the overlay was closed its conversation is still resumed, in seconds.
    static constexpr double resumeWindow = 30;

    // What the overlay opens on.
    struct Opening {
        struct Resume {
            std::string conversationID;
            bool operator==(const Resume&) const = default;
        };
        struct Fresh {
            bool operator==(const Fresh&) const = default;
        };

        static Opening resume(std::string conversationID) { return { Resume { std::move(conversationID) } }; }
        static Opening fresh() { return { Fresh {} }; }

        // The conversation to continue; none for a fresh chat.
        const std::string* resumedConversationID() const;

        std::variant<Resume, Fresh> value;
        bool operator==(const Opening&) const = default;
    };

    // Resume with `lastConversationID` when there is one, the overlay was closed (`lastClosedAt`)
    // and `now` is at most `resumeWindow` after that closing (inclusive; a closing in the future
    // resumes as well); fresh in every other case.
    static Opening opening(const std::optional<std::string>& lastConversationID,
        const std::optional<Support::Date>& lastClosedAt, Support::Date now);

    // True exactly when the chat is idle, no reply is being revealed and the user is not typing.
    static bool shouldArmAutoClose(bool phaseIsIdle, bool revealing, bool typing);
};

} // namespace ZibboCore
