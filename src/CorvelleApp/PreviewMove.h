#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace CorvelleApp {

// The moves the ghost menu's debug submenu makes the companion perform: takes, the delivery
// pulse, poses held for a few seconds, and the pending-ceremony glow.
enum class PreviewMove {
    wave,
    stretch,
    sigh,
    yawn,
    happyWake,
    bigHappyWake,
    deliverPop,
    holdListening,
    holdThinking,
    holdNap,
    holdSleep,
    holdMuted,
    pendingGlow,
};

inline constexpr std::array<PreviewMove, 13> allPreviewMoves {
    PreviewMove::wave,
    PreviewMove::stretch,
    PreviewMove::sigh,
    PreviewMove::yawn,
    PreviewMove::happyWake,
    PreviewMove::bigHappyWake,
    PreviewMove::deliverPop,
    PreviewMove::holdListening,
    PreviewMove::holdThinking,
    PreviewMove::holdNap,
    PreviewMove::holdSleep,
    PreviewMove::holdMuted,
    PreviewMove::pendingGlow,
};

// The move's name ("holdListening"), which is also the name of the take a take move fires.
std::string toString(PreviewMove move);
std::optional<PreviewMove> previewMoveFromString(std::string_view text);

} // namespace CorvelleApp
