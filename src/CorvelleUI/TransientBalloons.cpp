#include "CorvelleUI/TransientBalloons.h"

namespace CorvelleUI {

std::string_view toString(TransientBalloon kind)
{
    switch (kind) {
    case TransientBalloon::dictOffer:
        return "dictOffer";
    case TransientBalloon::guardian:
        return "guardian";
    case TransientBalloon::recordConfirm:
        return "recordConfirm";
    case TransientBalloon::callPrompt:
        return "callPrompt";
    case TransientBalloon::askOfferChip:
        return "askOfferChip";
    case TransientBalloon::deafMic:
        return "deafMic";
    case TransientBalloon::emptyTake:
        return "emptyTake";
    case TransientBalloon::sessionExpired:
        return "sessionExpired";
    }
    return "unknown";
}

void TransientBalloons::add(TransientBalloon kind, std::function<void()> dismiss)
{
    dismissals_.at(static_cast<std::size_t>(kind)) = std::move(dismiss);
}

bool TransientBalloons::has(TransientBalloon kind) const
{
    return static_cast<bool>(dismissals_.at(static_cast<std::size_t>(kind)));
}

void TransientBalloons::dismiss(std::optional<TransientBalloon> except) const
{
    for (const auto kind : allTransientBalloons) {
        if (kind == except) {
            continue;
        }
        // A copy: a dismissal may register again.
        if (const auto dismissal = dismissals_.at(static_cast<std::size_t>(kind))) {
            dismissal();
        }
    }
}

} // namespace CorvelleUI
