#pragma once

#include <string>

namespace VoiceClient {

// The outcome of one transcription (a take's upload, or a voiced span of a call).
struct TranscriptionResult {
    // The transcript as the service returned it.
    std::string text;
    // The model identifier that produced it.
    std::string modelUsed;
    // 0...1; the live transport reports 1.0 for every reply.
    double confidence = 0;
    // Length of the submitted audio in minutes (the signals' duration / 60).
    double usageMinutes = 0;

    bool operator==(const TranscriptionResult&) const = default;
};

} // namespace VoiceClient
