#pragma once

#include "Support/Geometry.h"

namespace CharacterKit {

// The ghost draws in the application's plain geometry.
using Support::Point;
using Support::Rect;
using Support::Size;

} // namespace CharacterKit
