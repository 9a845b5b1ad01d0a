#pragma once

#include <functional>
#include <optional>
#include <string>

namespace LibrarySync {

// This installation's identifier, kept under "device.id".
struct DeviceIdentity {
    static constexpr const char* settingsKey = "device.id";

    // The stored value when it reads as a UUID (8-4-4-4-12 hexadecimal digits, either case),
    // returned as stored; otherwise `generate`'s value, handed to `write` and returned. A `read`
    // that throws says the setting could not be read, not that it is missing: the generated
    // value serves this once and is not written, so a stored identity is never replaced.
    static std::string resolve(const std::function<std::optional<std::string>()>& read,
        const std::function<void(const std::string&)>& write, const std::function<std::string()>& generate);
    // A new random UUID in lower case.
    static std::string generate();
};

// The computer's name: "PRETTY_HOSTNAME" of the machine-info file when it is set there, else the
// host name. `machineInfo` is read as the machine-info file ("/etc/machine-info" by default).
std::string prettyHostName(const std::string& machineInfo = "/etc/machine-info");

} // namespace LibrarySync
