#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <AppCore/Mode.h>
#include <AppCore/RoutingSignals.h>
#include <Support/Clock.h>
#include <Support/CurlHttpTransport.h>
#include <Support/Executor.h>
#include <Support/Http.h>
#include <Support/Json.h>
#include <Support/Url.h>
#include <VoiceClient/LiveTransport.h>

namespace VoiceClientTests {

// One part of a multipart/form-data upload, as the fake's multipart parser read it.
struct MultipartPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;

    bool operator==(const MultipartPart&) const = default;
};

// A local stand-in for the speech and language API and for the backend's proxy functions,
// speaking their wire formats over real HTTP/1.1 (cpp-httplib) on 127.0.0.1 and an ephemeral
// port, with kept-alive connections:
//
//   POST /v1/audio/transcriptions, POST /v1/chat/completions, HEAD /v1/models
//   POST /functions/v1/llm-transcribe, POST|HEAD /functions/v1/llm-chat
//
// Each request takes the next scripted reply, whatever its path; with nothing scripted it gets
// the default reply (200 and an empty JSON object). Every request is recorded; a multipart
// upload is recorded as its parts, in the order they came. Destroy clients before the fake.
// Shared by the transport's suites, the assistant's suites and the benchmarks; it links no test
// framework, so a misuse (such as `onlyRequest` with several requests) throws std::logic_error.
class FakeSpeechApi {
public:
    struct Request {
        std::string method;
        std::string path;
        Support::HttpHeaders headers;
        // Empty for a multipart upload, whose content is in `parts`.
        std::string body;
        std::vector<MultipartPart> parts;
        // The same value across requests means one reused connection.
        int remotePort = 0;
    };

    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
        // When not empty, the body goes out as these pieces with chunked transfer coding.
        std::vector<std::string> chunks;
        // Closes the connection early: a plain body after half its bytes (its whole length
        // announced), a chunked one after its pieces but without the closing chunk.
        bool dropConnection = false;
        // Holds the reply back until release() or the fake's end: a server that is too slow.
        bool held = false;
        // Waits this long before answering: a server that takes its time (no waiting when 0).
        std::chrono::milliseconds delay { 0 };
    };

    // One tool call of a scripted reply.
    struct ToolCall {
        std::string id;
        std::string name;
        std::string arguments;
    };

    static constexpr std::string_view directRoot = "/v1";
    static constexpr std::string_view proxyRoot = "/functions/v1";

    FakeSpeechApi();
    ~FakeSpeechApi();
    FakeSpeechApi(const FakeSpeechApi&) = delete;
    FakeSpeechApi& operator=(const FakeSpeechApi&) = delete;

    // The address the direct backend is configured with (".../v1").
    Support::Url directBaseURL() const;
    // The address the proxy backend is configured with (".../functions/v1").
    Support::Url proxyBaseURL() const;

    void enqueue(Reply reply);
    void setDefaultReply(Reply reply);
    void release();
    // Stops serving: later requests find nothing listening.
    void stop();

    std::vector<Request> requests() const;
    std::size_t requestCount() const;
    // How long the fake has held replies back for their `delay`, as its own clock measured each
    // wait: the delays asked for plus however late its thread woke from them.
    std::chrono::nanoseconds delayedTime() const;
    // The one request received; throws std::logic_error when there was not exactly one.
    Request onlyRequest() const;
    // The JSON body of the one request received (null when it is not JSON).
    Support::Json::json onlyJsonBody() const;

    // --- Replies in the API's formats --------------------------------------------------------

    static Reply jsonReply(int status, std::string body);
    // {"text": ...}
    static Reply transcription(std::string_view text);
    // {"choices":[{"message":{"content": ...},"finish_reason": ...}]}
    static Reply chatCompletion(std::string_view content, std::optional<std::string_view> finishReason = "stop");
    // {"choices":[{"message":{"content":null,"tool_calls":[...]},"finish_reason":"tool_calls"}]},
    // each call {"id":...,"type":"function","function":{"name":...,"arguments":...}}.
    static Reply toolCallCompletion(const std::vector<ToolCall>& calls);
    // A text/event-stream body sent as one chunk per event, each "data: <payload>\n\n".
    static Reply eventStream(const std::vector<std::string>& payloads);
    // The payload of a streamed chunk whose first choice carries this delta content.
    static std::string deltaPayload(std::string_view content);
    // The payload of a streamed chunk whose first choice carries only a finish reason.
    static std::string finishPayload(std::string_view finishReason);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The boundary named by a "multipart/form-data; boundary=..." header value.
std::optional<std::string> multipartBoundary(std::string_view contentType);

enum class BackendKind { direct, proxy };

// A LiveTransport over the real CurlHttpTransport, talking to its own FakeSpeechApi through the
// direct backend (key "sk-test-key") or the proxy backend (token "proxy-token"). Time stands
// still on a manual clock, so every logged duration is 0 ms; prewarms run inline unless another
// executor is given. Members are destroyed in reverse order: the transport first, the fake last.
struct TransportRig {
    struct Setup {
        enum class Credential { present, absent };

        BackendKind backend = BackendKind::direct;
        Credential credential = Credential::present;
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(5);
        std::chrono::milliseconds prewarmTimeout = std::chrono::seconds(5);
        std::shared_ptr<Support::Executor> executor;
    };

    static constexpr std::string_view directKey = "sk-test-key";
    static constexpr std::string_view proxyToken = "proxy-token";

    explicit TransportRig(Setup setup);
    TransportRig()
        : TransportRig(Setup {})
    {
    }

    FakeSpeechApi api;
    std::shared_ptr<Support::ManualClock> clock;
    std::shared_ptr<Support::CurlHttpTransport> curl;
    std::shared_ptr<VoiceClient::LiveTransport> transport;
};

// Signals of a dictation take; the fields a test cares about are given, the rest neutral.
AppCore::RoutingSignals takeSignals(std::string mode = "builtin.cleanup", double snrEstimate = 1.0,
    double durationSeconds = 30, std::optional<std::string> languageHint = std::nullopt,
    AppCore::ModeWeight weight = AppCore::ModeWeight::light, std::vector<std::string> vocabulary = {});

AppCore::Mode makeMode(std::string id, std::string templateText, std::optional<std::string> defaultTone = std::nullopt);

} // namespace VoiceClientTests
