#include "VoiceClient/DirectOpenAIBackend.h"

#include <utility>

namespace VoiceClient {

Support::Url DirectOpenAIBackend::defaultBaseURL()
{
    return *Support::Url::parse("https://api.openai.com/v1");
}

DirectOpenAIBackend::DirectOpenAIBackend(std::shared_ptr<APIKeyProviding> keyProvider, Support::Url baseURL)
    : keyProvider_(std::move(keyProvider))
    , baseURL_(std::move(baseURL))
{
}

std::optional<TransportBackend::Endpoint> DirectOpenAIBackend::endpoint(TransportRoute route) const
{
    // The user's key goes only to https, or to a server on this machine.
    if (!baseURL_.isSecureOrLoopback() || !keyProvider_)
        return std::nullopt;
    auto key = keyProvider_->apiKey();
    if (!key)
        return std::nullopt;
    const char* path = route == TransportRoute::audioTranscriptions ? "audio/transcriptions" : "chat/completions";
    return Endpoint { baseURL_.appendingPathComponent(path), "Bearer " + *key };
}

Support::Url DirectOpenAIBackend::prewarmURL() const
{
    return baseURL_.appendingPathComponent("models");
}

} // namespace VoiceClient
