#pragma once

#include <functional>
#include <string>

namespace VoiceClient {

// An open, configured realtime text session as the text enhancer uses it.
class RealtimeTextChannel {
public:
    // The bytes of one received server message.
    using MessageHandler = std::function<void(std::string message)>;
    using FailureHandler = std::function<void(std::string reason)>;

    virtual ~RealtimeTextChannel() = default;

    // Sends one JSON message as a text frame; fire and forget (a failure comes back through the
    // failure handler). From any thread.
    virtual void send(std::string message) = 0;
    // Installs both handlers. Every message received before comes first, in order, on the
    // caller's thread; when the socket had already failed the failure handler is then called
    // with "pooled socket failed before handover". Later messages and failures arrive on the
    // socket's own queue, so the handlers must be safe on both threads.
    virtual void setHandlers(MessageHandler onMessage, FailureHandler onFailure) = 0;
    // Makes sure the server is still there when the session has been quiet long enough for it
    // to have gone unnoticed: `alive` is called once, with false when the session has failed or
    // did not answer in time (the failure handler then hears of it too). A session that cannot
    // tell answers true at once.
    virtual void confirmAlive(std::function<void(bool alive)> alive)
    {
        if (alive)
            alive(true);
    }
};

} // namespace VoiceClient
