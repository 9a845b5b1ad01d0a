#include "FakeSpeechService.h"

#include <cctype>

#include <AccountKit/FakeBackend.h>

#include "Support/Date.h"
#include "Support/Json.h"
#include "Support/Uuid.h"

namespace CorvelleAppTests {

namespace {

using Support::Json::json;
using TestPeers::LocalWebSocketServer;
using TestPeers::WebSocketStep;

LocalWebSocketServer::Options options(FakeSpeechService::Realtime realtime, std::uint16_t port)
{
    LocalWebSocketServer::Options options;
    options.port = port;
    if (realtime == FakeSpeechService::Realtime::refused) {
        options.upgrade = LocalWebSocketServer::Upgrade::decline;
        options.declineStatus = 404;
    }
    return options;
}

// Where a transcript is cut into its two deltas: before the space nearest its middle, so each
// delta holds whole characters.
std::size_t deltaSplit(const std::string& transcript)
{
    const auto space = transcript.rfind(' ', transcript.size() / 2);
    return space == std::string::npos ? transcript.size() : space;
}

} // namespace

FakeSpeechService::FakeSpeechService(Realtime realtime, std::uint16_t port)
    : FakeSpeechService(realtime, Take {}, port)
{
}

FakeSpeechService::FakeSpeechService(Realtime realtime, Take take, std::uint16_t port)
    : take_(std::move(take))
    , server_(options(realtime, port))
{
    server_.onHttp([this](const LocalWebSocketServer::HttpRequest& request) { return answer(request); });
    server_.onConnect({ WebSocketStep::text(R"({"type":"session.created"})") });
    server_.onMessage([this](const Support::WebSocketMessage& message) { return answer(message); });
    server_.start();
}

FakeSpeechService::~FakeSpeechService()
{
    releaseHeld();
    server_.stop();
}

void FakeSpeechService::scriptTranscriptions(std::vector<std::string> texts)
{
    std::lock_guard lock(mutex_);
    transcriptionScript_.assign(texts.begin(), texts.end());
}

void FakeSpeechService::scriptChats(std::vector<std::string> replies)
{
    std::lock_guard lock(mutex_);
    chatScript_.assign(replies.begin(), replies.end());
}

std::vector<std::string> FakeSpeechService::chatBodies() const
{
    std::lock_guard lock(mutex_);
    return chatBodies_;
}

std::vector<std::string> FakeSpeechService::responseCreates() const
{
    std::lock_guard lock(mutex_);
    return responseCreates_;
}

std::string FakeSpeechService::nextTranscription()
{
    std::lock_guard lock(mutex_);
    if (transcriptionScript_.empty()) {
        return take_.transcript;
    }
    auto text = std::move(transcriptionScript_.front());
    transcriptionScript_.pop_front();
    return text;
}

std::string FakeSpeechService::nextChat()
{
    std::lock_guard lock(mutex_);
    if (chatScript_.empty()) {
        return take_.enhanced;
    }
    auto text = std::move(chatScript_.front());
    chatScript_.pop_front();
    return text;
}

void FakeSpeechService::holdNextTranscription()
{
    std::lock_guard lock(mutex_);
    hold_ = Hold::asked;
}

bool FakeSpeechService::waitUntilHolding(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return holdChanged_.wait_for(lock, timeout, [this] { return hold_ == Hold::holding; });
}

void FakeSpeechService::releaseHeld()
{
    {
        std::lock_guard lock(mutex_);
        if (hold_ == Hold::none) {
            return;
        }
        hold_ = Hold::released;
    }
    holdChanged_.notify_all();
}

void FakeSpeechService::holdIfAsked()
{
    std::unique_lock lock(mutex_);
    if (hold_ != Hold::asked) {
        return;
    }
    hold_ = Hold::holding;
    holdChanged_.notify_all();
    holdChanged_.wait_for(lock, std::chrono::minutes(1), [this] { return hold_ == Hold::released; });
    hold_ = Hold::none;
}

void FakeSpeechService::setTake(Take take)
{
    std::lock_guard lock(mutex_);
    take_ = std::move(take);
}

void FakeSpeechService::mountProxyFunctions(TestPeers::FakeBackend& backend)
{
    using TestPeers::LocalHttpServer;
    // The function's own answer once its bearer is known to be a live session's access token.
    auto function = [this, &backend](const std::string& name, auto answerFor) {
        backend.server().on("POST", "/functions/v1/" + name,
            [this, &backend, name, answerFor](const LocalHttpServer::Request& request) {
                const auto header = request.headers.value("Authorization").value_or("");
                const auto bearer = header.rfind("Bearer ", 0) == 0 ? header.substr(7) : std::string();
                {
                    std::lock_guard lock(mutex_);
                    proxyBearers_.emplace_back(name, bearer);
                }
                LocalHttpServer::Reply reply;
                if (!backend.subjectOf(bearer)) {
                    reply.status = 401;
                    reply.headers.set("Content-Type", "application/json");
                    reply.body = R"({"msg":"Invalid JWT"})";
                    return reply;
                }
                return answerFor(request);
            });
    };
    // The speech API's own route behind the function, as this service answers it.
    auto forwardedTo = [this](std::string path) {
        return [this, path](const LocalHttpServer::Request& request) {
            const auto answered = answer(
                LocalWebSocketServer::HttpRequest { request.method, path, path, request.headers, request.body });
            LocalHttpServer::Reply reply;
            reply.status = answered.status;
            reply.headers.set("Content-Type", answered.contentType);
            reply.body = answered.body;
            if (answered.delivery != LocalWebSocketServer::HttpReply::Delivery::answer) {
                reply.ending = LocalHttpServer::Ending::dropConnection;
            }
            return reply;
        };
    };
    function("llm-transcribe", forwardedTo("/v1/audio/transcriptions"));
    function("llm-chat", forwardedTo("/v1/chat/completions"));
    function("realtime-token", [this](const LocalHttpServer::Request&) {
        const auto credential = "ek_proxy_" + Support::newUuidString();
        {
            std::lock_guard lock(mutex_);
            minted_.push_back(credential);
        }
        LocalHttpServer::Reply reply;
        reply.headers.set("Content-Type", "application/json");
        reply.body = json {
            { "value", credential },
            { "expiresAt", static_cast<std::int64_t>(Support::Date::now().secondsSince1970()) + 600 }
        }.dump();
        return reply;
    });
}

std::vector<std::pair<std::string, std::string>> FakeSpeechService::proxyBearers() const
{
    std::lock_guard lock(mutex_);
    return proxyBearers_;
}

std::vector<std::string> FakeSpeechService::mintedCredentials() const
{
    std::lock_guard lock(mutex_);
    return minted_;
}

void FakeSpeechService::setReplyTimes(ReplyTimes times)
{
    std::lock_guard lock(mutex_);
    replyTimes_ = times;
}

FakeSpeechService::ReplyTimes FakeSpeechService::replyTimes() const
{
    std::lock_guard lock(mutex_);
    return replyTimes_;
}

std::vector<FakeSpeechService::AnswerSpan> FakeSpeechService::answerSpans() const
{
    std::lock_guard lock(mutex_);
    return answerSpans_;
}

void FakeSpeechService::noteAnswer(AnswerSpan::Kind kind, std::chrono::steady_clock::time_point asked)
{
    const auto answered = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    answerSpans_.push_back({ kind, asked, answered });
}

FakeSpeechService::Take FakeSpeechService::take() const
{
    std::lock_guard lock(mutex_);
    return take_;
}

std::optional<json> FakeSpeechService::toolLoopReply(const std::string& body)
{
    const auto parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("tools") || !parsed.contains("messages")
        || !parsed["messages"].is_array()) {
        return std::nullopt;
    }
    const auto& messages = parsed["messages"];
    const json* result = nullptr;
    const json* question = nullptr;
    for (const auto& message : messages) {
        const auto role = message.value("role", "");
        if (role == "tool") {
            result = &message;
        } else if (role == "user") {
            question = &message;
        }
    }
    const auto reply = [](json message) {
        return json { { "choices", { { { "message", std::move(message) }, { "finish_reason", "stop" } } } } };
    };
    if (result == nullptr) {
        // The model searches the user's recordings for the question's words.
        std::string words;
        const auto text = question != nullptr ? question->value("content", "") : std::string();
        for (const char c : text) {
            words += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : ' ';
        }
        const json arguments = { { "query", words } };
        return reply({ { "role", "assistant" }, { "content", nullptr },
            { "tool_calls",
                { { { "id", "call_1" }, { "type", "function" },
                    { "function", { { "name", "search_recordings" }, { "arguments", arguments.dump() } } } } } } });
    }
    // The answer is the first hit's text: the entry after the header line of the tool's result.
    const auto found = result->value("content", "");
    const auto header = found.find('\n');
    auto hit = header == std::string::npos ? found : found.substr(header + 1);
    if (const auto end = hit.find("\n\n"); end != std::string::npos) {
        hit.resize(end);
    }
    return reply({ { "role", "assistant" }, { "content", "From your recordings: " + hit } });
}

