#pragma once

#include <mutex>
#include <vector>

#include "CallCapture/AudioProcessScanning.h"

namespace CallCapture {

// A scanner for tests and the smoke harness: every scan returns the snapshot last set.
class FakeAudioProcessScanner final : public AudioProcessScanning {
public:
    std::vector<AudioProcessInfo> scan() override
    {
        std::lock_guard lock(mutex_);
        ++scans_;
        return snapshot_;
    }

    void setSnapshot(std::vector<AudioProcessInfo> snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }

    int scanCount() const
    {
        std::lock_guard lock(mutex_);
        return scans_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<AudioProcessInfo> snapshot_;
    int scans_ = 0;
};

} // namespace CallCapture
