#include <gtest/gtest.h>

#include <memory>

#include "AccountKit/AuthSession.h"
#include "AccountKit/KeychainSessionStore.h"
#include "Platform/LibsecretSecretStore.h"

using AccountKit::KeychainSessionStore;

namespace {

// An account of this test alone, so tests sharing the private keyring never meet.
std::string testAccount()
{
    return std::string("corvelle-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

} // namespace

TEST(LibsecretSessionStore, KeepsTheSessionInTheKeyringAcrossStores)
{
    auto keyring = std::make_shared<Platform::LibsecretSecretStore>();
    const auto account = testAccount();
    const AccountKit::AuthSession session { "access-token-of-the-keyring-test", "refresh-1",
        Support::Date::fromMicrosecondsSince1970(1'797'000'000'123'456), "D0D5B1D6-8A0E-4A9E-9B3C-5D3A0A1B2C3D",
        "ada@example.com" };
    {
        KeychainSessionStore store(keyring, KeychainSessionStore::programService, account);
        EXPECT_EQ(store.read(), std::nullopt);
        store.write(AccountKit::encodeSession(session));
        auto replaced = session;
        replaced.refreshToken = "refresh-2";
        store.write(AccountKit::encodeSession(replaced));
    }
    // A new store (a later launch) has no copy and reads the item from the keyring.
    KeychainSessionStore later(keyring, KeychainSessionStore::programService, account);
    const auto blob = later.read();
    ASSERT_TRUE(blob);
    const auto decoded = AccountKit::decodeSession(*blob);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->refreshToken, "refresh-2");
    EXPECT_EQ(decoded->expiresAt, session.expiresAt);
    EXPECT_EQ(keyring->read(KeychainSessionStore::programService, account), blob);

    later.remove();
    EXPECT_EQ(keyring->read(KeychainSessionStore::programService, account), std::nullopt);
    EXPECT_EQ(KeychainSessionStore(keyring, KeychainSessionStore::programService, account).read(), std::nullopt);
}
