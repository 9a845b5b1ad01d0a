#pragma once

#include <memory>
#include <mutex>

#include "CaptureKit/AudioDeviceSystem.h"

namespace Platform {

class PulseAudioConnection;

// The capture devices of the PulseAudio server: PulseAudio's sources less the monitors of sinks
// (those are what a sink plays, not microphones). A device's uid is the source name, its id the
// source index, its name the source description; the default input is the server's default
// source.
//
// Queries share one connection, made on first use and made again after it was lost; each waits
// at most `PulseAudioConnection::replyTimeout` per request and answers "nothing" on any failure.
// Each watch has a connection of its own whose events reach the handler through a serial queue
// of the watch's own ("com.corvelle.audio.devices.watch"), so the handler never runs on a thread
// that a query waits for. Every member may be called from any thread.
class PulseAudioDeviceSystem final : public CaptureKit::AudioDeviceSystem {
public:
    PulseAudioDeviceSystem();
    ~PulseAudioDeviceSystem() override;

    std::vector<CaptureKit::AudioInputDevices::RawDevice> rawDevices() override;
    std::optional<std::string> defaultInputName() override;
    std::optional<CaptureKit::DeviceID> deviceID(const std::string& uid) override;
    std::optional<std::string> uid(CaptureKit::DeviceID deviceID) override;
    // When the server cannot be reached, logs it and returns a token that watches nothing.
    Support::Subscription observeChanges(std::function<void()> onChange) override;

private:
    // The shared connection, connecting when there is none or it was lost; nothing when the
    // server cannot be reached.
    std::shared_ptr<PulseAudioConnection> connection();

    std::mutex mutex_;
    std::shared_ptr<PulseAudioConnection> connection_;
};

} // namespace Platform
