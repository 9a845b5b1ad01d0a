#pragma once

#include <memory>
#include <optional>

namespace Platform {

// Whether the pointer may have moved since the last look, from the X server's raw motion events
// (XInput 2, on the root window), which every device that moves the pointer sends, the test
// extension's included, on a connection of its own. The events wait in the socket until the next
// look reads them, so a moving mouse never wakes the process; a caller that stops looking for a
// while calls `stopListening`, so that nothing piles up meanwhile, and its next look listens
// again. A pointer warped by a program sends no raw event: the caller still asks the server now
// and then. Without a display or without XInput 2.1 the pointer always may have moved.
// Single-threaded.
class X11PointerWatch {
public:
    X11PointerWatch();
    ~X11PointerWatch();
    X11PointerWatch(const X11PointerWatch&) = delete;
    X11PointerWatch& operator=(const X11PointerWatch&) = delete;

    // Whether the pointer may have moved since the last call: reads what arrived without waiting,
    // and when not listening, listens before answering yes, so that a move after the caller's own
    // look has an event of its own.
    bool takeMotion();
    void stopListening();
    // Whether a motion arrived since the last `takeMotion`, from what arrived without waiting;
    // the next `takeMotion` still answers yes. False while not listening.
    bool motionPending();
    // The connection's socket, readable when an event arrives; -1 without a connection.
    int fileDescriptor() const;
    // Where the pointer is on the root window, in the X server's pixels, asked on this connection
    // (a round trip); none without a connection or while the pointer is on another screen.
    struct Position {
        int x = 0;
        int y = 0;
    };
    std::optional<Position> pointerPosition();

private:
    struct Connection;
    void listen(bool on);
    // Reads the events that arrived; whether one was a motion.
    bool readEvents();

    std::unique_ptr<Connection> connection_;
    bool listening_ = false;
    // A motion read by `motionPending`, not yet taken.
    bool pending_ = false;
};

} // namespace Platform
