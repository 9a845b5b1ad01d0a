#pragma once

#include <cstdint>
#include <string>

namespace CallCapture {

// One process that the sound server knows as an audio client, as a snapshot saw it.
//
// On Linux a "process object" is a process with at least one PulseAudio stream (a record stream
// or a playback stream): `objectID` is its process id, which is also what scopes the system-audio
// tap to it. The three Linux identifiers are the stream properties "application.process.binary",
// "application.name" and "application.id" (a Flatpak application's id); any may be empty.
struct AudioProcessInfo {
    std::uint32_t objectID = 0;
    // The process's identifier, never empty: its application id when it has one, else its
    // binary, else its application name.
    std::string bundleID;
    // The process records from a microphone now (an uncorked record stream on a source that is
    // not the monitor of a sink).
    bool micActive = false;
    std::string processBinary;
    std::string applicationName;
    std::string applicationID;

    bool operator==(const AudioProcessInfo&) const = default;
};

} // namespace CallCapture
