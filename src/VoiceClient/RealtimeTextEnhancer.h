#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Support/Clock.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/RealtimeTextChannel.h"
#include "VoiceClient/RealtimeTextStream.h"

namespace VoiceClient {

// Rewrites one text at a time with a language model over an open realtime text session (the
// pool's text slot), handing the rewrite back piece by piece. Each request is a response of its
// own outside the session's conversation, carrying its text as input and a tag of its sequence
// number, so one take's text never reaches the next take's rewrite, and the events of an ended
// or cancelled response are told apart from the next one's. A response fails with
// "enhance stalled" when no text arrives within `stallTimeout` of its start or its last piece.
//
// The channel is kept for the enhancer's life. Once it has failed (its server closed it, or a
// quiet channel did not answer its liveness check) every later request fails at once with
// `socketFailed` and that reason, without being sent, and the owner hears of the failure as it
// happens (setOnChannelFailure) so it can let the enhancer go.
//
// Threading: `enhance` may be called from any thread and returns at once. The channel's handlers
// run on the connection's queue, the watchdog on the enhancer's timer queue (driven by the
// clock); they meet only under one mutex, which is never held while calling out.
class RealtimeTextEnhancer final : public std::enable_shared_from_this<RealtimeTextEnhancer> {
public:
    // Installs the channel's handlers at once (holding the enhancer weakly).
    static std::shared_ptr<RealtimeTextEnhancer> create(std::shared_ptr<RealtimeTextChannel> channel,
        Support::Clock::Duration stallTimeout, std::shared_ptr<Support::Clock> clock = nullptr,
        std::shared_ptr<Support::SerialQueue> timerQueue = nullptr);

    ~RealtimeTextEnhancer();
    RealtimeTextEnhancer(const RealtimeTextEnhancer&) = delete;
    RealtimeTextEnhancer& operator=(const RealtimeTextEnhancer&) = delete;

    // Starts the rewrite at once. The stream ends normally when the response completes, or with
    // a RealtimeEnhanceError; `busy` at once (nothing sent) while another response is in flight.
    // A request on a channel that has been quiet for a while goes out together with a liveness
    // check, so a channel whose server went without a word fails within the check's deadline
    // rather than by the stall time-out.
    std::unique_ptr<RealtimeTextStream> enhance(const std::string& text, const std::string& instructions);

    // Whether the channel has failed; from then on the enhancer is of no more use.
    bool channelFailed() const;
    // Called once, on the thread that reports it, when the channel fails; at once when it has
    // failed already. Holds what it captures for the enhancer's life.
    void setOnChannelFailure(std::function<void()> handler);

    // The one request message of a rewrite: "response.create" with text output, the
    // instructions, the text as the response's only input (a user message), no conversation,
    // and `tag` in its metadata.
    static std::string outOfBandResponseCreate(
        const std::string& text, const std::string& instructions, const std::string& tag);

    // The instructions the application sends for a take.
    static std::string instructions(const std::string& modeTemplate, const std::optional<std::string>& defaultTone,
        const std::vector<std::string>& vocabulary);

    static constexpr const char* metadataKey = "corvelle_request";
    // The reason of a response that got no text within the stall time-out.
    static constexpr const char* stallReason = "enhance stalled";

private:
    struct Private { };
    struct Active {
        std::uint64_t seq = 0;
        std::optional<std::string> openAIID;
        std::shared_ptr<RealtimeTextStream::State> continuation;
        Support::ScheduledWork stall;
    };

public:
    RealtimeTextEnhancer(Private, std::shared_ptr<RealtimeTextChannel> channel, Support::Clock::Duration stallTimeout,
        std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::SerialQueue> timerQueue);

private:
    void handleMessage(const std::string& message);
    void handleFailure(const std::string& reason);
    void armWatchdog(std::uint64_t seq);
    void stallFired(std::uint64_t seq);
    void cancelResponse(std::uint64_t seq);
    // With the mutex held: the response has ended; late events with its id are ignored.
    void rememberEndedLocked(const std::optional<std::string>& id);
    // With the mutex held: ends the active response, if any (its id remembered as ended), and
    // hands it to the caller, who finishes it after letting go of the mutex.
    std::optional<Active> endActiveLocked();
    bool isEndedIdLocked(const std::string& id) const;

    const std::shared_ptr<RealtimeTextChannel> channel_;
    const Support::Clock::Duration stallTimeout_;
    const std::shared_ptr<Support::SerialQueue> timerQueue_;

    mutable std::mutex mutex_;
    std::optional<std::string> channelFailure_;
    std::function<void()> onChannelFailure_;
    std::uint64_t responseSeq_ = 0;
    std::optional<Active> active_;
    std::deque<std::string> endedIds_;
};

} // namespace VoiceClient
