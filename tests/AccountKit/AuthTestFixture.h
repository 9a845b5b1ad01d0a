#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "AccountKit/FakeBackend.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"

namespace AccountKitTests {

// The auth client over the real transport against the local fake backend, with the session in
// memory and a manual clock that starts at the real time (the fake stamps real expiry times).
struct AuthFixture {
    explicit AuthFixture(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~AuthFixture();

    std::shared_ptr<AccountKit::SupabaseAuthClient> makeClient(
        std::shared_ptr<AccountKit::SessionSecretStore> sessionStore, std::chrono::milliseconds timeout);

    // Rewrites the stored session so that it expires this many seconds after the clock's time.
    void storeExpiringIn(double seconds);
    std::optional<AccountKit::AuthSession> stored() const;

    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::ManualClock> clock;
    std::shared_ptr<AccountKit::MemorySessionSecretStore> store;
    std::shared_ptr<Support::ThreadPoolExecutor> executor;
    std::shared_ptr<Support::CurlHttpTransport> curl;
    std::shared_ptr<AccountKit::SupabaseAuthClient> client;
};

} // namespace AccountKitTests
