#pragma once

#include <optional>
#include <vector>

#include "Support/MainThreadTimers.h"
#include "Support/Screens.h"

namespace CorvelleUI {

// The ghost's panel, which the balloons sit beside: its frame and whether it is docked at the
// right screen edge (CharacterController.panelFrame and isDockedRight).
struct BalloonAnchor {
    Support::Rect frame;
    bool dockedRight = false;
    bool operator==(const BalloonAnchor&) const = default;
};

// Where a balloon's plate goes, in desktop coordinates (y up). Pure functions of the screens.
namespace BalloonPlacement {

// 6 above the ghost's panel, 8 in from its outer side, extending away from the docked edge; kept
// 8 inside the left and right of the first screen (in `screens`' order) whose frame meets the
// anchor, else of `mainScreen` (the right limit wins when the balloon is wider than the screen
// less 16), and 4 below its visible frame's top; unclamped with no screen at all.
Support::Point beside(const Support::Size& size, const BalloonAnchor& anchor,
    const std::vector<Support::Screen>& screens, const std::optional<Support::Screen>& mainScreen);

// `origin` (a plate of `size`) moved clear of the panels open now (`taken`): above the ones it
// would cover, 6 over each, as long as it stays 4 below the top of `visible` (the visible frame
// of the balloon's screen); when it cannot, below them, 6 under each; when neither fits, where
// the first would put it, kept 4 below the top. Unmoved when it covers none of them.
Support::Point clearOf(const Support::Point& origin, const Support::Size& size, const std::vector<Support::Rect>& taken,
    const std::optional<Support::Rect>& visible);

// The screen whose limits a balloon beside `anchor` keeps: the first in `screens`' order whose
// frame meets the anchor's, else `mainScreen`.
std::optional<Support::Screen> screenOf(const BalloonAnchor& anchor, const std::vector<Support::Screen>& screens,
    const std::optional<Support::Screen>& mainScreen);

// Centred in the main screen's visible frame, for a panel that has no ghost to sit beside; at the
// origin with no screen.
Support::Point centred(const Support::Size& size, const std::optional<Support::Screen>& mainScreen);

// How a panel beside the ghost lines up with it, how far it keeps inside the ghost's screen, and
// how small it may be made to stay off the ghost.
struct BesideGhost {
    // Its middle level with the ghost's middle, or its top level with the ghost's top.
    enum class Level { middles, tops };
    Level level = Level::middles;
    double sideInset = 8;   // inside the screen's frame, left and right
    double topInset = 8;    // below the top of the screen's visible frame
    double bottomInset = 8; // above its bottom
    // The least size it may shrink to; none: it keeps its size.
    std::optional<Support::Size> smallest;
};

// Where a panel of `size` opens beside the ghost's frame `anchor`, never over it: 12 from the ghost
// on the free side, the one that faces the middle of the ghost's screen (the first in `screens`'
// order whose frame meets the anchor, else the main screen), as the balloons extend away from the
// docked edge (the other side has less room); where it has no room, 12 above the ghost (where the
// balloons go), else 12 below it, centred on the ghost; where none has, made smaller (down to
// `rule.smallest`) on the side that keeps it largest. Always kept inside the screen as
// `rule` says, level with the ghost as far as the screen allows. Only where no side can hold it
// does it overlap the ghost, on the side where it covers least. 12 right of the ghost with no
// screen at all. Without a ghost, centred in the main screen's visible frame or its whole frame,
// as `centre` says.
enum class CentreIn { visibleFrame, wholeFrame };
Support::Rect panelBesideGhost(const Support::Size& size, const std::optional<Support::Rect>& anchor,
    const Support::ScreenList* screens, CentreIn centre, const BesideGhost& rule = {});

} // namespace BalloonPlacement

} // namespace CorvelleUI
