#pragma once

#include "CharacterKit/CharacterFrame.h"

namespace CharacterKit {

// The frame as the ghost's view draws it: what the picture cannot show is left out (the clock,
// the sound and the bubble's contents while nothing shows them; the mood's intensity and the
// wave's envelope, which the drawing never reads), the body's motion is kept to steps of about a
// point at the ghost's size (the bob to whole points, the lean to half a degree, scale, stretch and
// squash to 1/256), the pose to 1/256 and the clock, where something follows it, to
// `drawnClockSteps` steps a second. Two frames whose drawn frames are equal give the same picture.
CharacterFrame drawnFrame(const CharacterFrame& frame);
inline constexpr double drawnClockSteps = 30;

} // namespace CharacterKit
