#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Support/SerialQueue.h"
#include "Support/WebSocket.h"

namespace VoiceClient {

// The handlers of a socket whose owner keeps its state on `queue`: each message and the close
// hop onto the queue, tagged with the socket's `id`, and reach the owner only if it still lives
// by then. The handlers hold the owner weakly, so the socket's reader thread is never the one
// that releases it.
template <class Owner>
Support::WebSocket::Handlers queuedSocketHandlers(std::weak_ptr<Owner> owner,
    std::shared_ptr<Support::SerialQueue> queue, std::uint64_t id,
    void (Owner::*onMessage)(std::uint64_t socketID, const std::string& message),
    void (Owner::*onClosed)(std::uint64_t socketID))
{
    Support::WebSocket::Handlers handlers;
    handlers.onMessage = [owner, queue, id, onMessage](Support::WebSocketMessage message) {
        queue->async([owner, id, onMessage, data = std::move(message.data)] {
            if (auto self = owner.lock()) {
                ((*self).*onMessage)(id, data);
            }
        });
    };
    handlers.onClose
        = [owner = std::move(owner), queue = std::move(queue), id, onClosed](const Support::WebSocketClosure&) {
              queue->async([owner, id, onClosed] {
                  if (auto self = owner.lock()) {
                      ((*self).*onClosed)(id);
                  }
              });
          };
    return handlers;
}

} // namespace VoiceClient
