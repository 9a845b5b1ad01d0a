#pragma once

#include <vector>

#include "CallCapture/AudioProcessInfo.h"

namespace CallCapture {

// The source of audio-process snapshots that call detection scans. Held by std::shared_ptr.
class AudioProcessScanning {
public:
    virtual ~AudioProcessScanning() = default;

    // The processes that are audio clients now, in the server's order. Never throws: a failing
    // scan is an empty snapshot. May be called from any thread.
    virtual std::vector<AudioProcessInfo> scan() = 0;
};

} // namespace CallCapture
