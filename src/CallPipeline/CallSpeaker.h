#pragma once

#include <string>
#include <string_view>

namespace CallPipeline {

// The two sides of a call.
enum class CallSpeaker {
    you, // the local user: the microphone track
    them, // everybody else: the system-audio track
};

// "You" or "Them".
std::string_view label(CallSpeaker speaker);

// One change of a live transcript: for a final change the new final text, for an interim change
// the speaker's whole current interim text. Not the realtime protocol's event of the same name.
struct TranscriptDelta {
    CallSpeaker speaker = CallSpeaker::you;
    std::string text;
    bool isFinal = false;

    bool operator==(const TranscriptDelta&) const = default;
};

} // namespace CallPipeline
