#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <Support/Log.h>
#include <VoiceClient/LiveTransport.h>

#include "TestSupport/FakeSpeechApi.h"

namespace VoiceClientTests {
// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace LiveTransportTests {
namespace {

using VoiceClient::VoiceTransportError;
using Reply = FakeSpeechApi::Reply;

const std::vector<std::uint8_t> sampleWav(64, 7);

// Every operation of the transport, run once with neutral arguments.
std::vector<std::pair<std::string, std::function<void(VoiceClient::LiveTransport&)>>> everyOperation()
{
    const auto mode = makeMode("builtin.cleanup", "Clean it up.");
    const auto signals = takeSignals();
    return {
        { "transcribe", [=](auto& t) { t.transcribe(sampleWav, signals, {}); } },
        { "enhance", [=](auto& t) { t.enhance("hello", mode, signals, {}); } },
        { "enhanceStreaming", [=](auto& t) { t.enhanceStreaming("hello", mode, signals, {}, {}); } },
        { "title", [](auto& t) { t.title("hello", {}); } },
        { "summarize", [](auto& t) { t.summarize("hello", {}); } },
        { "summarizeWithBrief", [=](auto& t) { t.summarize("hello", signals, std::string("brief"), {}); } },
        { "polish", [](auto& t) { t.polish("hello", {}); } },
        { "enhanceNotes", [=](auto& t) { t.enhanceNotes("hello", signals, {}); } },
        { "agentTurn",
            [](auto& t) {
                t.agentTurn({ { VoiceClient::AgentMessage::Role::user, "hi" } }, {}, {});
            } },
    };
}

VoiceTransportError errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const VoiceTransportError& error) {
        return error;
    }
    ADD_FAILURE() << "no VoiceTransportError was thrown";
    return VoiceTransportError::network("<none>");
}

TEST(LiveTransport, FailsNotConfiguredWithoutSendingOrLoggingWhenTheBackendHasNoCredential)
{
    for (BackendKind kind : { BackendKind::direct, BackendKind::proxy }) {
        TransportRig rig({ .backend = kind, .credential = TransportRig::Setup::Credential::absent });
        Support::Log::Capture log;
        for (const auto& [name, operation] : everyOperation()) {
            SCOPED_TRACE(name);
            EXPECT_EQ(errorOf([&] { operation(*rig.transport); }), VoiceTransportError::notConfigured());
        }
        EXPECT_EQ(rig.api.requestCount(), 0u);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(LiveTransport, MapsTheReplyStatusToTheTransportErrorAndLogsIt)
{
    struct Case {
        int status;
        VoiceTransportError expected;
    };
    const std::vector<Case> cases {
        // 204 passes the status check: what fails then is the empty body.
        { 204, VoiceTransportError::decoding(std::string(VoiceClient::DecodingMessage::titleContent)) },
        { 300, VoiceTransportError::network("HTTP 300") },
        { 401, VoiceTransportError::notConfigured() },
        { 403, VoiceTransportError::notConfigured() },
        { 404, VoiceTransportError::network("HTTP 404") },
        { 429, VoiceTransportError::quotaExceeded() },
        { 500, VoiceTransportError::network("HTTP 500") },
        { 503, VoiceTransportError::network("HTTP 503") },
    };
    TransportRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        rig.api.enqueue(FakeSpeechApi::jsonReply(c.status, c.status == 204 ? "" : R"({"error":{"message":"no"}})"));
        Support::Log::Capture log;
        EXPECT_EQ(errorOf([&] { rig.transport->title("hello", {}); }), c.expected);
        EXPECT_EQ(
            log.count("Corvelle title model=gpt-4o-mini status=" + std::to_string(c.status) + " ms=0 bytes="), 1u);
    }
}

TEST(LiveTransport, WritesOneLogLineWithLabelModelStatusAndBodyBytesAndNeverTheCredential)
{
    for (BackendKind kind : { BackendKind::direct, BackendKind::proxy }) {
        TransportRig rig({ .backend = kind });
        rig.api.enqueue(FakeSpeechApi::chatCompletion("Call recap"));
        Support::Log::Capture log;
        EXPECT_EQ(rig.transport->summarize("You: hi", {}), "Call recap");

        const auto request = rig.api.onlyRequest();
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines().front(),
            "Corvelle summarize model=gpt-5.1 status=200 ms=0 bytes=" + std::to_string(request.body.size()));
        for (const std::string& line : log.lines()) {
            EXPECT_EQ(line.find(TransportRig::directKey), std::string::npos);
            EXPECT_EQ(line.find(TransportRig::proxyToken), std::string::npos);
            EXPECT_EQ(line.find("Bearer"), std::string::npos);
        }
    }
}

