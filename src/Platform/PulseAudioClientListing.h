#pragma once

#include <memory>
#include <mutex>

#include "CallCapture/AudioClientListing.h"

namespace Platform {

class PulseAudioConnection;

// The audio clients of the PulseAudio server, for the audio-process scanner: its source-outputs
// (each marked whether it records from the monitor of a sink) and then its sink-inputs, with
// "application.process.id", "application.process.binary", "application.name" and
// "application.id" of each. One connection ("corvelle-scan"), made on first use and made again
// after it was lost. Each request waits at most `PulseAudioConnection::replyTimeout`; a failure
// throws `CaptureKit::AudioSystemError`. May be called from any thread, several at once.
class PulseAudioClientListing final : public CallCapture::AudioClientListing {
public:
    PulseAudioClientListing();
    ~PulseAudioClientListing() override;

    std::vector<CallCapture::AudioClientStream> streams() override;

private:
    std::shared_ptr<PulseAudioConnection> connection();

    std::mutex mutex_;
    std::shared_ptr<PulseAudioConnection> connection_;
};

} // namespace Platform
