#pragma once

#include <optional>
#include <vector>

#include "CharacterKit/GhostDesktop.h"

namespace CorvelleUI {

// The ghost's panel, which the balloons sit beside: its frame and whether it is docked at the
// right screen edge (CharacterController.panelFrame and isDockedRight).
struct BalloonAnchor {
    CharacterKit::Rect frame;
    bool dockedRight = false;
    bool operator==(const BalloonAnchor&) const = default;
};

// Where a balloon's plate goes, in desktop coordinates (y up). Pure functions of the screens.
namespace BalloonPlacement {

// 6 above the ghost's panel, 8 in from its outer side, extending away from the docked edge; kept
// 8 inside the left and right of the first screen (in `screens`' order) whose frame meets the
// anchor, else of `mainScreen` (the right limit wins when the balloon is wider than the screen
// less 16), and 4 below its visible frame's top; unclamped with no screen at all.
CharacterKit::Point beside(const CharacterKit::Size& size, const BalloonAnchor& anchor,
    const std::vector<CharacterKit::Screen>& screens, const std::optional<CharacterKit::Screen>& mainScreen);

// `origin` (a plate of `size`) moved clear of the panels open now (`taken`): above the ones it
// would cover, 6 over each, as long as it stays 4 below the top of `visible` (the visible frame
// of the balloon's screen); when it cannot, below them, 6 under each; when neither fits, where
// the first would put it, kept 4 below the top. Unmoved when it covers none of them.
CharacterKit::Point clearOf(const CharacterKit::Point& origin, const CharacterKit::Size& size,
    const std::vector<CharacterKit::Rect>& taken, const std::optional<CharacterKit::Rect>& visible);

// The screen whose limits a balloon beside `anchor` keeps: the first in `screens`' order whose
// frame meets the anchor's, else `mainScreen`.
std::optional<CharacterKit::Screen> screenOf(const BalloonAnchor& anchor,
    const std::vector<CharacterKit::Screen>& screens, const std::optional<CharacterKit::Screen>& mainScreen);

// Centred in the main screen's visible frame, for a panel that has no ghost to sit beside; at the
// origin with no screen.
CharacterKit::Point centred(const CharacterKit::Size& size, const std::optional<CharacterKit::Screen>& mainScreen);

} // namespace BalloonPlacement

} // namespace CorvelleUI
