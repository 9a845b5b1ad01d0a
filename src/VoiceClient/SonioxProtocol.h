#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The Soniox speech-to-text websocket as this system speaks it: one configuration message (a
// text frame, which carries the key), then raw PCM16 audio as binary frames, then the end of
// audio (an empty text frame); the server answers with JSON objects of tokens until it says it
// has finished. Pure and usable from any thread.
namespace VoiceClient {

// One final token of the service: its text and its times in milliseconds, as the service
// counts them; `endMs` is never below `startMs`.
struct SonioxToken {
    std::string text;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;

    bool operator==(const SonioxToken&) const = default;
};

// The reading of one server message.
struct SonioxMessage {
    std::vector<SonioxToken> finals;
    // The non-final tokens' texts joined as they came.
    std::string interim;
    bool finished = false;
    std::optional<std::string> errorMessage;

    // Never fails: bytes that are not a JSON object read as an empty message. A non-empty
    // "error_message" wins over everything else and counts as finished. The service's markers
    // "<fin>" and "<end>" and empty texts are skipped.
    static SonioxMessage parse(std::string_view bytes);

    bool operator==(const SonioxMessage&) const = default;
};

// The end-of-audio marker's text: empty.
inline constexpr std::string_view sonioxEndOfAudio = "";
// Audio goes out in frames of this many bytes (120 ms of 16 kHz PCM16).
inline constexpr std::size_t sonioxFrameBytes = 3840;

// The compact JSON of the configuration message. "language_hints" (with the hint as its one
// element) and "language_hints_strict" only for a hint that is given and not empty;
// "max_non_final_tokens_duration_ms" only when a limit is given. The result holds the key:
// never log it.
std::string sonioxConfiguration(const std::string& apiKey, const std::string& model, int sampleRate,
    const std::optional<std::string>& languageHint, std::optional<int> maxNonFinalMs);

// The sample rate and PCM bytes of a call-track WAV file (44-byte header): the rate is the
// 32-bit little-endian field at offset 24, or 16000 when it is 0 or beyond an int; the PCM is
// everything after the header. Fewer than 45 bytes give (16000, no bytes).
std::pair<int, std::vector<std::uint8_t>> sonioxTrackPCM(std::span<const std::uint8_t> wav);

} // namespace VoiceClient
