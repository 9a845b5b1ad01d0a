#include "GoogleKit/GoogleTokenStore.h"

#include <utility>

namespace GoogleKit {

GoogleTokenStore::GoogleTokenStore(std::shared_ptr<GoogleSecretStore> store)
    : store_(std::move(store))
{
}

std::optional<GoogleConnection> GoogleTokenStore::load() const
{
    const auto blob = store_->read();
    if (!blob)
        return std::nullopt;
    return decodeConnection(*blob);
}

void GoogleTokenStore::save(const GoogleConnection& connection) const
{
    store_->write(encodeConnection(connection));
}

void GoogleTokenStore::clear() const
{
    store_->remove();
}

bool GoogleTokenStore::replaceIfRefreshTokenIs(
    const std::string& refreshToken, const std::optional<GoogleConnection>& replacement) const
{
    std::optional<GoogleSecretStore::Blob> blob;
    if (replacement)
        blob = encodeConnection(*replacement);
    return store_->replaceIf(
        [&](const std::optional<GoogleSecretStore::Blob>& stored) {
            if (!stored)
                return false;
            const auto current = decodeConnection(*stored);
            return current && current->refreshToken == refreshToken;
        },
        blob);
}

} // namespace GoogleKit
