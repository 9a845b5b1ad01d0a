#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "AppCore/RoutingSignals.h"
#include "CallPipeline/SpokenSegment.h"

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
};

} // namespace CallPipeline
