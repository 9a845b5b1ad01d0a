#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AccountKit/AuthSession.h"
#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/MemoryBackedSessionStore.h"
#include "Platform/LibsecretSecretStore.h"
#include "Platform/LockedKeyring.h"
#include "Support/Log.h"

using AccountKit::KeychainSessionStore;
using PlatformTests::LockedKeyring;

namespace {

// An account of this test alone, so tests sharing the private keyring never meet.
std::string testAccount()
{
    return std::string("corvelle-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

} // namespace

TEST(LibsecretSessionStore, ReadsNothingWhileTheKeyringIsLockedAndKeepsTheItemForTheNextLaunch)
{
    auto keyring = std::make_shared<Platform::LibsecretSecretStore>();
    const auto account = testAccount();
    const std::string blob = R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"userID":"u","email":"e"})";
    KeychainSessionStore(keyring, KeychainSessionStore::programService, account).write(blob);
    {
        LockedKeyring locked;
        ASSERT_TRUE(locked.locked());
        // A launch while it is locked finds no session (without waiting on a prompt).
        EXPECT_EQ(KeychainSessionStore(keyring, KeychainSessionStore::programService, account).read(), std::nullopt);
        ASSERT_TRUE(locked.unlock());
    }
    // The item was neither lost nor replaced: the next launch reads it.
    KeychainSessionStore later(keyring, KeychainSessionStore::programService, account);
    EXPECT_EQ(later.read(), blob);
    later.remove();
}

// Locked at launch, unlocked later: the store says it could not read the item (not that none is
// stored), deletes and replaces nothing while locked, and the same store, without a restart,
// finds the session once the keyring is unlocked. The failure lines hold no secret.
TEST(LibsecretSessionStore, ALaunchWhileLockedFindsTheSessionOnceTheKeyringIsUnlocked)
{
    auto keyring = std::make_shared<Platform::LibsecretSecretStore>();
    const auto account = testAccount();
    const std::string blob
        = R"({"accessToken":"a-SECRET","refreshToken":"r-SECRET","expiresAt":1,"userID":"u","email":"e"})";
    KeychainSessionStore(keyring, KeychainSessionStore::programService, account).write(blob);
    KeychainSessionStore launch(keyring, KeychainSessionStore::programService, account);
    const auto always = [](const std::optional<std::string>&) { return true; };
    {
        Support::Log::Capture log;
        LockedKeyring locked;
        ASSERT_TRUE(locked.locked());
        const auto reading = launch.readReporting();
        EXPECT_TRUE(reading.failed);
        EXPECT_EQ(reading.blob, std::nullopt);
        EXPECT_FALSE(launch.holdsCopy());
        EXPECT_FALSE(launch.replaceIf(always, std::string("replaced-SECRET")));
        launch.remove();
        launch.write("written-SECRET");
        EXPECT_TRUE(launch.readReporting().failed) << "still locked";
        EXPECT_GE(log.count("Corvelle session store: keyring read failed"), 2u);
        EXPECT_EQ(log.count("Corvelle session store: keyring delete failed"), 1u);
        EXPECT_EQ(log.count("Corvelle session store: keyring write failed"), 1u);
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
        ASSERT_TRUE(locked.unlock());
    }
    const auto reading = launch.readReporting();
    EXPECT_FALSE(reading.failed);
    EXPECT_EQ(reading.blob, blob);
    EXPECT_TRUE(launch.holdsCopy());
    EXPECT_EQ(keyring->read(KeychainSessionStore::programService, account), blob);
    launch.remove();
    EXPECT_EQ(keyring->read(KeychainSessionStore::programService, account), std::nullopt);
    // With the keyring locked and nothing stored, the store knows there is nothing.
    LockedKeyring locked;
    ASSERT_TRUE(locked.locked());
    const auto empty = KeychainSessionStore(keyring, KeychainSessionStore::programService, account).readReporting();
    EXPECT_FALSE(empty.failed);
    EXPECT_EQ(empty.blob, std::nullopt);
}

// A sign-in while the keyring is locked: the keyring does not take the session, the program's
// store keeps it in memory (its readers find it, the user is told once), and the first write
// after the unlock puts the session into the keyring for the next launch.
TEST(LibsecretSessionStore, ASessionTheLockedKeyringRefusesIsKeptInMemoryUntilTheKeyringTakesOne)
{
    auto keyring = std::make_shared<Platform::LibsecretSecretStore>();
    const auto account = testAccount();
    int told = 0;
    AccountKit::MemoryBackedSessionStore store(
        std::make_shared<KeychainSessionStore>(keyring, KeychainSessionStore::programService, account),
        [&] { ++told; });
    {
        LockedKeyring locked;
        ASSERT_TRUE(locked.locked());
        store.write("signed-in");
        EXPECT_EQ(store.read(), "signed-in");
        EXPECT_FALSE(store.readReporting().failed);
        EXPECT_TRUE(store.heldInMemory());
        store.write("refreshed");
        EXPECT_EQ(store.read(), "refreshed");
        EXPECT_EQ(told, 1) << "told once";
        EXPECT_EQ(KeychainSessionStore(keyring, KeychainSessionStore::programService, account).read(), std::nullopt)
            << "the locked keyring holds no session";
        ASSERT_TRUE(locked.unlock());
    }
    EXPECT_EQ(KeychainSessionStore(keyring, KeychainSessionStore::programService, account).read(), std::nullopt)
        << "nothing reached the keyring while it was locked";
    store.write("after the unlock");
    EXPECT_FALSE(store.heldInMemory());
    EXPECT_EQ(KeychainSessionStore(keyring, KeychainSessionStore::programService, account).read(), "after the unlock");
    EXPECT_EQ(told, 1);
    store.remove();
    EXPECT_EQ(KeychainSessionStore(keyring, KeychainSessionStore::programService, account).read(), std::nullopt);
}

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
