#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Support/Subscription.h"

namespace CaptureKit {

// How the audio system numbers a device for the life of the server connection: for PulseAudio,
// a source's index. Only meaningful until the device goes away; the persistent identity of a
// device is its uid (for PulseAudio, the source's name).
using DeviceID = std::uint32_t;

namespace AudioInputDevices {

// One capture device as the audio system reports it, before filtering and sorting.
struct RawDevice {
    // The persistent identifier (PulseAudio: the source name, e.g.
    // "alsa_input.usb-Blue_Yeti-00.analog-stereo"); "" when it could not be read.
    std::string uid;
    // The display name (PulseAudio: the source's description); "" when it could not be read.
    std::string name;
    // Input channels of the device (PulseAudio: the source's sample spec channel count); 0 when
    // they could not be read, and 0 for anything that is not a microphone.
    int inputChannels = 0;

    RawDevice(std::string uid, std::string name, int inputChannels)
        : uid(std::move(uid))
        , name(std::move(name))
        , inputChannels(inputChannels)
    {
    }

    bool operator==(const RawDevice&) const = default;
};

} // namespace AudioInputDevices

// What the device listing and the device store need of the platform's audio system: the
// capture devices, the default input, translation between a device's uid and its numeric id,
// and notification of changes. Real form: PulseAudio introspection and subscription in
// `Platform`; `FakeAudioDeviceSystem` in tests and the smoke harness.
//
// Every query may block for a long time when the audio server or a driver misbehaves (that is
// why the device store runs reads on a queue of its own with a deadline); none may be called on
// the UI thread. Queries may be called from any thread, several at the same time. A query that
// fails answers with "nothing" (an empty list, no name, no id); nothing is thrown.
class AudioDeviceSystem {
public:
    virtual ~AudioDeviceSystem() = default;

    // Every capture device present now, in the audio system's own order. Sources that are the
    // monitor of a sink are not microphones: PulseAudio leaves them out (or reports them with
    // `inputChannels` 0, which the listing drops). The listing (`AudioInputDevices::inputs`)
    // filters and sorts; an implementation does neither.
    virtual std::vector<AudioInputDevices::RawDevice> rawDevices() = 0;

    // The display name of the system's default input device (PulseAudio: the description of the
    // server's default source); nothing when there is none, it is a monitor, or it cannot be
    // read.
    virtual std::optional<std::string> defaultInputName() = 0;

    // The current numeric id of the device with this uid (PulseAudio: the index of the source
    // of that name); nothing when no such device exists now, when it is a monitor, or for "".
    virtual std::optional<DeviceID> deviceID(const std::string& uid) = 0;

    // The uid of the device with this numeric id; nothing when no such device exists now.
    virtual std::optional<std::string> uid(DeviceID deviceID) = 0;

    // Starts watching for changes: `onChange` is called, without arguments, whenever the device
    // list or the default input may have changed (PulseAudio: a source added, removed or
    // changed, or a server change such as a new default source). Calls come on a thread of the
    // implementation's own, one at a time, never on the caller's thread during this call, and
    // never while a query of this interface is waiting for that thread; the handler must return
    // quickly (the store only schedules a refresh). Spurious calls are allowed. The watch lasts
    // as long as the returned token; once the token has ended, no further call starts.
    virtual Support::Subscription observeChanges(std::function<void()> onChange) = 0;
};

} // namespace CaptureKit
