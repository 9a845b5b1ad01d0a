#include "VoiceClient/ProxyBackend.h"

#include <utility>

namespace VoiceClient {

ProxyBackend::ProxyBackend(Support::Url edgeBaseURL, AccessTokenProvider tokenProvider)
    : edgeBaseURL_(std::move(edgeBaseURL))
    , tokenProvider_(std::move(tokenProvider))
{
}

std::optional<TransportBackend::Endpoint> ProxyBackend::endpoint(TransportRoute route) const
{
    // The session token goes only to https, or to a server on this machine.
    if (!edgeBaseURL_.isSecureOrLoopback() || !tokenProvider_)
        return std::nullopt;
    auto token = tokenProvider_();
    if (!token)
        return std::nullopt;
    const char* function = route == TransportRoute::audioTranscriptions ? "llm-transcribe" : "llm-chat";
    return Endpoint { edgeBaseURL_.appendingPathComponent(function), "Bearer " + *token };
}

Support::Url ProxyBackend::prewarmURL() const
{
    return edgeBaseURL_.appendingPathComponent("llm-chat");
}

} // namespace VoiceClient
