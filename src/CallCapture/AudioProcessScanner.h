#pragma once

#include <memory>
#include <mutex>

#include "CallCapture/AudioClientListing.h"
#include "CallCapture/AudioProcessScanning.h"

namespace CallCapture {

// Folds the sound server's client streams into one `AudioProcessInfo` per process: the snapshot
// that call detection scans. Processes are listed in the order their first stream appears;
// a process is capturing input when one of its record streams is uncorked and not on a monitor.
// The program's own process, and streams that carry no identifier at all, are left out.
//
// A failing listing is an empty snapshot; the first failure of a run of failures logs
// "AudioProcessScanner: failed to read process object list", and the next success re-arms it.
// `scan()` may be called from any thread; only the failure note is shared, under the mutex.
class AudioProcessScanner final : public AudioProcessScanning {
public:
    // `ownProcessID` defaults to this program's (getpid).
    explicit AudioProcessScanner(std::shared_ptr<AudioClientListing> listing, std::uint32_t ownProcessID = 0);

    std::vector<AudioProcessInfo> scan() override;

    // The fold itself, without the listing: pure.
    static std::vector<AudioProcessInfo> processes(
        const std::vector<AudioClientStream>& streams, std::uint32_t ownProcessID);

private:
    std::shared_ptr<AudioClientListing> listing_;
    std::uint32_t ownProcessID_;
    std::mutex lock_;
    bool lastScanFailed_ = false;
};

} // namespace CallCapture
