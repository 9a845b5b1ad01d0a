#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Support/Url.h"
#include "VoiceClient/TransportBackend.h"

namespace VoiceClient {

// The signed-in user's current backend access token, or none when no user is signed in or no
// valid session can be had. May block while it refreshes the session; called once per
// request and its result never cached.
using AccessTokenProvider = std::function<std::optional<std::string>()>;

// Sends requests to the backend's proxy functions "llm-transcribe" and "llm-chat",
// authorised with the signed-in user's session token.
class ProxyBackend final : public TransportBackend {
public:
    // `edgeBaseURL` is the backend's functions address (path "/functions/v1"), a setting.
    ProxyBackend(Support::Url edgeBaseURL, AccessTokenProvider tokenProvider);

    const Support::Url& edgeBaseURL() const { return edgeBaseURL_; }
    const AccessTokenProvider& tokenProvider() const { return tokenProvider_; }

    // `edgeBaseURL` + "llm-transcribe" or "llm-chat", "Bearer " + the token. None when the
    // provider gives no token (or is empty), and — without asking for a token — when
    // `edgeBaseURL` is neither https nor a loopback address.
    std::optional<Endpoint> endpoint(TransportRoute route) const override;
    // `edgeBaseURL` + "llm-chat".
    Support::Url prewarmURL() const override;

private:
    Support::Url edgeBaseURL_;
    AccessTokenProvider tokenProvider_;
};

} // namespace VoiceClient
