#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CallPipeline/CallTrackTranscribing.h"
#include "CallPipeline/VoicedSpan.h"
#include "Support/Executor.h"
#include "VoiceClient/SonioxTranscriber.h"

namespace CallPipeline {

// A call's track that could not be read: its audio is kept for a retry rather than stored as a
// call where nobody spoke.
class TrackReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Transcribes a recorded track through Soniox: its voiced spans joined into a few long chunks, at
// most four chunks at once on the executor, the returned word tokens turned into timed segments.
// When any chunk fails, the others are stopped and waited for, and the whole track goes to the
// fallback with the same arguments (no Soniox result is mixed in).
class SonioxTrackTranscriber final : public CallTrackTranscribing {
public:
    static constexpr std::size_t maxChunksAtOnce = 4;

    SonioxTrackTranscriber(VoiceClient::SonioxTranscriber soniox, std::shared_ptr<CallTrackTranscribing> fallback,
        double mergeGapSeconds, double maxChunkSeconds, std::int64_t gapMs,
        std::shared_ptr<Support::Executor> executor);

    // Throws TrackReadError when the track cannot be read; a readable track with no samples or
    // no voiced span gives no segments without calling anything. Errors of the fallback reach the
    // caller; a stop request ends the work with Support::WebSocketError cancelled.
    std::vector<SpokenSegment> transcribe(const std::filesystem::path& track, const AppCore::RoutingSignals& signals,
        const Progress& onProgress, std::stop_token stop) override;

    // Joins neighbouring spans while the gap is at most `mergeGapSeconds` and the joined length
    // at most `maxChunkSeconds`.
    static std::vector<VoicedSpan> chunks(
        const std::vector<VoicedSpan>& spans, double mergeGapSeconds, double maxChunkSeconds);
    // Tokens in start order joined into segments while the pause before a token is at most
    // `gapMs`; blank segments are dropped.
    static std::vector<SpokenSegment> segments(const std::vector<VoiceClient::SonioxToken>& tokens, std::int64_t gapMs);

    double mergeGapSeconds() const { return mergeGapSeconds_; }
    double maxChunkSeconds() const { return maxChunkSeconds_; }
    std::int64_t gapMs() const { return gapMs_; }

private:
    VoiceClient::SonioxTranscriber soniox_;
    std::shared_ptr<CallTrackTranscribing> fallback_;
    double mergeGapSeconds_;
    double maxChunkSeconds_;
    std::int64_t gapMs_;
    std::shared_ptr<Support::Executor> executor_;
};

} // namespace CallPipeline
