#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "VoiceClient/AgentMessage.h"
#include "VoiceClient/EnhancementResult.h"
#include "VoiceClient/TranscriptionResult.h"
#include "VoiceClient/VoiceTransportError.h"

// The contracts through which the rest of the system reaches the speech and language API.
// Every operation blocks until its result is ready: call it off the UI thread. A stop request
// on `stop` ends a running request; operations may run concurrently on one transport.
// What a transport offers beyond `VoiceTransport` (`StreamingEnhancing`, `TransportPrewarming`)
// is handed to its users beside it as `TransportOffers` by whoever made it; a transport that
// offers nothing more works everywhere.
namespace VoiceClient {

// Transcription and every text job. Failures are thrown, in practice as VoiceTransportError.
class VoiceTransport {
public:
    virtual ~VoiceTransport() = default;

    // One complete WAV file (header and PCM16 samples) to text.
    virtual TranscriptionResult transcribe(
        std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token stop)
        = 0;
    // The raw transcript rewritten for the mode.
    virtual EnhancementResult enhance(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, std::stop_token stop)
        = 0;
    // A short title for a note or a call.
    virtual std::string title(const std::string& text, std::stop_token stop) = 0;
    // The recap of a call; the same as the next one without a brief.
    virtual std::string summarize(const std::string& transcript, std::stop_token stop) = 0;
    // The recap of a call, steered by the analysis brief when there is one.
    virtual std::string summarize(const std::string& transcript, const AppCore::RoutingSignals& signals,
        const std::optional<std::string>& brief, std::stop_token stop)
        = 0;
    // A call transcript with fillers and false starts removed, its lines kept.
    virtual std::string polish(const std::string& transcript, std::stop_token stop) = 0;
    // The user's own call notes tidied.
    virtual std::string enhanceNotes(
        const std::string& notes, const AppCore::RoutingSignals& signals, std::stop_token stop)
        = 0;
};

// The assistant's tool-calling turn.
class ChatTransport {
public:
    virtual ~ChatTransport() = default;

    // The model's next turn for the conversation: a reply text, or the tool calls it wants run.
    virtual AgentTurn agentTurn(
        const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools, std::stop_token stop)
        = 0;
};

// Enhancement that reports text while it is generated.
class StreamingEnhancing {
public:
    // Receives each non-empty piece of generated text, in order, synchronously on the thread
    // running the operation.
    using DeltaHandler = std::function<void(std::string_view piece)>;

    virtual ~StreamingEnhancing() = default;

    // Same as `VoiceTransport::enhance`, handing pieces to `onDelta` as they arrive; returns
    // the final text, trimmed.
    virtual std::string enhanceStreaming(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, const DeltaHandler& onDelta, std::stop_token stop)
        = 0;
};

// Warming the HTTPS connection before a take.
class TransportPrewarming {
public:
    virtual ~TransportPrewarming() = default;

    // Returns at once; the warm-up runs on its own and its outcome reaches nobody.
    virtual void prewarm() = 0;
};

// The optional faces of one transport, each none when it does not offer it.
struct TransportOffers {
    std::shared_ptr<StreamingEnhancing> streaming;
    std::shared_ptr<TransportPrewarming> prewarming;
};

} // namespace VoiceClient