TEST(LiveTransport, ReportsATimeoutAsANetworkErrorWithTheTransportsDescriptionAfterLoggingStatusMinusOne)
{
    TransportRig rig({ .requestTimeout = std::chrono::milliseconds(200) });
    Reply late = FakeSpeechApi::chatCompletion("too late");
    late.held = true;
    rig.api.enqueue(late);
    Support::Log::Capture log;
    const auto error = errorOf([&] { rig.transport->polish("You: hi", {}); });
    EXPECT_EQ(error, VoiceTransportError::network(Support::HttpError::describe(Support::HttpErrorCode::timedOut)));
    // The transport's code goes along, so a caller can tell a timeout from a refused connection.
    EXPECT_EQ(error.code(), Support::HttpErrorCode::timedOut);
    EXPECT_EQ(log.count("Corvelle polish model=gpt-5.1 status=-1 ms=0 bytes="), 1u);
    rig.api.release();
}

TEST(LiveTransport, ReportsADroppedConnectionOrAMissingServerAsANetworkError)
{
    {
        TransportRig rig;
        Reply dropped = FakeSpeechApi::chatCompletion("a reply that is cut in half on the wire");
        dropped.dropConnection = true;
        rig.api.enqueue(dropped);
        Support::Log::Capture log;
        const auto error = errorOf([&] { rig.transport->enhanceNotes("notes", takeSignals(), {}); });
        EXPECT_EQ(error.kind(), VoiceTransportError::Kind::network);
        EXPECT_FALSE(error.message().empty());
        EXPECT_NE(error.message().rfind("HTTP ", 0), 0u) << error.message();
        EXPECT_EQ(log.count("Corvelle enhanceNotes model=gpt-5.1 status=-1"), 1u);
    }
    {
        TransportRig rig;
        rig.api.stop();
        Support::Log::Capture log;
        const auto error = errorOf([&] { rig.transport->title("hello", {}); });
        EXPECT_EQ(error.kind(), VoiceTransportError::Kind::network);
        EXPECT_NE(error.message().rfind("HTTP ", 0), 0u) << error.message();
        EXPECT_EQ(log.count("Corvelle title model=gpt-4o-mini status=-1"), 1u);
    }
}

