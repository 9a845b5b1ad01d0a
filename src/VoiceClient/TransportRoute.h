#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace VoiceClient {

// The kind of request a backend is asked to place.
enum class TransportRoute {
    // Enhancement, titles, summaries, polish, notes and chat-agent turns.
    chatCompletions,
    // A batch transcription upload.
    audioTranscriptions,
};

// "chatCompletions", "audioTranscriptions".
std::string toString(TransportRoute route);
std::optional<TransportRoute> transportRouteFromString(std::string_view text);

} // namespace VoiceClient

template <> struct std::hash<VoiceClient::TransportRoute> {
    std::size_t operator()(VoiceClient::TransportRoute route) const noexcept
    {
        return std::hash<int> {}(static_cast<int>(route));
    }
};
