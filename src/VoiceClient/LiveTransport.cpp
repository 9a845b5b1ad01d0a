#include "VoiceClient/LiveTransport.h"

#include <utility>

#include "Support/Log.h"
#include "VoiceClient/DirectOpenAIBackend.h"

namespace VoiceClient {

namespace {

constexpr std::chrono::seconds prewarmInterval { 60 };

} // namespace

LiveTransport::LiveTransport(std::shared_ptr<const TransportBackend> backend, Session session,
    std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Clock> clock, Options options)
    : backend_(std::move(backend))
    , session_(std::move(session))
    , executor_(std::move(executor))
    , clock_(std::move(clock))
    , options_(options)
    , prewarmThrottle_(prewarmInterval)
{
}

std::shared_ptr<LiveTransport> LiveTransport::create(std::shared_ptr<const TransportBackend> backend, Session session,
    std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Clock> clock, Options options)
{
    return std::shared_ptr<LiveTransport>(
        new LiveTransport(std::move(backend), std::move(session), std::move(executor), std::move(clock), options));
}

std::shared_ptr<LiveTransport> LiveTransport::create(std::shared_ptr<APIKeyProviding> keyProvider, Session session,
    Support::Url baseURL, std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::Clock> clock,
    Options options)
{
    return create(std::make_shared<DirectOpenAIBackend>(std::move(keyProvider), std::move(baseURL)), std::move(session),
        std::move(executor), std::move(clock), options);
}

TransportBackend::Endpoint LiveTransport::requireEndpoint(TransportRoute route) const
{
    auto endpoint = backend_->endpoint(route);
    if (!endpoint)
        throw VoiceTransportError::notConfigured();
    return std::move(*endpoint);
}

Support::HttpRequest LiveTransport::postRequest(const TransportBackend::Endpoint& endpoint, std::string contentType,
    std::string body, std::size_t maxReplyBytes) const
{
    Support::HttpRequest request;
    request.method = "POST";
    request.url = endpoint.url;
    request.timeout = options_.requestTimeout;
    request.maxResponseBodyBytes = maxReplyBytes;
    request.headers.set("Authorization", endpoint.authorization);
    request.headers.set("Content-Type", std::move(contentType));
    request.body = std::move(body);
    return request;
}

Support::HttpResponse LiveTransport::send(
    const Support::HttpRequest& request, std::string_view label, std::string_view model, std::stop_token stop) const
{
    const auto start = clock_->monotonicNow();
    const std::size_t bytes = request.bodySize();
    Support::HttpResponse response;
    try {
        response = session_.perform(request, stop);
    } catch (const Support::HttpError& error) {
        // A stop request is the caller's own doing, not a failure of the service.
        if (error.code() == Support::HttpErrorCode::cancelled)
            throw;
        logRequest(label, model, -1, elapsedMilliseconds(start), bytes);
        throw VoiceTransportError::network(error.description(), error.code());
    }
    logRequest(label, model, response.status, elapsedMilliseconds(start), bytes);
    if (auto failure = VoiceTransportError::forStatus(response.status))
        throw *failure;
    return response;
}

int LiveTransport::elapsedMilliseconds(Support::Clock::Instant start) const
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_->monotonicNow() - start).count());
}

void LiveTransport::logRequest(
    std::string_view label, std::string_view model, int status, int milliseconds, std::size_t bytes)
{
    Support::Log::info("Corvelle {} model={} status={} ms={} bytes={}", label, model, status, milliseconds, bytes);
}

void LiveTransport::prewarm()
{
    {
        std::lock_guard lock(prewarmLock_);
        if (!prewarmThrottle_.shouldFire(clock_->monotonicNow()))
            return;
    }
    Support::HttpRequest request;
    request.method = "HEAD";
    request.url = backend_->prewarmURL();
    request.timeout = options_.prewarmTimeout;

    // Holds the transport weakly: a transport released meanwhile only loses the log line.
    executor_->spawn([weak = weak_from_this(), perform = session_.perform, clock = clock_,
                         request = std::move(request)](std::stop_token stop) {
        const auto start = clock->monotonicNow();
        int status = -1;
        try {
            status = perform(request, stop).status;
        } catch (...) {
            // The warmed connection is the point; a failed warm-up is only logged.
        }
        if (auto self = weak.lock())
            logRequest("prewarm", "-", status, self->elapsedMilliseconds(start), 0);
    });
}

} // namespace VoiceClient
