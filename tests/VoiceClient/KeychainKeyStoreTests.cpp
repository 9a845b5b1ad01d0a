#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "Support/Log.h"
#include "Support/MemorySecretStore.h"
#include "VoiceClient/KeychainKeyStore.h"

using VoiceClient::KeychainKeyStore;

namespace {

constexpr const char* current = "com.corvelle.openai";
constexpr const char* legacy = "com.quorrel.openai";
constexpr const char* account = "ada";

struct KeychainKeyStoreTest : ::testing::Test {
    std::shared_ptr<Support::MemorySecretStore> secrets = std::make_shared<Support::MemorySecretStore>();
    KeychainKeyStore store { secrets, current, legacy, account };
};

TEST_F(KeychainKeyStoreTest, ReturnsTheStoredKeyTrimmedAndReadsTheStoreOnlyOnce)
{
    secrets->write(current, account, "  sk-live\n");
    EXPECT_EQ(store.apiKey(), "sk-live");
    secrets->write(current, account, "sk-changed");
    EXPECT_EQ(store.apiKey(), "sk-live");
    secrets->remove(current, account);
    EXPECT_EQ(store.apiKey(), "sk-live");
    EXPECT_EQ(secrets->readCount(current), 1);
    EXPECT_EQ(secrets->readCount(legacy), 0);
}

TEST_F(KeychainKeyStoreTest, CopiesALegacyKeyToTheCurrentServiceAndLeavesTheLegacyItem)
{
    secrets->write(legacy, account, "sk-old\n");
    EXPECT_EQ(store.apiKey(), "sk-old");
    EXPECT_EQ(secrets->read(current, account), "sk-old");
    EXPECT_EQ(secrets->read(legacy, account), "sk-old\n");

    // The next launch finds the current item and does not look at the legacy one.
    KeychainKeyStore nextLaunch(secrets, current, legacy, account);
    const int legacyReads = secrets->readCount(legacy);
    EXPECT_EQ(nextLaunch.apiKey(), "sk-old");
    EXPECT_EQ(secrets->readCount(legacy), legacyReads);
}

TEST_F(KeychainKeyStoreTest, PrefersTheCurrentItemWithoutReadingTheLegacyOne)
{
    secrets->write(current, account, "sk-new");
    secrets->write(legacy, account, "sk-old");
    EXPECT_EQ(store.apiKey(), "sk-new");
    EXPECT_EQ(secrets->readCount(legacy), 0);
}

TEST_F(KeychainKeyStoreTest, AsksAgainOnEveryCallUntilAKeyIsStored)
{
    EXPECT_EQ(store.apiKey(), std::nullopt);
    EXPECT_EQ(store.apiKey(), std::nullopt);
    EXPECT_EQ(secrets->readCount(current), 2);
    EXPECT_EQ(secrets->readCount(legacy), 2);

    secrets->write(current, account, " \n\t");
    EXPECT_EQ(store.apiKey(), std::nullopt); // whitespace only is no key, and not cached
    secrets->write(current, account, "sk-late");
    EXPECT_EQ(store.apiKey(), "sk-late");
}

TEST_F(KeychainKeyStoreTest, ReadsUndecodableDataAndAFailingStoreAsNoKey)
{
    secrets->write(current, account, std::string("sk-\xC3\x28", 5));
    EXPECT_EQ(store.apiKey(), std::nullopt);

    secrets->write(current, account, "sk-live");
    secrets->setFailing(true);
    EXPECT_EQ(store.apiKey(), std::nullopt);
    secrets->setFailing(false);
    EXPECT_EQ(store.apiKey(), "sk-live");
}

TEST_F(KeychainKeyStoreTest, KeepsTheLegacyKeyWhenTheCopyFailsAndNeverLogsIt)
{
    // A store that reads but refuses writes: the copy fails silently, the key still works.
    class ReadOnlyStore final : public Support::SecretStore {
    public:
        std::optional<std::string> read(std::string_view service, std::string_view) override
        {
            return service == legacy ? std::optional<std::string>("sk-secret-old") : std::nullopt;
        }
        void write(std::string_view, std::string_view, std::string_view) override
        {
            ++writes;
            throw Support::SecretStoreError("read-only");
        }
        void remove(std::string_view, std::string_view) override { }
        int writes = 0;
    };
    auto readOnly = std::make_shared<ReadOnlyStore>();
    KeychainKeyStore keys(readOnly, current, legacy, account);
    Support::Log::Capture log;
    EXPECT_EQ(keys.apiKey(), "sk-secret-old");
    EXPECT_EQ(keys.apiKey(), "sk-secret-old");
    EXPECT_EQ(readOnly->writes, 1);
    EXPECT_FALSE(log.contains("sk-secret-old"));
}

TEST(KeychainKeyStore, AsksTheStoreWithoutHoldingItsLockSoRacingFirstCallsAgree)
{
    // Each legacy read waits until both callers are inside the store: a key store that held
    // its lock across the read would never let the second caller in.
    class RendezvousStore final : public Support::SecretStore {
    public:
        std::optional<std::string> read(std::string_view service, std::string_view) override
        {
            if (service != legacy)
                return std::nullopt;
            bothInside.arrive_and_wait();
            return "sk-raced";
        }
        void write(std::string_view, std::string_view, std::string_view) override { ++writes; }
        void remove(std::string_view, std::string_view) override { }
        std::barrier<> bothInside { 2 };
        std::atomic<int> writes = 0;
    };
    auto secrets = std::make_shared<RendezvousStore>();
    KeychainKeyStore keys(secrets, current, legacy, account);
    std::optional<std::string> first, second;
    {
        std::jthread a([&] { first = keys.apiKey(); });
        std::jthread b([&] { second = keys.apiKey(); });
    }
    EXPECT_EQ(first, "sk-raced");
    EXPECT_EQ(second, "sk-raced");
    EXPECT_EQ(secrets->writes, 2);
    EXPECT_EQ(keys.apiKey(), "sk-raced");
}

TEST(StaticKeyProvider, ReturnsItsKeyExactlyAsGiven)
{
    EXPECT_EQ(VoiceClient::StaticKeyProvider("").apiKey(), "");
    EXPECT_EQ(VoiceClient::StaticKeyProvider(" sk \n").apiKey(), " sk \n");
    EXPECT_EQ(VoiceClient::StaticKeyProvider(std::nullopt).apiKey(), std::nullopt);
}

} // namespace
