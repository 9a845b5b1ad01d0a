#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VoiceClient/MockChatAgent.h"
#include "VoiceClient/VoiceTransport.h"

namespace VoiceClient {

// Answers every transport request without a network, with canned results derived from the
// input, for mock mode and the smoke harness. Immutable: any thread, at once. No operation
// fails. Reports the raw values of `AppCore::ModelRole` as `modelUsed`, not wire identifiers.
class MockTransport final : public VoiceTransport, public ChatTransport {
public:
    // What the mock enhancement shapes a text into.
    enum class OutputKind {
        plain,
        email,
        chatMessage,
        commitMessage,
        prompt,
        document,
        meetingNotes,
    };

    // `phrases` are the canned transcripts, chosen by the audio's size; `chatAgent` answers
    // chat turns and is shared with whoever scripts it.
    MockTransport(std::vector<std::string> phrases, std::shared_ptr<MockChatAgent> chatAgent);

    const std::vector<std::string>& phrases() const { return phrases_; }
    const std::shared_ptr<MockChatAgent>& chatAgent() const { return chatAgent_; }

    // The phrase at (audio bytes) modulo (phrase count), or "" without phrases.
    TranscriptionResult transcribe(
        std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token stop) override;
    EnhancementResult enhance(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, std::stop_token stop) override;
    // The first five words, each with its first character upper-cased; "Untitled note" when
    // there are none.
    std::string title(const std::string& text, std::stop_token stop) override;
    // A fixed recap.
    std::string summarize(const std::string& transcript, std::stop_token stop) override;
    std::string summarize(const std::string& transcript, const AppCore::RoutingSignals& signals,
        const std::optional<std::string>& brief, std::stop_token stop) override;
    // The text unchanged.
    std::string polish(const std::string& transcript, std::stop_token stop) override;
    std::string enhanceNotes(
        const std::string& notes, const AppCore::RoutingSignals& signals, std::stop_token stop) override;

    AgentTurn agentTurn(const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools,
        std::stop_token stop) override;

    // By the built-in mode id first, then by tell-tale phrases of the template; else plain.
    static OutputKind outputKind(const AppCore::Mode& mode);
    // The canned shaping of a text for a kind.
    static std::string shapeText(std::string_view text, OutputKind kind);

    // The recap every summary returns.
    static const std::string& recapText();

private:
    std::vector<std::string> phrases_;
    std::shared_ptr<MockChatAgent> chatAgent_;
};

} // namespace VoiceClient
