#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace CorvelleUI {

// The eight balloons of which at most one is on screen, in the order they are closed.
enum class TransientBalloon {
    dictOffer,
    guardian,
    recordConfirm,
    callPrompt,
    askOfferChip,
    deafMic,
    emptyTake,
    sessionExpired,
};

inline constexpr std::array allTransientBalloons {
    TransientBalloon::dictOffer,
    TransientBalloon::guardian,
    TransientBalloon::recordConfirm,
    TransientBalloon::callPrompt,
    TransientBalloon::askOfferChip,
    TransientBalloon::deafMic,
    TransientBalloon::emptyTake,
    TransientBalloon::sessionExpired,
};

std::string_view toString(TransientBalloon kind);

// The one-balloon rule: each of the eight registers how it is dismissed, and showing one closes
// the others. The recovery panel, the notes hint and the cards are never members. A kind not
// registered (yet) is skipped. Main thread only.
class TransientBalloons {
public:
    // The member's own dismissal (for the record confirmation, the one that also forgets the kind
    // it showed); a second registration of a kind replaces the first.
    void add(TransientBalloon kind, std::function<void()> dismiss);
    bool has(TransientBalloon kind) const;

    // Dismisses every member but `except`, in the order above. Nothing is logged.
    void dismiss(std::optional<TransientBalloon> except = std::nullopt) const;

private:
    std::array<std::function<void()>, allTransientBalloons.size()> dismissals_;
};

} // namespace CorvelleUI
