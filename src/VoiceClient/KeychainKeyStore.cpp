#include "VoiceClient/KeychainKeyStore.h"

#include <utility>

#include "Support/Text.h"

namespace VoiceClient {

namespace {

// Ill-formed UTF-8 decodes to U+FFFD, so it does not survive a round trip.
bool isWellFormedUtf8(const std::string& bytes)
{
    return Support::Text::utf8(Support::Text::codePoints(bytes)) == bytes;
}

} // namespace

KeychainKeyStore::KeychainKeyStore(
    std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string legacyService, std::string account)
    : secrets_(std::move(secrets))
    , service_(std::move(service))
    , legacyService_(std::move(legacyService))
    , account_(std::move(account))
{
}

std::optional<std::string> KeychainKeyStore::readItem(const std::string& service) const
{
    std::optional<std::string> stored;
    try {
        stored = secrets_->read(service, account_);
    } catch (const Support::SecretStoreError&) {
        // A locked, absent or refusing store reads as no key; the caller decides what that
        // means (the direct backend offers no endpoint).
        return std::nullopt;
    }
    if (!stored || !isWellFormedUtf8(*stored))
        return std::nullopt;
    auto key = Support::Text::trimmed(*stored);
    if (key.empty())
        return std::nullopt;
    return key;
}

std::optional<std::string> KeychainKeyStore::apiKey()
{
    {
        std::lock_guard guard(lock_);
        if (cached_)
            return cached_;
    }
    // The store is asked without the lock held: two first callers may both read and both copy
    // the legacy key, which stores the same value twice and changes nothing.
    auto key = readItem(service_);
    if (!key) {
        key = readItem(legacyService_);
        if (!key)
            return std::nullopt;
        try {
            secrets_->write(service_, account_, *key);
        } catch (const Support::SecretStoreError&) {
            // Not retried in this process (the key is cached below); the next launch finds the
            // current item still missing and copies again.
        }
    }
    std::lock_guard guard(lock_);
    cached_ = key;
    return key;
}

} // namespace VoiceClient
