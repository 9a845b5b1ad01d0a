#pragma once

#include "CharacterKit/Geometry.h"

namespace CharacterKit {

// Where the ghost sits on the chat panel and how its panel travels there, in desktop coordinates
// (y upwards).
namespace PerchLayout {

inline constexpr double horizontalFraction = 0.32; // along the chat panel's width
inline constexpr double dropBelowTop = 136; // from the chat panel's top edge to the ghost's bottom
inline constexpr double hopHeight = 36; // of the arc between home and perch

// The ghost panel's frame when perched on `chatPanel`: centred 32 % along it, reaching 136 points
// below its top edge.
Rect perchFrame(const Rect& chatPanel, const Size& ghostSize);
// The frame on the way from `home` to `perch` at `progress` (clamped to 0...1), hopping in an arc
// 36 points high unless `reducedMotion`; the size is the perch size throughout.
Rect travelFrame(const Rect& home, const Rect& perch, double progress, bool reducedMotion);

} // namespace PerchLayout

} // namespace CharacterKit
