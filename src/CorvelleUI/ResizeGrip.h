#pragma once

#include "CharacterKit/Geometry.h"

namespace CorvelleUI {

// The resize grip's drag, in desktop coordinates (y up) from the pointer's global position:
// the window's top-left corner stays where it was at the press, and its bottom-right corner
// follows the pointer with the offset it had then. The window's minimum size is the only bound.
class ResizeGrip {
public:
    static constexpr double side = 18;

    // At the press: `window` is the window's frame, `pointer` the pointer's screen position.
    void begin(const CharacterKit::Rect& window, const CharacterKit::Point& pointer);
    // The window's new frame for the pointer at `pointer`.
    CharacterKit::Rect drag(const CharacterKit::Point& pointer, const CharacterKit::Size& minimumSize) const;

    // The screen point of the window's top-left corner when the drag began.
    CharacterKit::Point anchorTopLeft() const { return anchorTopLeft_; }
    // Window right edge minus pointer x, window bottom edge minus pointer y, at the press.
    CharacterKit::Size grabOffset() const { return grabOffset_; }

    // The grip's frame in a container of `bounds` (y up: its bottom-right corner).
    static CharacterKit::Rect frameIn(const CharacterKit::Rect& bounds);

private:
    CharacterKit::Point anchorTopLeft_;
    CharacterKit::Size grabOffset_;
};

} // namespace CorvelleUI
