#pragma once

#include "CharacterKit/Geometry.h"

namespace CharacterKit {

// Which points belong to the ghost: an ellipse 0.8 of the rect's width and 0.84 of its height,
// centred on it. Everything else is clicked through.
namespace ShapeHitTest {

// False for a rect with no width or no height.
bool contains(const Point& point, const Rect& rect);

} // namespace ShapeHitTest

} // namespace CharacterKit
