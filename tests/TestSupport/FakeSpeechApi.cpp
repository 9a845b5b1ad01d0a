#include "TestSupport/FakeSpeechApi.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <VoiceClient/DirectOpenAIBackend.h>
#include <VoiceClient/ProxyBackend.h>

namespace VoiceClientTests {

using Support::Json::json;

class FakeSpeechApi::Impl {
public:
    httplib::Server server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Request> requests;
    std::deque<Reply> script;
    Reply defaultReply = jsonReply(200, "{}");
    bool released = false;
    std::chrono::nanoseconds delayed { 0 };

    static Request record(const httplib::Request& incoming)
    {
        Request request;
        request.method = incoming.method;
        request.path = incoming.path;
        request.remotePort = incoming.remote_port;
        for (const auto& [name, value] : incoming.headers) {
            // Bookkeeping entries that httplib adds to the received fields.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            request.headers.add(name, value);
        }
        return request;
    }

    void answer(Request request, httplib::Response& outgoing)
    {
        Reply reply;
        {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(request));
            if (script.empty()) {
                reply = defaultReply;
            } else {
                reply = std::move(script.front());
                script.pop_front();
            }
        }
        if (reply.held) {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return released; });
        }
        if (reply.delay.count() > 0) {
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(reply.delay);
            const auto waited = std::chrono::steady_clock::now() - start;
            std::lock_guard lock(mutex);
            delayed += waited;
        }
        write(std::move(reply), outgoing);
    }

    static void write(Reply reply, httplib::Response& outgoing)
    {
        outgoing.status = reply.status;
        if (!reply.chunks.empty()) {
            auto shared = std::make_shared<Reply>(std::move(reply));
            auto next = std::make_shared<std::size_t>(0);
            outgoing.set_chunked_content_provider(
                shared->contentType, [shared, next](std::size_t, httplib::DataSink& sink) {
                    if (*next < shared->chunks.size()) {
                        const std::string& piece = shared->chunks[(*next)++];
                        sink.write(piece.data(), piece.size());
                        return true;
                    }
                    if (shared->dropConnection)
                        return false;
                    sink.done();
                    return true;
                });
            return;
        }
        if (reply.dropConnection) {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            outgoing.set_content_provider(
                body->size(), reply.contentType, [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        sink.write(body->data(), body->size() / 2);
                    return false;
                });
            return;
        }
        if (!reply.body.empty())
            outgoing.set_content(reply.body, reply.contentType);
    }
};

FakeSpeechApi::FakeSpeechApi()
    : impl_(std::make_unique<Impl>())
{
    auto& server = impl_->server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(2);

    auto post = [impl = impl_.get()](const httplib::Request& incoming, httplib::Response& outgoing,
                    const httplib::ContentReader& reader) {
        Request request = Impl::record(incoming);
        if (incoming.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    request.parts.push_back({ part.name, part.filename, part.content_type, {} });
                    return true;
                },
                [&](const char* data, std::size_t size) {
                    request.parts.back().content.append(data, size);
                    return true;
                });
        } else {
            reader([&](const char* data, std::size_t size) {
                request.body.append(data, size);
                return true;
            });
        }
        impl->answer(std::move(request), outgoing);
    };
    auto get = [impl = impl_.get()](const httplib::Request& incoming, httplib::Response& outgoing) {
        impl->answer(Impl::record(incoming), outgoing);
    };
    const std::string direct(directRoot);
    const std::string proxy(proxyRoot);
    server.Post(direct + "/audio/transcriptions", post);
    server.Post(direct + "/chat/completions", post);
    server.Get(direct + "/models", get);
    server.Post(proxy + "/llm-transcribe", post);
    server.Post(proxy + "/llm-chat", post);
    server.Get(proxy + "/llm-chat", get);

    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        throw std::runtime_error("FakeSpeechApi could not bind 127.0.0.1");
    impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!server.is_running())
        std::this_thread::yield();
}

FakeSpeechApi::~FakeSpeechApi()
{
    stop();
}

void FakeSpeechApi::stop()
{
    if (!impl_->thread.joinable())
        return;
    release();
    impl_->server.stop();
    impl_->thread.join();
}

Support::Url FakeSpeechApi::directBaseURL() const
{
    return *Support::Url::parse("http://127.0.0.1:" + std::to_string(impl_->port) + std::string(directRoot));
}

Support::Url FakeSpeechApi::proxyBaseURL() const
{
    return *Support::Url::parse("http://127.0.0.1:" + std::to_string(impl_->port) + std::string(proxyRoot));
}

void FakeSpeechApi::enqueue(Reply reply)
{
    std::lock_guard lock(impl_->mutex);
    impl_->script.push_back(std::move(reply));
}

void FakeSpeechApi::setDefaultReply(Reply reply)
{
    std::lock_guard lock(impl_->mutex);
    impl_->defaultReply = std::move(reply);
}

void FakeSpeechApi::release()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->released = true;
    }
    impl_->changed.notify_all();
}

std::vector<FakeSpeechApi::Request> FakeSpeechApi::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t FakeSpeechApi::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