LocalWebSocketServer::HttpReply FakeSpeechService::answer(const LocalWebSocketServer::HttpRequest& request)
{
    const bool transcription = request.method == "POST" && request.path == "/v1/audio/transcriptions";
    const bool chat = request.method == "POST" && request.path == "/v1/chat/completions";
    transcriptions += transcription ? 1 : 0;
    chats += chat ? 1 : 0;
    if (chat) {
        std::lock_guard lock(mutex_);
        chatBodies_.push_back(request.body);
    }
    switch (failure_.load()) {
    case Failure::none:
        break;
    case Failure::serverError:
        return { 500, "application/json", R"({"error":{"message":"internal error"}})" };
    case Failure::keyRefused:
        return { 401, "application/json", R"({"error":{"message":"Incorrect API key provided"}})" };
    case Failure::cutsUpload:
        return { 0, {}, {}, LocalWebSocketServer::HttpReply::Delivery::drop };
    case Failure::stalls:
        return { 0, {}, {}, LocalWebSocketServer::HttpReply::Delivery::never };
    }
    if (transcription) {
        holdIfAsked();
        return { 200, "application/json", json { { "text", nextTranscription() } }.dump() };
    }
    if (chat) {
        if (auto reply = toolLoopReply(request.body)) {
            return { 200, "application/json", reply->dump() };
        }
        const auto asked = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(asked + replyTimes().rewrite);
        const auto content = nextChat();
        noteAnswer(AnswerSpan::Kind::rewrite, asked);
        if (request.body.find("\"stream\":true") != std::string::npos) {
            const json chunk = { { "choices", { { { "delta", { { "content", content } } } } } } };
            return { 200, "text/event-stream", "data: " + chunk.dump() + "\n\ndata: [DONE]\n\n" };
        }
        const json reply
            = { { "choices", { { { "message", { { "role", "assistant" }, { "content", content } } } } } } };
        return { 200, "application/json", reply.dump() };
    }
    if (request.method == "GET" && request.path == "/v1/models") {
        return { 200, "application/json", R"({"data":[]})" };
    }
    return { 404, "text/plain", "no such route" };
}

