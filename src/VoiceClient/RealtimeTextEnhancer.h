#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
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
    std::unique_ptr<RealtimeTextStream> enhance(const std::string& text, const std::string& instructions);

    // The one request message of a rewrite: "response.create" with text output, the
    // instructions, the text as the response's only input (a user message), no conversation,
    // and `tag` in its metadata.
    static std::string outOfBandResponseCreate(
        const std::string& text, const std::string& instructions, const std::string& tag);

    // The instructions the application sends for a take.
    static std::string instructions(const std::string& modeTemplate, const std::optional<std::string>& defaultTone,
        const std::vector<std::string>& vocabulary);

    static constexpr const char* metadataKey = "corvelle_request";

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
    bool isEndedIdLocked(const std::string& id) const;

    const std::shared_ptr<RealtimeTextChannel> channel_;
    const Support::Clock::Duration stallTimeout_;
    const std::shared_ptr<Support::SerialQueue> timerQueue_;

    std::mutex mutex_;
    std::uint64_t responseSeq_ = 0;
    std::optional<Active> active_;
    std::deque<std::string> endedIds_;
};

} // namespace VoiceClient
