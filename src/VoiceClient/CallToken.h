#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace VoiceClient {

// One piece of text emitted by a live call transcriber. Times are milliseconds on the
// emitting transcriber's own timeline; `endMs()` is never less than `startMs()`. Read-only
// once built.
class CallToken {
public:
    // Without an end, the token ends where it starts; an end before the start is raised to it.
    CallToken(std::string text, bool isFinal, std::int64_t startMs, std::optional<std::int64_t> endMs = std::nullopt);

    const std::string& text() const { return text_; }
    // The service will not revise this token's text again.
    bool isFinal() const { return isFinal_; }
    std::int64_t startMs() const { return startMs_; }
    std::int64_t endMs() const { return endMs_; }

    bool operator==(const CallToken&) const = default;

private:
    std::string text_;
    bool isFinal_;
    std::int64_t startMs_;
    std::int64_t endMs_;
};

} // namespace VoiceClient