TEST(LiveTransport, PassesAStopRequestThroughUnchangedAndWithoutALogLine)
{
    TransportRig rig;
    std::stop_source stopped;
    stopped.request_stop();
    Support::Log::Capture log;
    try {
        rig.transport->title("hello", stopped.get_token());
        ADD_FAILURE() << "a stopped request returned";
    } catch (const Support::HttpError& error) {
        EXPECT_EQ(error.code(), Support::HttpErrorCode::cancelled);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(LiveTransport, SendsTheSameBodiesThroughEitherBackendChangingOnlyTheAddressAndAuthorization)
{
    TransportRig direct({ .backend = BackendKind::direct });
    TransportRig proxy({ .backend = BackendKind::proxy });
    const auto mode = makeMode("builtin.email", "Write an e-mail.", "friendly");
    const auto signals = takeSignals("builtin.email", 0.3, 12, "en", AppCore::ModeWeight::heavy, { "Kubernetes" });
    for (TransportRig* rig : { &direct, &proxy }) {
        rig->api.enqueue(FakeSpeechApi::transcription("hi"));
        rig->api.enqueue(FakeSpeechApi::chatCompletion("Hi."));
        rig->api.enqueue(FakeSpeechApi::eventStream({ FakeSpeechApi::deltaPayload("Hi."), "[DONE]" }));
        rig->api.enqueue(FakeSpeechApi::chatCompletion("Title"));
        rig->api.enqueue(FakeSpeechApi::chatCompletion("Recap"));
        rig->api.enqueue(FakeSpeechApi::chatCompletion("Reply"));
        rig->transport->transcribe(sampleWav, signals, {});
        rig->transport->enhance("hi", mode, signals, {});
        rig->transport->enhanceStreaming("hi", mode, signals, {}, {});
        rig->transport->title("hi", {});
        rig->transport->summarize("hi", signals, std::string("Lens"), {});
        rig->transport->agentTurn({ { VoiceClient::AgentMessage::Role::user, "hi" } }, {}, {});
    }
    const auto directRequests = direct.api.requests();
    const auto proxyRequests = proxy.api.requests();
    ASSERT_EQ(directRequests.size(), 6u);
    ASSERT_EQ(proxyRequests.size(), 6u);
    const std::vector<std::pair<std::string, std::string>> paths {
        { "/v1/audio/transcriptions", "/functions/v1/llm-transcribe" },
        { "/v1/chat/completions", "/functions/v1/llm-chat" },
        { "/v1/chat/completions", "/functions/v1/llm-chat" },
        { "/v1/chat/completions", "/functions/v1/llm-chat" },
        { "/v1/chat/completions", "/functions/v1/llm-chat" },
        { "/v1/chat/completions", "/functions/v1/llm-chat" },
    };
    for (std::size_t index = 0; index < paths.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& d = directRequests[index];
        const auto& p = proxyRequests[index];
        EXPECT_EQ(d.method, "POST");
        EXPECT_EQ(p.method, "POST");
        EXPECT_EQ(d.path, paths[index].first);
        EXPECT_EQ(p.path, paths[index].second);
        EXPECT_EQ(d.headers.value("Authorization"), "Bearer " + std::string(TransportRig::directKey));
        EXPECT_EQ(p.headers.value("Authorization"), "Bearer " + std::string(TransportRig::proxyToken));
        const std::string type = index == 0 ? "multipart/form-data; boundary=corvelle-" : "application/json";
        EXPECT_EQ(d.headers.value("Content-Type").value_or("").substr(0, type.size()), type);
        EXPECT_EQ(p.headers.value("Content-Type").value_or("").substr(0, type.size()), type);
        EXPECT_EQ(d.body, p.body);
        EXPECT_EQ(d.parts, p.parts);
        EXPECT_FALSE(d.body.empty() && d.parts.empty());
    }
}

TEST(LiveTransport, PrewarmsWithABareHeadRequestAtMostOncePerMinute)
{
    TransportRig rig;
    Support::Log::Capture log;
    rig.transport->prewarm();
    rig.clock->advance(std::chrono::seconds(30));
    rig.transport->prewarm();
    rig.clock->advance(std::chrono::milliseconds(29'900));
    rig.transport->prewarm();
    ASSERT_EQ(rig.api.requestCount(), 1u);
    rig.clock->advance(std::chrono::milliseconds(100)); // 60 s after the first
    rig.transport->prewarm();

    const auto requests = rig.api.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "HEAD");
        EXPECT_EQ(request.path, "/v1/models");
        EXPECT_FALSE(request.headers.contains("Authorization"));
        EXPECT_TRUE(request.body.empty());
    }
    EXPECT_EQ(log.count("Corvelle prewarm model=- status=200 ms=0 bytes=0"), 2u);
}

TEST(LiveTransport, LogsTheStatusOfAPrewarmThroughTheProxyAndMinusOneWhenItFails)
{
    {
        TransportRig rig({ .backend = BackendKind::proxy });
        rig.api.enqueue(FakeSpeechApi::jsonReply(401, ""));
        Support::Log::Capture log;
        rig.transport->prewarm();
        EXPECT_EQ(rig.api.onlyRequest().path, "/functions/v1/llm-chat");
        EXPECT_EQ(rig.api.onlyRequest().method, "HEAD");
        EXPECT_EQ(log.lines(), std::vector<std::string> { "Corvelle prewarm model=- status=401 ms=0 bytes=0" });
    }
    {
        TransportRig rig({ .prewarmTimeout = std::chrono::milliseconds(200) });
        Reply late = FakeSpeechApi::jsonReply(200, "");
        late.held = true;
        rig.api.enqueue(late);
        Support::Log::Capture log;
        rig.transport->prewarm();
        EXPECT_EQ(log.lines(), std::vector<std::string> { "Corvelle prewarm model=- status=-1 ms=0 bytes=0" });
        rig.api.release();
    }
}

// Keeps spawned work until the test runs it.
class ManualExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        work_.push_back(std::move(work));
        return {};
    }
    void runAll()
    {
        while (!work_.empty()) {
            auto next = std::move(work_.front());
            work_.pop_front();
            next(std::stop_token {});
        }
    }
    std::size_t pending() const { return work_.size(); }

private:
    std::deque<Work> work_;
};

TEST(LiveTransport, PrewarmsInTheBackgroundAndLosesOnlyTheLogLineWhenTheTransportIsGoneMeanwhile)
{
    auto executor = std::make_shared<ManualExecutor>();
    TransportRig rig({ .executor = executor });
    Support::Log::Capture log;
    rig.transport->prewarm();
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_EQ(rig.api.requestCount(), 0u) << "prewarm() must return before the request goes";

    rig.transport.reset();
    executor->runAll();
    EXPECT_EQ(rig.api.requestCount(), 1u);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace LiveTransportTests
} // namespace VoiceClientTests
