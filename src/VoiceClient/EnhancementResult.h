#pragma once

#include <string>

namespace VoiceClient {

// The outcome of one enhancement of a transcript by mode.
struct EnhancementResult {
    // The enhanced text.
    std::string text;
    // The model identifier that produced it.
    std::string modelUsed;

    bool operator==(const EnhancementResult&) const = default;
};

} // namespace VoiceClient
