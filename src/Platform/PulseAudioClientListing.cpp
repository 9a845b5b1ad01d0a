#include "Platform/PulseAudioClientListing.h"

#include <set>

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"
#include "Platform/PulseAudioServerQueries.h"

namespace Platform {

PulseAudioClientListing::PulseAudioClientListing() = default;

PulseAudioClientListing::~PulseAudioClientListing() = default;

std::shared_ptr<PulseAudioConnection> PulseAudioClientListing::connection()
{
    std::lock_guard lock(mutex_);
    if (!connection_ || !connection_->isReady()) {
        // A lost connection is released here, outside no other lock than ours.
        connection_.reset();
        connection_ = std::make_shared<PulseAudioConnection>("Corvelle", "corvelle-scan");
    }
    return connection_;
}

std::vector<CallCapture::AudioClientStream> PulseAudioClientListing::streams()
{
    const auto server = connection();
    std::set<std::uint32_t> monitors;
    for (const auto& source : server->sources()) {
        if (source.isMonitor) {
            monitors.insert(source.index);
        }
    }
    std::vector<CallCapture::AudioClientStream> result;
    for (auto& output : PulseAudioServerQueries::sourceOutputs(*server)) {
        output.stream.onMonitor = monitors.contains(output.source);
        result.push_back(std::move(output.stream));
    }
    for (auto& input : PulseAudioServerQueries::sinkInputs(*server)) {
        result.push_back(std::move(input.stream));
    }
    return result;
}

} // namespace Platform
