#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/AudioInputDevice.h"
#include "CaptureKit/AudioDeviceSystem.h"
#include "Support/Subscription.h"

namespace CaptureKit {

// The input devices and the default input at one moment. Equal when the device lists are equal
// element by element and the default names are equal.
struct AudioInputSnapshot {
    std::vector<AppCore::AudioInputDevice> devices;
    std::optional<std::string> defaultInputName;

    static AudioInputSnapshot empty() { return {}; }

    bool operator==(const AudioInputSnapshot&) const = default;
};

// The microphone listing over the platform's audio system. Every function that takes the
// system may block as long as the system does: call them off the UI thread.
namespace AudioInputDevices {

// The microphones present now, sorted: `inputDevices(from:)` of the system's raw devices.
std::vector<AppCore::AudioInputDevice> inputs(AudioDeviceSystem& system);
// Keeps the devices with at least one input channel and a non-empty uid, and sorts them by
// name, case-insensitively under the user's locale (stable; equal names ordered by uid in plain
// byte order).
std::vector<AppCore::AudioInputDevice> inputDevices(const std::vector<RawDevice>& raw);
bool hasAnyInput(const std::vector<RawDevice>& raw);
std::optional<std::string> defaultInputName(AudioDeviceSystem& system);
AudioInputSnapshot liveSnapshot(AudioDeviceSystem& system);
// Calls `handler` whenever the device list or the default input changes, on the system's
// notification thread, for as long as the returned token lives.
Support::Subscription observeChanges(AudioDeviceSystem& system, std::function<void()> handler);

} // namespace AudioInputDevices

} // namespace CaptureKit
