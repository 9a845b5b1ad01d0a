#include "AccountKit/AuthTestFixture.h"

namespace AccountKitTests {

AuthFixture::AuthFixture(std::chrono::milliseconds timeout)
    : clock(std::make_shared<Support::ManualClock>(Support::Date::now()))
    , store(std::make_shared<AccountKit::MemorySessionSecretStore>())
    , executor(std::make_shared<Support::ThreadPoolExecutor>(4))
    , curl(Support::CurlHttpTransport::create())
{
    backend.start();
    client = makeClient(store, timeout);
}

AuthFixture::~AuthFixture()
{
    backend.releaseHeldRefreshes();
    client.reset();
    executor.reset();
    curl.reset();
    backend.stop();
}

std::shared_ptr<AccountKit::SupabaseAuthClient> AuthFixture::makeClient(
    std::shared_ptr<AccountKit::SessionSecretStore> sessionStore, std::chrono::milliseconds timeout)
{
    return std::make_shared<AccountKit::SupabaseAuthClient>(backend.authURL(), backend.publishableKey(),
        std::move(sessionStore), clock, curl->transport(), executor, timeout);
}

void AuthFixture::storeExpiringIn(double seconds)
{
    auto session = stored().value();
    session.expiresAt = clock->now().addingSeconds(seconds);
    store->write(AccountKit::encodeSession(session));
}

std::optional<AccountKit::AuthSession> AuthFixture::stored() const
{
    const auto blob = store->read();
    if (!blob)
        return std::nullopt;
    return AccountKit::decodeSession(*blob);
}

} // namespace AccountKitTests
