#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "Support/SerialQueue.h"
#include "Support/Url.h"
#include "Support/WebSocket.h"
#include "VoiceClient/APIKeyProviding.h"
#include "VoiceClient/FinishWaiter.h"
#include "VoiceClient/LiveCallTranscribing.h"

namespace VoiceClient {

// The live call transcriber on a Soniox websocket: one socket per session, audio sent as it
// comes at the capture rate, final and interim text taken as the service gives them (times
// included), no reconnect. The key travels in the configuration message, so it goes only to
// wss addresses (ws to this machine is allowed, for local servers and tests), and never into
// a log line.
//
// All state lives on the transcriber's serial queue ("corvelle.livesoniox"); socket events and
// the finish deadline hop onto it holding the transcriber weakly.
class LiveSonioxTranscriber final : public LiveCallHandlerSlots,
                                    public std::enable_shared_from_this<LiveSonioxTranscriber> {
public:
    struct Options {
        // Opens the sockets; none uses BeastWebSocket's factory.
        Support::WebSocketFactory sockets;
        // Times the finish deadline; none uses the system's clock.
        std::shared_ptr<Support::Clock> clock;
    };

    static std::shared_ptr<LiveSonioxTranscriber> create(std::shared_ptr<APIKeyProviding> keyProvider,
        Support::Url wsURL, std::string model, std::chrono::milliseconds finishTimeout, Options options = {});

    ~LiveSonioxTranscriber() override;
    LiveSonioxTranscriber(const LiveSonioxTranscriber&) = delete;
    LiveSonioxTranscriber& operator=(const LiveSonioxTranscriber&) = delete;

    // Asks the key provider on the transcriber's queue (it may block there, never the caller).
    void start(const std::optional<std::string>& languageHint, int sampleRate) override;
    void feed(std::span<const std::uint8_t> pcm16) override;
    // Sends the end of audio and waits for the service to finish, at most `finishTimeout`;
    // tokens that come after the deadline are still delivered until the session ends.
    void finish() override;
    void stop() override;

    // The queue all state lives on; tests drain it with `sync`.
    const std::shared_ptr<Support::SerialQueue>& queue() const { return q_; }

private:
    struct Private { };

public:
    LiveSonioxTranscriber(Private, std::shared_ptr<APIKeyProviding> keyProvider, Support::Url wsURL, std::string model,
        std::chrono::milliseconds finishTimeout, Options options);

private:
    using Waiter = FinishWaiter<>::Pointer;

    // On q_.
    void startOnQueue(const std::optional<std::string>& languageHint, int sampleRate);
    void finishOnQueue(const Waiter& waiter);
    void sendAudio(std::string bytes);
    void flushPending();
    void handleMessage(std::uint64_t socketID, const std::string& bytes);
    void handleFailure(std::uint64_t socketID);
    void socketClosed(std::uint64_t socketID);
    void releaseFinishWaiter();
    void tearDown();
    Support::WebSocket::SendCompletion sendCompletion();

    const std::shared_ptr<APIKeyProviding> keyProvider_;
    const Support::Url wsURL_;
    const std::string model_;
    const std::chrono::milliseconds finishTimeout_;
    const Support::WebSocketFactory sockets_;
    const std::shared_ptr<Support::SerialQueue> q_;

    // --- State on q_ ---
    std::shared_ptr<Support::WebSocket> socket_;
    std::uint64_t socketID_ = 0;
    // Sockets closed by us, kept until their close handshake ends.
    std::map<std::uint64_t, std::shared_ptr<Support::WebSocket>> closing_;
    bool active_ = false;
    bool ready_ = false;
    std::vector<std::string> pending_;
    Waiter finishWaiter_;
    Support::ScheduledWork deadline_;
    int finalCount_ = 0;
};

} // namespace VoiceClient