std::chrono::nanoseconds FakeSpeechApi::delayedTime() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->delayed;
}

FakeSpeechApi::Request FakeSpeechApi::onlyRequest() const
{
    auto received = requests();
    if (received.size() != 1)
        throw std::logic_error(
            "the fake API expected exactly one request, received " + std::to_string(received.size()));
    return received.front();
}

json FakeSpeechApi::onlyJsonBody() const
{
    auto parsed = Support::Json::parse(onlyRequest().body);
    if (!parsed)
        throw std::logic_error("the request body is not JSON");
    return *parsed;
}

FakeSpeechApi::Reply FakeSpeechApi::jsonReply(int status, std::string body)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

FakeSpeechApi::Reply FakeSpeechApi::transcription(std::string_view text)
{
    return jsonReply(200, json { { "text", text } }.dump());
}

FakeSpeechApi::Reply FakeSpeechApi::chatCompletion(
    std::string_view content, std::optional<std::string_view> finishReason)
{
    json choice = { { "index", 0 }, { "message", { { "role", "assistant" }, { "content", content } } } };
    choice["finish_reason"] = finishReason ? json(*finishReason) : json(nullptr);
    return jsonReply(
        200, json { { "id", "chatcmpl-1" }, { "object", "chat.completion" }, { "choices", { choice } } }.dump());
}

FakeSpeechApi::Reply FakeSpeechApi::toolCallCompletion(const std::vector<ToolCall>& calls)
{
    json wireCalls = json::array();
    for (const ToolCall& call : calls) {
        wireCalls.push_back({ { "id", call.id }, { "type", "function" },
            { "function", { { "name", call.name }, { "arguments", call.arguments } } } });
    }
    json message = { { "role", "assistant" }, { "content", nullptr }, { "tool_calls", wireCalls } };
    json choice = { { "index", 0 }, { "message", message }, { "finish_reason", "tool_calls" } };
    return jsonReply(
        200, json { { "id", "chatcmpl-1" }, { "object", "chat.completion" }, { "choices", { choice } } }.dump());
}

FakeSpeechApi::Reply FakeSpeechApi::eventStream(const std::vector<std::string>& payloads)
{
    Reply reply;
    reply.contentType = "text/event-stream";
    for (const std::string& payload : payloads)
        reply.chunks.push_back("data: " + payload + "\n\n");
    return reply;
}

std::string FakeSpeechApi::deltaPayload(std::string_view content)
{
    json choice = { { "index", 0 }, { "delta", { { "content", content } } }, { "finish_reason", nullptr } };
    return json { { "object", "chat.completion.chunk" }, { "choices", { choice } } }.dump();
}

std::string FakeSpeechApi::finishPayload(std::string_view finishReason)
{
    json choice = { { "index", 0 }, { "delta", json::object() }, { "finish_reason", finishReason } };
    return json { { "object", "chat.completion.chunk" }, { "choices", { choice } } }.dump();
}

std::optional<std::string> multipartBoundary(std::string_view contentType)
{
    constexpr std::string_view prefix = "multipart/form-data; boundary=";
    if (contentType.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    return std::string(contentType.substr(prefix.size()));
}

TransportRig::TransportRig(Setup setup)
    : clock(std::make_shared<Support::ManualClock>())
    , curl(Support::CurlHttpTransport::create())
{
    std::optional<std::string> credential;
    if (setup.credential == Setup::Credential::present)
        credential = std::string(setup.backend == BackendKind::direct ? directKey : proxyToken);

    std::shared_ptr<const VoiceClient::TransportBackend> backend;
    if (setup.backend == BackendKind::direct) {
        backend = std::make_shared<VoiceClient::DirectOpenAIBackend>(
            std::make_shared<VoiceClient::StaticKeyProvider>(credential), api.directBaseURL());
    } else {
        backend = std::make_shared<VoiceClient::ProxyBackend>(api.proxyBaseURL(), [credential] { return credential; });
    }
    auto executor = setup.executor ? setup.executor : std::make_shared<Support::InlineExecutor>();
    transport = VoiceClient::LiveTransport::create(backend, { curl->transport(), curl->streamingTransport() }, executor,
        clock, { .requestTimeout = setup.requestTimeout, .prewarmTimeout = setup.prewarmTimeout });
}

AppCore::RoutingSignals takeSignals(std::string mode, double snrEstimate, double durationSeconds,
    std::optional<std::string> languageHint, AppCore::ModeWeight weight, std::vector<std::string> vocabulary)
{
    return {
        .mode = std::move(mode),
        .snrEstimate = snrEstimate,
        .durationSeconds = durationSeconds,
        .languageHint = std::move(languageHint),
        .modeWeight = weight,
        .vocabulary = std::move(vocabulary),
    };
}

AppCore::Mode makeMode(std::string id, std::string templateText, std::optional<std::string> defaultTone)
{
    return AppCore::Mode(std::move(id), "Mode", std::move(templateText), AppCore::ModeWeight::light,
        std::move(defaultTone), {}, AppCore::Mode::Scope::system);
}

} // namespace VoiceClientTests
