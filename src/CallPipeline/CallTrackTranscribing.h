#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "AppCore/RoutingSignals.h"
#include "CallPipeline/SpokenSegment.h"
#include "CallPipeline/VoicedSpan.h"

namespace CallPipeline {

// Turns one WAV track of a finished call into its timed text.
class CallTrackTranscribing {
public:
    // (units done, units in the track); called one call at a time, on the transcribing thread.
    using Progress = std::function<void(int done, int total)>;

    virtual ~CallTrackTranscribing() = default;

    // Blocks until the track is transcribed: call it off the UI thread. Returns the segments in
    // track order; throws the failure of the track (a read error, a transport error). A stop
    // request ends the work early with an error.
    virtual std::vector<SpokenSegment> transcribe(const std::filesystem::path& track,
        const AppCore::RoutingSignals& signals, const Progress& onProgress, std::stop_token stop)
        = 0;

    // The same for a track whose voiced spans the caller has already found (the spans that
    // `VoicedSpanFinder::spans` gives for its samples, with no fixed threshold), so that a
    // transcriber working span by span need not search the track again. By default the spans
    // are not used.
    virtual std::vector<SpokenSegment> transcribeWithSpans(const std::filesystem::path& track,
        const std::vector<VoicedSpan>& spans, const AppCore::RoutingSignals& signals, const Progress& onProgress,
        std::stop_token stop)
    {
        (void)spans;
        return transcribe(track, signals, onProgress, stop);
    }
};

} // namespace CallPipeline
