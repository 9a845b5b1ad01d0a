#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/Http.h"
#include "Support/Url.h"
#include "VoiceClient/APIKeyProviding.h"
#include "VoiceClient/PrewarmThrottle.h"
#include "VoiceClient/TransportBackend.h"
#include "VoiceClient/VoiceTransport.h"

namespace VoiceClient {

struct LiveTransportOptions {
    // Bound of every API request (for a streamed one: the longest silence between arrivals).
    std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    std::chrono::milliseconds prewarmTimeout = std::chrono::seconds(10);
};

// The real transport to the OpenAI-compatible speech and language API, either directly with
// the user's key or through the backend's proxy functions; which of the two is decided only by
// the backend it is given. Every operation builds its own request and sends the same body to
// either backend; the backend adds the address and the Authorization value.
//
// Shared by all callers for the life of the process; operations block their calling thread
// (never the UI thread) and may run concurrently. Each request writes one log line,
// "Corvelle <label> model=<model> status=<status> ms=<ms> bytes=<request bytes>", and nothing
// else of a request: no address, header, key, token or body is ever logged.
//
// Failures are VoiceTransportError: `notConfigured` when the backend has no credential (then
// nothing is sent and nothing logged) or the server says 401/403, `quotaExceeded` for 429,
// `network` ("HTTP <status>", or the transport failure's description, logged with status -1)
// and `decoding` for a 2xx reply without what the operation needs. A stop request ends a
// running request with Support::HttpError `cancelled`, which passes through unlogged.
class LiveTransport final : public VoiceTransport,
                            public ChatTransport,
                            public StreamingEnhancing,
                            public TransportPrewarming,
                            public std::enable_shared_from_this<LiveTransport> {
public:
    // The HTTP client every request goes through (in the application: one CurlHttpTransport's
    // two faces, so the streamed enhancement shares the kept-alive connections).
    struct Session {
        Support::HttpTransport perform;
        Support::HttpStreamingTransport stream;
    };

    using Options = LiveTransportOptions;

    // The longest reply bodies taken from the service, far above what each kind carries: a
    // transcript (about 20 KB for a take of an hour), a model's answer in one reply, and the same
    // answer as a stream of events (a few hundred bytes of JSON around every token).
    static constexpr std::size_t maxTranscriptionReplyBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxModelReplyBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxStreamedModelReplyBytes = 16 * 1024 * 1024;

    // `executor` runs the prewarm requests; `clock` measures the logged milliseconds and paces
    // the prewarms (at most one per 60 seconds).
    static std::shared_ptr<LiveTransport> create(std::shared_ptr<const TransportBackend> backend, Session session,
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Clock> clock, Options options = {});
    // A transport over a DirectOpenAIBackend of the key provider and the API's base address.
    static std::shared_ptr<LiveTransport> create(std::shared_ptr<APIKeyProviding> keyProvider, Session session,
        Support::Url baseURL, std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Clock> clock,
        Options options = {});

    LiveTransport(const LiveTransport&) = delete;
    LiveTransport& operator=(const LiveTransport&) = delete;

    const std::shared_ptr<const TransportBackend>& backend() const { return backend_; }

    // --- VoiceTransport ----------------------------------------------------------------------

    // One multipart upload of the WAV bytes to the transcription route; the reply's "text"
    // unchanged, confidence 1.0, usage minutes = the signals' duration / 60.
    TranscriptionResult transcribe(
        std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token stop) override;
    // One blocking chat completion; the reply trimmed. A reply cut at the token limit fails.
    EnhancementResult enhance(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, std::stop_token stop) override;
    std::string title(const std::string& text, std::stop_token stop) override;
    std::string summarize(const std::string& transcript, std::stop_token stop) override;
    std::string summarize(const std::string& transcript, const AppCore::RoutingSignals& signals,
        const std::optional<std::string>& brief, std::stop_token stop) override;
    std::string polish(const std::string& transcript, std::stop_token stop) override;
    std::string enhanceNotes(
        const std::string& notes, const AppCore::RoutingSignals& signals, std::stop_token stop) override;

    // --- ChatTransport -----------------------------------------------------------------------

    // One chat completion with function tools. Throws Support::Json::DecodeError, before
    // anything is sent, when a tool's schema is not a JSON object or array.
    AgentTurn agentTurn(const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools,
        std::stop_token stop) override;

    // --- StreamingEnhancing ------------------------------------------------------------------

    // The enhancement as server-sent events. `onDelta` runs on the calling thread for each
    // non-empty piece, before the next line is read; pieces handed out are not taken back
    // when the stream fails later. A successful reply that carries no "data:" line at all
    // fails as an unreadable reply does.
    std::string enhanceStreaming(const std::string& text, const AppCore::Mode& mode,
        const AppCore::RoutingSignals& signals, const DeltaHandler& onDelta, std::stop_token stop) override;

    // The streamed enhancement as a sequence of pieces, run on the executor. Dropping the
    // stream stops the request.
    class EnhancementStream {
    public:
        virtual ~EnhancementStream() = default;
        // Blocks until the next piece; none once the enhancement has succeeded (the final text
        // is not a piece); throws the enhancement's error once it has failed.
        virtual std::optional<std::string> next() = 0;
    };
    std::unique_ptr<EnhancementStream> enhanceStream(
        const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals& signals);

    // --- TransportPrewarming -----------------------------------------------------------------

    // A bare HEAD request to the backend's prewarm address, at most once per 60 seconds, on the
    // executor; logged with label "prewarm" and model "-", its outcome otherwise ignored.
    void prewarm() override;

    // --- Texts the requests are built from (pure, any thread) --------------------------------

    enum class CleanStyle { off, on };
    // The vocabulary prompt sent with transcription audio: none without a language hint (or
    // with an empty one); otherwise "voxlet, Quorrel, " and the non-empty vocabulary entries,
    // joined by ", " and ended with ".", behind a clean-writing preamble when asked.
    static std::optional<std::string> transcriptionPrompt(const std::optional<std::string>& languageHint,
        const std::vector<std::string>& vocabulary, CleanStyle cleanStyle);

    // The enhancement system prompt: the mode's template, its tone, the canonical spellings
    // and the dictation rules.
    static std::string enhanceSystemPrompt(const AppCore::Mode& mode, const std::optional<std::string>& languageHint,
        const std::vector<std::string>& vocabulary);
    static std::string dictationRules(const std::optional<std::string>& languageHint);
    static std::string notesSystemPrompt(const std::optional<std::string>& languageHint);
    // The enhancement's output budget: the text's user-perceived characters within 768...4096.
    static int maxCompletionTokens(std::string_view text);
    // A title reply tidied: trimmed, one pair of enclosing double quotes dropped, line feeds
    // turned into spaces, spaces and tabs trimmed.
    static std::string cleanTitle(std::string_view content);

private:
    LiveTransport(std::shared_ptr<const TransportBackend> backend, Session session,
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Clock> clock, Options options);

    // The endpoint of the route; throws `notConfigured` when the backend has none.
    TransportBackend::Endpoint requireEndpoint(TransportRoute route) const;
    // POST to the endpoint with its Authorization, the content type and the body, taking a reply
    // body of at most `maxReplyBytes`.
    Support::HttpRequest postRequest(const TransportBackend::Endpoint& endpoint, std::string contentType,
        std::string body, std::size_t maxReplyBytes) const;
    // Performs the request, writes its log line and maps a failed status; returns the 2xx reply.
    Support::HttpResponse send(const Support::HttpRequest& request, std::string_view label, std::string_view model,
        std::stop_token stop) const;
    // A blocking text job: system prompt and user text to the first choice's content.
    std::string chatJob(std::string_view label, std::string_view model, std::optional<std::string> reasoningEffort,
        std::optional<double> temperature, std::string systemPrompt, const std::string& userText,
        std::string_view decodingMessage, std::stop_token stop) const;

    int elapsedMilliseconds(Support::Clock::Instant start) const;
    static void logRequest(
        std::string_view label, std::string_view model, int status, int milliseconds, std::size_t bytes);

    std::shared_ptr<const TransportBackend> backend_;
    Session session_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::Clock> clock_;
    Options options_;
    mutable std::mutex prewarmLock_;
    PrewarmThrottle prewarmThrottle_;
};

} // namespace VoiceClient
