#include "CallCapture/AudioProcessScanner.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unistd.h>

#include "Support/Log.h"

namespace CallCapture {

namespace {

const std::string& firstNonEmpty(const std::string& a, const std::string& b, const std::string& c)
{
    return !a.empty() ? a : (!b.empty() ? b : c);
}

void fillMissing(std::string& value, const std::string& other)
{
    if (value.empty()) {
        value = other;
    }
}

bool isMicrophoneRecording(const AudioClientStream& stream)
{
    return stream.direction == AudioClientStream::Direction::record && !stream.corked && !stream.onMonitor;
}

} // namespace

AudioProcessScanner::AudioProcessScanner(std::shared_ptr<AudioClientListing> listing, std::uint32_t ownProcessID)
    : listing_(std::move(listing))
    , ownProcessID_(ownProcessID != 0 ? ownProcessID : static_cast<std::uint32_t>(::getpid()))
{
}

std::vector<AudioProcessInfo> AudioProcessScanner::processes(
    const std::vector<AudioClientStream>& streams, std::uint32_t ownProcessID)
{
    std::vector<AudioProcessInfo> result;
    for (const auto& stream : streams) {
        if (stream.processID != 0 && stream.processID == ownProcessID) {
            continue;
        }
        if (stream.processBinary.empty() && stream.applicationName.empty() && stream.applicationID.empty()) {
            continue;
        }
        // Streams of one process are one process object; streams that name no process id are
        // told apart by their identifiers.
        auto same = [&](const AudioProcessInfo& process) {
            if (stream.processID != 0) {
                return process.objectID == stream.processID;
            }
            return process.objectID == 0 && process.processBinary == stream.processBinary
                && process.applicationName == stream.applicationName && process.applicationID == stream.applicationID;
        };
        auto existing = std::find_if(result.begin(), result.end(), same);
        if (existing == result.end()) {
            AudioProcessInfo process;
            process.objectID = stream.processID;
            process.processBinary = stream.processBinary;
            process.applicationName = stream.applicationName;
            process.applicationID = stream.applicationID;
            result.push_back(std::move(process));
            existing = std::prev(result.end());
        } else {
            fillMissing(existing->processBinary, stream.processBinary);
            fillMissing(existing->applicationName, stream.applicationName);
            fillMissing(existing->applicationID, stream.applicationID);
        }
        existing->micActive = existing->micActive || isMicrophoneRecording(stream);
    }
    for (auto& process : result) {
        process.bundleID = firstNonEmpty(process.applicationID, process.processBinary, process.applicationName);
    }
    return result;
}

std::vector<AudioProcessInfo> AudioProcessScanner::scan()
{
    std::vector<AudioClientStream> streams;
    try {
        streams = listing_->streams();
    } catch (const std::exception&) {
        bool alreadyFailed = false;
        {
            std::lock_guard lock(lock_);
            alreadyFailed = lastScanFailed_;
            lastScanFailed_ = true;
        }
        if (!alreadyFailed) {
            Support::Log::error("AudioProcessScanner: failed to read process object list");
        }
        return {};
    }
    {
        std::lock_guard lock(lock_);
        lastScanFailed_ = false;
    }
    return processes(streams, ownProcessID_);
}

} // namespace CallCapture