std::vector<WebSocketStep> FakeSpeechService::answer(const Support::WebSocketMessage& message)
{
    const auto asked = std::chrono::steady_clock::now();
    const auto [transcript, enhanced] = take();
    const auto times = replyTimes();
    const auto parsed = json::parse(message.data, nullptr, false);
    const std::string kind = parsed.is_object() ? parsed.value("type", "") : "";
    if (kind == "session.update") {
        return { WebSocketStep::text(R"({"type":"session.updated"})") };
    }
    if (kind == "input_audio_buffer.commit") {
        switch (failure_.load()) {
        case Failure::none:
            break;
        case Failure::stalls:
            return {};
        default:
            return { WebSocketStep::drop() };
        }
        const auto words = deltaSplit(transcript);
        return {
            WebSocketStep::text(json { { "type", "input_audio_buffer.committed" }, { "item_id", "item_take" } }.dump()),
            WebSocketStep::pause(times.transcription),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" },
                { "item_id", "item_take" }, { "delta", transcript.substr(0, words) } }
                                    .dump()),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.delta" },
                { "item_id", "item_take" }, { "delta", transcript.substr(words) } }
                                    .dump()),
            WebSocketStep::text(json { { "type", "conversation.item.input_audio_transcription.completed" },
                { "item_id", "item_take" }, { "transcript", transcript } }
                                    .dump())
                .then([this, asked] { noteAnswer(AnswerSpan::Kind::transcription, asked); }),
        };
    }
    if (kind == "response.create") {
        {
            std::lock_guard lock(mutex_);
            responseCreates_.push_back(parsed.dump());
        }
        const auto id = "resp_" + std::to_string(++responses);
        json response = { { "id", id } };
        if (const auto metadata = parsed["response"].find("metadata"); metadata != parsed["response"].end()) {
            response["metadata"] = *metadata;
        }
        std::vector<WebSocketStep> steps {
            WebSocketStep::text(json { { "type", "response.created" }, { "response", response } }.dump()),
            WebSocketStep::pause(times.rewrite),
        };
        // The rewrite in one delta, or line by line with a pause after each, as a model writes a
        // long answer.
        std::vector<std::string> deltas;
        if (times.betweenLines.count() > 0) {
            for (std::size_t start = 0; start < enhanced.size();) {
                const auto end = enhanced.find('\n', start);
                const auto next = end == std::string::npos ? enhanced.size() : end + 1;
                deltas.push_back(enhanced.substr(start, next - start));
                start = next;
            }
        } else {
            deltas.push_back(enhanced);
        }
        for (const auto& delta : deltas) {
            steps.push_back(WebSocketStep::text(
                json { { "type", "response.output_text.delta" }, { "response_id", id }, { "delta", delta } }.dump()));
            if (times.betweenLines.count() > 0) {
                steps.push_back(WebSocketStep::pause(times.betweenLines));
            }
        }
        auto rest = std::vector<WebSocketStep> {
            WebSocketStep::text(
                json { { "type", "response.output_text.done" }, { "response_id", id }, { "text", enhanced } }.dump()),
            WebSocketStep::text(
                json { { "type", "response.done" }, { "response", { { "id", id }, { "status", "completed" } } } }
                    .dump())
                .then([this, asked] { noteAnswer(AnswerSpan::Kind::rewrite, asked); }),
        };
        steps.insert(steps.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
        return steps;
    }
    return {};
}

} // namespace CorvelleAppTests
