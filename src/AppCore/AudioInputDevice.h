#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "Support/Text.h"

namespace AppCore {

// One audio input device. Identified by `uid`; equal when `uid` and `name` are equal under
// Unicode canonical equivalence. The one hashable record: its hash combines `uid` and `name`,
// in that order.
struct AudioInputDevice {
    // The device's persistent identifier as the audio system reports it; the microphone
    // preference stores it.
    std::string uid;
    // The display name.
    std::string name;

    AudioInputDevice(std::string uid, std::string name)
        : uid(std::move(uid))
        , name(std::move(name))
    {
    }

    // The identity of the device, for lists keyed by identity.
    const std::string& id() const { return uid; }

    bool operator==(const AudioInputDevice& other) const
    {
        return Support::Text::canonicallyEqual(uid, other.uid) && Support::Text::canonicallyEqual(name, other.name);
    }
};

} // namespace AppCore

template <> struct std::hash<AppCore::AudioInputDevice> {
    // Hashes the composed forms, so that canonically equal devices hash alike.
    std::size_t operator()(const AppCore::AudioInputDevice& device) const
    {
        std::size_t seed = std::hash<std::string> {}(Support::Text::nfc(device.uid));
        std::size_t nameHash = std::hash<std::string> {}(Support::Text::nfc(device.name));
        return seed ^ (nameHash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
};
