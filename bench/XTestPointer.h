#pragma once

namespace GhostWindowBench {

// The pointer moved through XTest on a display connection of its own, as a mouse moves it: the
// window system reports each move as a device's motion.
class XTestPointer {
public:
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    // Moves the pointer to the root position (x, y); nothing without a display.
    void moveTo(int x, int y);

private:
    void* display_;
};

} // namespace GhostWindowBench
