#pragma once

#include <memory>
#include <optional>

#include "Support/Url.h"
#include "VoiceClient/APIKeyProviding.h"
#include "VoiceClient/TransportBackend.h"

namespace VoiceClient {

// Sends requests straight to the OpenAI-compatible speech and language API with the user's
// own key, read through `keyProvider` on every request.
class DirectOpenAIBackend final : public TransportBackend {
public:
    // The service's version-1 root, used when the setting holds no other address.
    static Support::Url defaultBaseURL();

    // `baseURL` is the API's version-1 root ("https://api.openai.com/v1"); it comes from the
    // application's settings, never from anything a server sends.
    DirectOpenAIBackend(std::shared_ptr<APIKeyProviding> keyProvider, Support::Url baseURL);

    const std::shared_ptr<APIKeyProviding>& keyProvider() const { return keyProvider_; }
    const Support::Url& baseURL() const { return baseURL_; }

    // `baseURL` + "audio/transcriptions" or "chat/completions", "Bearer " + the key. None when
    // no key is stored, and — without reading the key — when `baseURL` is neither https nor a
    // loopback address, so that the key never travels in the clear.
    std::optional<Endpoint> endpoint(TransportRoute route) const override;
    // `baseURL` + "models".
    Support::Url prewarmURL() const override;

private:
    std::shared_ptr<APIKeyProviding> keyProvider_;
    Support::Url baseURL_;
};

} // namespace VoiceClient
