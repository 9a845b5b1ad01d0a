#pragma once

#include <optional>
#include <string>
#include <utility>

namespace VoiceClient {

// Where the user's own speech-API key is read. The value is a secret: callers never log it
// and send it only to https (or loopback) addresses.
class APIKeyProviding {
public:
    virtual ~APIKeyProviding() = default;

    // The current key, or none. May block on its first call (the key store reads the desktop's
    // secret service); call it off the UI thread. Never throws.
    virtual std::optional<std::string> apiKey() = 0;
};

// One fixed key, handed out exactly as given (not trimmed).
class StaticKeyProvider final : public APIKeyProviding {
public:
    explicit StaticKeyProvider(std::optional<std::string> key)
        : key_(std::move(key))
    {
    }

    const std::optional<std::string>& key() const { return key_; }
    std::optional<std::string> apiKey() override { return key_; }

private:
    std::optional<std::string> key_;
};

} // namespace VoiceClient
