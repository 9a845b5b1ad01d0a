#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Resampler.h"
#include "Support/SerialQueue.h"
#include "Support/Url.h"
#include "Support/WebSocket.h"
#include "VoiceClient/FinishWaiter.h"
#include "VoiceClient/PooledRealtimeSession.h"
#include "VoiceClient/RealtimeAuth.h"
#include "VoiceClient/RealtimeConnection.h"
#include "VoiceClient/RealtimeProtocol.h"
#include "VoiceClient/RealtimeSessionPool.h"
#include "VoiceClient/StreamingTranscribing.h"
#include "VoiceClient/VoiceTransportError.h"

namespace VoiceClient {

// Streams a hold-to-talk take to the speech API's realtime transcription socket while the user
// speaks: on a warm session taken from the pool when one is ready, else on a socket of its own
// (the cold path, with the user's key or a minted credential). Interim text is the whole take
// so far; `finish` commits and waits for the final text within `finishTimeout`, extended at
// most twice while the server is still delivering, and then salvages the partial text or fails
// so the caller can upload the take in one batch. Audio is resampled to 24 000 Hz by one
// stateful resampler per take.
//
// Threading: every field of a take lives on the transcriber's serial queue ("corvelle.realtime");
// begin, feed and cancel only post work there and return at once, so they take effect in call
// order. `finish` blocks its caller (never the UI thread) until its take is resolved, exactly
// once. The interim and timing handlers are called on that queue. A pool take is made on the
// queue itself; when the pool must first check its session, and for mints (on the executor),
// the result comes back tagged with the take's epoch; results of an earlier take are dropped.
class LiveRealtimeTranscriber final : public StreamingTranscribing,
                                      public std::enable_shared_from_this<LiveRealtimeTranscriber> {
public:
    using TimingHandler = std::function<void(const DictationTiming& timing)>;

    struct Config {
        std::shared_ptr<RealtimeAuthProviding> realtimeAuth;
        // The cold path's address ("/v1/realtime?intent=transcription" under the realtime one).
        Support::Url wsURL;
        // Shared pool of warm sessions; none for the cold path only.
        std::shared_ptr<RealtimeSessionPool> pool;
        // Makes the cold path's sockets to `wsURL`.
        Support::WebSocketFactory sockets;
        // Replaces the cold path's connections made from `sockets` and `wsURL` when given.
        RealtimeConnectionFactory connect;
        // Monotonic time of every time stamp and the finish deadline; the system's when none.
        std::shared_ptr<Support::Clock> clock;
        // Runs mints; a thread pool of its own when none.
        std::shared_ptr<Support::Executor> executor;
        Support::Clock::Duration finishTimeout = std::chrono::milliseconds(1200);
        // The queue the take lives on; none makes one labelled "corvelle.realtime" on the clock.
        // Tests pass theirs to wait for it.
        std::shared_ptr<Support::SerialQueue> queue;
    };

    static std::shared_ptr<LiveRealtimeTranscriber> create(Config config);

    ~LiveRealtimeTranscriber() override;
    LiveRealtimeTranscriber(const LiveRealtimeTranscriber&) = delete;
    LiveRealtimeTranscriber& operator=(const LiveRealtimeTranscriber&) = delete;

    void setOnInterim(InterimHandler handler) override;
    // Receives one timing for every take that ends, with text or failure, while finish waits.
    void setOnTiming(TimingHandler handler);

    void begin(const AppCore::RoutingSignals& signals, double sampleRate) override;
    void feed(std::span<const std::uint8_t> pcm16) override;
    // A stop request cancels the take (the finish then throws "realtime cancelled").
    std::string finish(std::stop_token stop) override;
    void cancel() override;

    // The model every take's session is configured with.
    static constexpr const char* transcriptionModel = "gpt-4o-mini-transcribe";

private:
    struct Private { };

public:
    LiveRealtimeTranscriber(Private, Config config);

private:
    // The take's text, or the error its finish throws.
    using TakeResult = std::variant<std::string, VoiceTransportError>;
    using TakeWaiter = FinishWaiter<TakeResult>;

    // Everything below runs on the queue.
    void beginOnQueue(std::optional<std::string> languageHint, std::vector<std::string> vocabulary, double rate);
    void resetForTake(std::optional<std::string> languageHint, std::vector<std::string> vocabulary, double rate);
    void takeFromPool();
    void poolResult(int epoch, std::shared_ptr<PooledRealtimeSession> session);
    void startMint();
    void mintResult(int epoch, std::optional<std::string> bearer);
    void adoptPooledSession(std::shared_ptr<PooledRealtimeSession> session);
    void connectCold(const std::string& bearer);
    void sendSessionConfig();
    void send(std::string message);
    void feedOnQueue(std::vector<std::uint8_t> chunk);
    void sendOrQueue(std::string pcm24k);
    void flushPending();
    void handleMessage(int epoch, const std::string& message);
    void handleFailure(int epoch, const std::string& reason);
    void finishOnQueue(const TakeWaiter::Pointer& waiter);
    void armFinishDeadline();
    void finishDeadlineFired(int epoch);
    void complete(const std::string& text, const char* pathWord);
    void fail(const std::string& reason);
    void tearDown();
    void emitTiming(DictationTiming::Path path);
    bool attached() const { return conn_ || pooledSession_; }
    double now() const;
    RealtimeConnection::MessageHandler messageHandler(int epoch);
    RealtimeConnection::FailureHandler failureHandler(int epoch);

    const std::shared_ptr<RealtimeAuthProviding> realtimeAuth_;
    const std::shared_ptr<RealtimeSessionPool> pool_;
    const std::shared_ptr<Support::Clock> clock_;
    const std::shared_ptr<Support::Executor> executor_;
    const RealtimeConnectionFactory connect_;
    const double finishTimeout_;
    const Support::Clock::Duration finishTimeoutDuration_;
    const std::shared_ptr<Support::SerialQueue> q_;
    // A take's configuration when it has no language hint (and so no prompt).
    const std::string plainSessionConfig_;

    mutable std::mutex handlersMutex_;
    InterimHandler onInterim_;
    TimingHandler onTiming_;

    // The take, on the queue.
    std::shared_ptr<RealtimeConnection> conn_;
    std::shared_ptr<PooledRealtimeSession> pooledSession_;
    RealtimeSessionMachine machine_;
    double beginAt_ = 0;
    std::optional<double> readyAt_;
    std::optional<double> finishAt_;
    DictationTiming::Path timingPath_ = DictationTiming::Path::coldWS;
    std::vector<std::string> pending_;
    double sampleRate_ = 24000;
    std::optional<Support::Resampler> resampler_;
    bool active_ = false;
    int sessionEpoch_ = 0;
    bool committed_ = false;
    bool awaitingCommitAck_ = false;
    TakeWaiter::Pointer finishWaiter_;
    Support::ScheduledWork deadline_;
    int graceExtensionsUsed_ = 0;
    std::optional<double> lastInboundAt_;
    bool commitRacedAudio_ = false;
    std::optional<std::string> sessionPrimer_;
    std::optional<std::string> languageHint_;
    std::vector<std::string> vocabulary_;
};

} // namespace VoiceClient
