#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CaptureKit/AudioDeviceSystem.h"
#include "Support/CallbackList.h"

namespace CaptureKit {

// An in-memory audio system for tests and the smoke harness: a list of devices the caller
// edits, each with an id handed out in order of addition (from 1), and a default input.
//
// Unlike the real system, change handlers run synchronously on the thread that made the change
// (`addDevice`, `removeDevice`, `setDefaultInput`, `notifyChange`), after the change is visible
// and with no lock held. Every member may be called from any thread.
class FakeAudioDeviceSystem final : public AudioDeviceSystem {
public:
    FakeAudioDeviceSystem() = default;

    std::vector<AudioInputDevices::RawDevice> rawDevices() override;
    std::optional<std::string> defaultInputName() override;
    std::optional<DeviceID> deviceID(const std::string& uid) override;
    std::optional<std::string> uid(DeviceID deviceID) override;
    Support::Subscription observeChanges(std::function<void()> onChange) override;

    // Adds a device at the end of the list and returns its id. A device with 0 input channels
    // stands for a sink monitor or an output-only device.
    DeviceID addDevice(AudioInputDevices::RawDevice device);
    // Adds a one-channel microphone.
    DeviceID addMicrophone(const std::string& uid, const std::string& name);
    // Removes the device of that uid (it vanished); clears the default when it was the default.
    void removeDevice(const std::string& uid);
    // Makes the device of that uid the default input; nothing clears it.
    void setDefaultInput(std::optional<std::string> uid);
    // Tells the watchers without changing anything.
    void notifyChange();

    // How many queries of each kind were answered, for tests that count reads.
    int rawDevicesCalls() const;

private:
    struct Entry {
        AudioInputDevices::RawDevice raw;
        DeviceID id;
    };

    mutable std::mutex mutex_;
    std::vector<Entry> devices_;
    std::optional<std::string> defaultUID_;
    DeviceID nextID_ = 1;
    int rawDevicesCalls_ = 0;
    Support::CallbackList<> watchers_;
};

} // namespace CaptureKit
