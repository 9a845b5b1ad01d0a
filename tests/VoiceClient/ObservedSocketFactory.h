#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "Support/WebSocket.h"

namespace VoiceClientTests {

// Opens real BeastWebSocket sockets and counts, for the test, what each one hands its owner:
// the count of a kind of event goes up only after the owner's handler has returned. An owner
// that moves events onto its own queue has them queued by then, so a test waits for the count
// and then drains that queue, and knows the event was handled, without sleeping.
class ObservedSocketFactory {
public:
    ObservedSocketFactory();

    Support::WebSocketFactory factory();

    // Sockets made, requests as given.
    std::size_t socketCount() const;
    std::vector<Support::WebSocketRequest> requests() const;
    // Messages and ends handed on, summed over every socket.
    std::size_t messageCount() const;
    std::size_t closeCount() const;

    bool waitForMessages(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForCloses(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool waitForSockets(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace VoiceClientTests
