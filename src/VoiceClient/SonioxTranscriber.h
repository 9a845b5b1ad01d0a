#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Support/Url.h"
#include "Support/WebSocket.h"
#include "VoiceClient/APIKeyProviding.h"
#include "VoiceClient/SonioxProtocol.h"

namespace VoiceClient {

// Transcribes one buffer of PCM16 audio (a piece of a recorded call track) over the Soniox
// websocket into its final tokens. Keeps no state between calls: each call opens, uses and
// closes its own socket, so calls may overlap from several threads.
//
// The key travels in the configuration message, so it goes only to wss addresses (ws to this
// machine is allowed, for local servers and tests).
class SonioxTranscriber {
public:
    // Whole-operation bound of a call, as a resource time-out.
    static constexpr auto defaultResourceTimeout = std::chrono::seconds(600);
    // Bound of the opening (connect, TLS and upgrade).
    static constexpr auto requestTimeout = std::chrono::seconds(60);

    // `sockets` opens the sockets (none uses BeastWebSocket's factory).
    SonioxTranscriber(std::shared_ptr<APIKeyProviding> keyProvider, Support::Url wsURL, std::string model,
        std::optional<int> maxNonFinalMs = std::nullopt, Support::WebSocketFactory sockets = {},
        std::chrono::milliseconds resourceTimeout = defaultResourceTimeout);

    // The final tokens of the audio in the order received. Blocks until the service has finished
    // (call it off the UI thread). Throws VoiceTransportError notConfigured without a key (or
    // for an address that is not wss), network "soniox: " + the server's error, network
    // "soniox ws closed: " + the reason when the socket ends before "finished" without any
    // final token (with some, those are the result); and Support::WebSocketError when a frame
    // cannot be sent or the resource time-out passes. Empty audio gives no tokens and opens
    // nothing. A stop request closes the socket and throws Support::WebSocketError cancelled.
    std::vector<SonioxToken> transcribe(std::span<const std::uint8_t> pcm, int sampleRate,
        const std::optional<std::string>& languageHint, std::stop_token stop = {}) const;

    // The sample rate and PCM bytes of a call-track WAV file: `sonioxTrackPCM`.
    static std::pair<int, std::vector<std::uint8_t>> pcm(std::span<const std::uint8_t> wav)
    {
        return sonioxTrackPCM(wav);
    }

    const Support::Url& wsURL() const { return wsURL_; }
    const std::string& model() const { return model_; }
    const std::optional<int>& maxNonFinalMs() const { return maxNonFinalMs_; }

private:
    std::shared_ptr<APIKeyProviding> keyProvider_;
    Support::Url wsURL_;
    std::string model_;
    std::optional<int> maxNonFinalMs_;
    Support::WebSocketFactory sockets_;
    std::chrono::milliseconds resourceTimeout_;
};

} // namespace VoiceClient
