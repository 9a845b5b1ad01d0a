#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallPipeline/LiveTranscript.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "VoiceClient/LiveCallTranscribing.h"

namespace CallPipeline {

// Transcribes both sides of one recorded call live into one LiveTranscript: the first
// transcriber the factory makes hears the microphone and reports as `you`, the second the system
// audio and reports as `them`. Each report of a transcriber (on its own queue) becomes one task
// on the main queue; those tasks hold the transcript, not the session, so a report that comes
// late still lands. Used for one call only; holds no timer and does no network work of its own.
//
// `start` and `stop` are called on the UI thread; `finish` blocks and is called off it. The
// sinks may be called from any thread (the recorder's track queues).
class LiveCallSession {
public:
    using TranscriberFactory = std::function<std::shared_ptr<VoiceClient::LiveCallTranscribing>()>;
    // One block of PCM16 little-endian mono audio: the shape of CallRecorder's live sinks.
    using Sink = std::function<void(const std::vector<std::uint8_t>& pcm16)>;

    // Calls `makeTranscriber` twice (you, then them) and installs both handlers on each.
    LiveCallSession(const TranscriberFactory& makeTranscriber, std::shared_ptr<Support::MainQueue> mainQueue,
        std::shared_ptr<Support::Executor> executor);
    LiveCallSession(const LiveCallSession&) = delete;
    LiveCallSession& operator=(const LiveCallSession&) = delete;

    const std::shared_ptr<LiveTranscript>& transcript() const { return transcript_; }
    const Sink& micSink() const { return micSink_; }
    const Sink& themSink() const { return themSink_; }
    const std::shared_ptr<VoiceClient::LiveCallTranscribing>& you() const { return you_; }
    const std::shared_ptr<VoiceClient::LiveCallTranscribing>& them() const { return them_; }

    // Starts you, then them, with the same hint and rate.
    void start(const std::optional<std::string>& languageHint, int sampleRate);
    // Finishes both transcribers at once on the executor and returns once both have returned;
    // then posts `then` (when given) to the main queue, behind every report posted before, so
    // the caller's fold and read see the last words. Blocks: never call it on the UI thread.
    void finish(std::function<void()> then = {});
    // Stops you, then them; reports that still come are applied like any other.
    void stop();

private:
    void wire(VoiceClient::LiveCallTranscribing& transcriber, CallSpeaker speaker);

    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<LiveTranscript> transcript_;
    std::shared_ptr<VoiceClient::LiveCallTranscribing> you_;
    std::shared_ptr<VoiceClient::LiveCallTranscribing> them_;
    Sink micSink_;
    Sink themSink_;
};

} // namespace CallPipeline
