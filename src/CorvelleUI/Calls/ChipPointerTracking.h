#pragma once

#include <optional>

#include "CharacterKit/Geometry.h"

namespace CorvelleUI {

// A press on the collapsed chip, from the pointer's global positions: it stays a tap while the
// pointer wanders at most 3 points on both axes; beyond that it is a drag, and the chip follows
// the pointer from where it was grabbed, the first 3 points included. Any one coordinate system
// will do, as long as the pointer and the origin share it.
class ChipPointerTracking {
public:
    static constexpr double tapSlop = 3;

    void press(const CharacterKit::Point& pointer, const CharacterKit::Point& windowOrigin);
    // The window's new origin once the press is a drag; none while it may still be a tap.
    std::optional<CharacterKit::Point> drag(const CharacterKit::Point& pointer);
    // True when the press ended as a drag (the chip moved), false for a tap; the next press
    // starts afresh either way.
    bool release();

    bool dragging() const { return didDrag_; }
    CharacterKit::Point originAtPress() const { return originAtPress_; }

private:
    CharacterKit::Point pressGlobal_;
    CharacterKit::Point originAtPress_;
    bool didDrag_ = false;
};

} // namespace CorvelleUI
