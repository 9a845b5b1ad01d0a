#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Resampler.h"
#include "Support/SerialQueue.h"
#include "Support/Url.h"
#include "Support/WebSocket.h"
#include "VoiceClient/FinishWaiter.h"
#include "VoiceClient/LiveCallTranscribing.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeProtocol.h"

namespace VoiceClient {

// The live call transcriber on the speech API's realtime transcription socket (path
// "/v1/realtime", query "intent=transcription"), one per side of a call.
//
// Audio is converted to 24 kHz and appended to the session as it comes; until the session is
// ready it is buffered (at most 10 seconds; the oldest audio goes first). Each completed item
// becomes one final CallToken whose times are positions on the audio clock: milliseconds of
// input fed since start, counted by bytes, so they follow the recorded track. A lost socket is
// reopened up to three times (after 1, 2 and 4 seconds) before the commit; after that the side
// simply produces no more text. `finish` commits the audio and waits for the last items, at
// most `finishTimeout` after the commit.
//
// The bearer (the user's key or a minted credential) goes only to wss or loopback addresses,
// and never into a log line. All state lives on the transcriber's serial queue
// ("corvelle.liveopenai"); socket events, minted credentials, the finish deadline and
// reconnect timers hop onto it holding the transcriber weakly, and carry the session epoch so
// that results of an older session or socket do nothing.
class LiveOpenAITranscriber final : public LiveCallHandlerSlots,
                                    public std::enable_shared_from_this<LiveOpenAITranscriber> {
public:
    // Returns the personal dictionary's prompt words; called at every (re)connection, on the
    // transcriber's queue.
    using Glossary = std::function<std::vector<std::string>()>;
    // Removes an echo of the session prompt from a final transcript; none when nothing would
    // remain (the application passes PrimerEchoGuard's strip).
    using EchoStripper
        = std::function<std::optional<std::string>(const std::string& text, const std::optional<std::string>& primer)>;

    struct Options {
        // Opens the sockets; none uses BeastWebSocket's factory.
        Support::WebSocketFactory sockets;
        // Times the finish deadline and the reconnect delays; none uses the system's clock.
        std::shared_ptr<Support::Clock> clock;
        // Runs credential mints, which block; none makes a small pool of its own.
        std::shared_ptr<Support::Executor> executor;
        // None leaves final transcripts as they come.
        EchoStripper stripEcho;
    };

    static constexpr const char* transcriptionModel = "gpt-4o-mini-transcribe";
    static constexpr int prefixPaddingMs = 300;
    static constexpr int silenceDurationMs = 800;
    static constexpr int wireSampleRate = 24000;
    static constexpr std::size_t preReadyCapBytes = 480000;
    static constexpr std::int64_t repeatWindowMs = 30000;
    static constexpr int maxReconnectAttempts = 3;
    static constexpr auto requestTimeout = std::chrono::seconds(60);

    static std::shared_ptr<LiveOpenAITranscriber> create(std::shared_ptr<RealtimeAuthProviding> realtimeAuth,
        Support::Url wsURL, std::chrono::milliseconds finishTimeout, Glossary glossary, Options options = {});

    ~LiveOpenAITranscriber() override;
    LiveOpenAITranscriber(const LiveOpenAITranscriber&) = delete;
    LiveOpenAITranscriber& operator=(const LiveOpenAITranscriber&) = delete;

    void start(const std::optional<std::string>& languageHint, int sampleRate) override;
    void feed(std::span<const std::uint8_t> pcm16) override;
    void finish() override;
    void stop() override;

    // The queue all state lives on; tests drain it with `sync`.
    const std::shared_ptr<Support::SerialQueue>& queue() const { return q_; }

    // Whether a final is dropped because its letters are mostly outside the Latin script while
    // the hint names a language written in it ("pt", "en", "es", "fr", "de", "it", any region).
    static bool isForeignScriptFinal(const std::string& text, const std::optional<std::string>& languageHint);

private:
    struct Private { };

public:
    LiveOpenAITranscriber(Private, std::shared_ptr<RealtimeAuthProviding> realtimeAuth, Support::Url wsURL,
        std::chrono::milliseconds finishTimeout, Glossary glossary, Options options);

private:
    using Waiter = FinishWaiter<>::Pointer;

    // Everything below runs on q_.
    void startOnQueue(const std::optional<std::string>& languageHint, int sampleRate);
    void feedOnQueue(std::vector<std::uint8_t> chunk);
    void finishOnQueue(const Waiter& waiter);
    void resetSession(const std::optional<std::string>& languageHint, int sampleRate);
    void mintThenConnect(std::uint64_t epoch, bool isReconnect);
    void connect(const std::string& bearer);
    void openSocket(const std::string& bearer);
    void send(std::string message);
    void handleMessage(std::uint64_t socketID, const std::string& message);
    void handleServerError(const std::string& message);
    void handleCompleted(const std::string& itemID, const std::string& transcript);
    void deliverFinal(const std::string& itemID, std::int64_t startMs, const std::string& transcript);
    void noteItemStart(const std::string& itemID);
    void flushPending();
    void socketLost(std::uint64_t socketID);
    void socketClosed(std::uint64_t socketID);
    void reconnectFired(std::uint64_t epoch);
    void closeSocket(int code);
    void releaseFinishWaiter();
    void tearDown();
    std::int64_t audioPositionMs() const;
    void emitInterim(const std::string& text);

    const std::shared_ptr<RealtimeAuthProviding> realtimeAuth_;
    const Support::Url wsURL_;
    const std::chrono::milliseconds finishTimeout_;
    const Glossary glossary_;
    const Support::WebSocketFactory sockets_;
    const std::shared_ptr<Support::Executor> executor_;
    const EchoStripper stripEcho_;
    const std::shared_ptr<Support::SerialQueue> q_;

    // --- State on q_ ---
    std::shared_ptr<Support::WebSocket> socket_;
    std::uint64_t socketID_ = 0;
    // Sockets closed by us, kept until their close handshake ends.
    std::map<std::uint64_t, std::shared_ptr<Support::WebSocket>> closing_;
    RealtimeSessionMachine machine_;
    std::optional<Support::Resampler> resampler_;
    std::vector<std::vector<std::uint8_t>> pending_;
    std::size_t pendingBytes_ = 0;
    bool notedPendingDrop_ = false;
    double inputRate_ = 16000;
    bool active_ = false;
    bool wasReady_ = false;
    std::uint64_t sessionEpoch_ = 0;
    bool committed_ = false;
    bool awaitingCommitAck_ = false;
    Waiter finishWaiter_;
    Support::ScheduledWork deadline_;
    std::uint64_t bytesFed_ = 0;
    std::map<std::string, std::int64_t> itemStartMs_;
    std::optional<std::string> currentItemID_;
    std::string currentPreview_;
    bool emittedAnyFinal_ = false;
    int finalCount_ = 0;
    std::optional<std::string> languageHint_;
    std::optional<std::string> sessionPrimer_;
    std::optional<std::string> lastAcceptedFinalNorm_;
    std::int64_t lastAcceptedFinalStartMs_ = 0;
    int reconnectAttempts_ = 0;
    std::optional<Support::ScheduledWork> pendingReconnect_;
};

} // namespace VoiceClient
