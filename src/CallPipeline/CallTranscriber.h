#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "CallPipeline/CallTrackTranscribing.h"
#include "CallPipeline/WAVTrack.h"
#include "Support/Executor.h"
#include "VoiceClient/VoiceTransport.h"

namespace CallPipeline {

// Transcribes a track span by span: finds its voiced spans, cuts each out as a small WAV file in
// memory and sends it to the speech-to-text operation of the transport, at most four requests
// in flight on the executor, started in span order. Silence is never uploaded. Holds nothing
// between calls.
class CallTranscriber final : public CallTrackTranscribing {
public:
    static constexpr int maxConcurrentSpans = 4;

    CallTranscriber(
        std::shared_ptr<VoiceClient::VoiceTransport> transport, std::shared_ptr<Support::Executor> executor);

    // Reads the file piece by piece, never whole: its voiced spans in a few passes of small blocks,
    // then each span's bytes as its request starts. `onProgress` is called after each span request, on the calling
    // thread, with (finished, spans in the track); a track without spans makes no request and no
    // report. A failed request stops the others, waits for them and throws its error; a stop
    // request does the same with the transport's cancellation.
    std::vector<SpokenSegment> transcribe(const std::filesystem::path& track, const AppCore::RoutingSignals& signals,
        const Progress& onProgress, std::stop_token stop) override;
    // The same with the track's spans as the caller found them: the track is read only for the
    // spans' own bytes.
    std::vector<SpokenSegment> transcribeWithSpans(const std::filesystem::path& track,
        const std::vector<VoicedSpan>& spans, const AppCore::RoutingSignals& signals, const Progress& onProgress,
        std::stop_token stop) override;

    // The sample rate of a track file (16 000 when the header gives none).
    static int wavSampleRate(std::span<const std::uint8_t> file);
    // The span's samples, rounded to whole samples and clamped to the data, behind a WAV header.
    static std::vector<std::uint8_t> spanWAV(
        double start, double end, std::span<const std::uint8_t> samples, int sampleRate);
    // The 44-byte header of a PCM16 mono file.
    static std::vector<std::uint8_t> wavHeader(int sampleRate, std::uint32_t dataLength);

    const std::shared_ptr<VoiceClient::VoiceTransport> transport;

private:
    std::vector<SpokenSegment> transcribeSpans(const WAVTrack::File& file, const std::vector<VoicedSpan>& spans,
        const AppCore::RoutingSignals& signals, const Progress& onProgress, std::stop_token stop);

    std::shared_ptr<Support::Executor> executor_;
};

} // namespace CallPipeline
