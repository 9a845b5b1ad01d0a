#include <gtest/gtest.h>

#include <memory>

#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/MemoryBackedSessionStore.h"
#include "AccountKit/SessionSecretStore.h"
#include "Support/Log.h"
#include "Support/MemorySecretStore.h"

using AccountKit::KeychainSessionStore;
using AccountKit::MemorySessionSecretStore;
using AccountKit::SessionSecretStore;

namespace {

constexpr const char* service = "com.corvelle.supabase.session";

auto always = [](const std::optional<std::string>&) { return true; };
auto holding(std::string blob)
{
    return [blob](const std::optional<std::string>& stored) { return stored == blob; };
}

} // namespace

TEST(MemorySessionSecretStore, KeepsOneBlobFromItsInitialValueOn)
{
    MemorySessionSecretStore empty;
    EXPECT_EQ(empty.read(), std::nullopt);
    empty.remove();
    EXPECT_EQ(empty.read(), std::nullopt);

    MemorySessionSecretStore store(std::string("first"));
    EXPECT_EQ(store.read(), "first");
    store.write("second");
    EXPECT_EQ(store.read(), "second");
    EXPECT_FALSE(store.replaceIf(holding("first"), std::string("third")));
    EXPECT_EQ(store.read(), "second");
    EXPECT_TRUE(store.replaceIf(holding("second"), std::nullopt));
    EXPECT_EQ(store.read(), std::nullopt);
}

TEST(KeychainSessionStore, ReplacesAndDeletesItsOneItem)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    KeychainSessionStore store(secrets, service, "ada");
    EXPECT_EQ(store.read(), std::nullopt);
    store.remove();
    EXPECT_EQ(store.read(), std::nullopt);

    store.write("blob-1");
    store.write("blob-2");
    EXPECT_EQ(secrets->read(service, "ada"), "blob-2");
    EXPECT_EQ(store.read(), "blob-2");

    store.remove();
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_EQ(secrets->read(service, "ada"), std::nullopt);
}

TEST(KeychainSessionStore, KeepsTheBlobsOfTwoAccountsApart)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    KeychainSessionStore ada(secrets, service, "ada");
    KeychainSessionStore bob(secrets, service, "bob");
    ada.write("for ada");
    bob.write("for bob");
    EXPECT_EQ(ada.read(), "for ada");
    EXPECT_EQ(bob.read(), "for bob");
    ada.remove();
    EXPECT_EQ(bob.read(), "for bob");
    EXPECT_EQ(secrets->read(service, "bob"), "for bob");
}

TEST(KeychainSessionStore, AsksTheKeyringOnceAndAnswersLaterReadsFromItsCopy)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    secrets->write(service, "ada", "stored before launch");
    KeychainSessionStore store(secrets, service, "ada");
    EXPECT_FALSE(store.holdsCopy());
    EXPECT_EQ(store.read(), "stored before launch");
    EXPECT_TRUE(store.holdsCopy());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(store.read(), "stored before launch");
    store.write("written");
    EXPECT_EQ(store.read(), "written");
    store.remove();
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_EQ(secrets->readCount(service), 1);
}

TEST(KeychainSessionStore, SwallowsKeyringFailuresWithALineThatHoldsNoSecret)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    secrets->write(service, "ada", "refresh-token-SECRET");
    KeychainSessionStore store(secrets, service, "ada");
    Support::Log::Capture log;

    secrets->setFailing(true);
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_NO_THROW(store.write("new-SECRET-blob"));
    EXPECT_NO_THROW(store.remove());
    EXPECT_FALSE(store.replaceIf(holding("refresh-token-SECRET"), std::string("x-SECRET")));
    EXPECT_EQ(log.count("Corvelle session store: keyring read failed"), 2u);
    EXPECT_EQ(log.count("Corvelle session store: keyring write failed"), 1u);
    EXPECT_EQ(log.count("Corvelle session store: keyring delete failed"), 1u);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;

    // A failed call drops the copy, so the next read shows what the keyring really holds.
    secrets->setFailing(false);
    EXPECT_EQ(store.read(), "refresh-token-SECRET");
}

TEST(KeychainSessionStore, AFailedWriteLeavesNoStaleCopy)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    KeychainSessionStore store(secrets, service, "ada");
    store.write("old");
    secrets->setFailing(true);
    store.write("new");
    secrets->setFailing(false);
    EXPECT_EQ(store.read(), "old");
}

TEST(KeychainSessionStore, WritesConditionallyUnderItsLock)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    KeychainSessionStore store(secrets, service, "ada");
    EXPECT_TRUE(store.replaceIf(always, std::string("a")));
    EXPECT_FALSE(store.replaceIf(holding("b"), std::string("c")));
    EXPECT_EQ(secrets->read(service, "ada"), "a");
    EXPECT_TRUE(store.replaceIf(holding("a"), std::nullopt));
    EXPECT_EQ(secrets->read(service, "ada"), std::nullopt);
    EXPECT_EQ(store.read(), std::nullopt);
}

// A keyring that does not answer (locked at launch) is not an empty one: the read says so, keeps
// no copy, and no conditional write goes ahead, whatever the condition would say of nothing.
TEST(KeychainSessionStore, AKeyringThatCannotBeReadIsNotAnEmptyOne)
{
    struct Case {
        const char* name;
        std::optional<std::string> stored;
    };
    for (const auto& c : { Case { "a session stored", std::string("stored-SECRET") }, Case { "none stored", {} } }) {
        SCOPED_TRACE(c.name);
        auto secrets = std::make_shared<Support::MemorySecretStore>();
        if (c.stored)
            secrets->write(service, "ada", *c.stored);
        KeychainSessionStore store(secrets, service, "ada");
        Support::Log::Capture log;
        secrets->setFailing(true);

        const auto locked = store.readReporting();
        EXPECT_TRUE(locked.failed);
        EXPECT_EQ(locked.blob, std::nullopt);
        EXPECT_EQ(store.read(), std::nullopt);
        EXPECT_FALSE(store.holdsCopy());
        EXPECT_FALSE(store.replaceIf(always, std::string("over-it")));
        EXPECT_FALSE(
            store.replaceIf([](const std::optional<std::string>& blob) { return !blob; }, std::string("over-it")))
            << "a condition that holds for no blob must not be asked of a blob that was not read";
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;

        // Once the keyring answers, the same store reads what it holds, untouched.
        secrets->setFailing(false);
        const auto answered = store.readReporting();
        EXPECT_FALSE(answered.failed);
        EXPECT_EQ(answered.blob, c.stored);
        EXPECT_TRUE(store.holdsCopy());
        EXPECT_EQ(secrets->read(service, "ada"), c.stored);
    }
}

TEST(MemorySessionSecretStore, IsAlwaysReadable)
{
    MemorySessionSecretStore store(std::string("blob"));
    const auto reading = store.readReporting();
    EXPECT_FALSE(reading.failed);
    EXPECT_EQ(reading.blob, "blob");
}

// The program's store over a keyring that refuses writes: what was written is read back, the user
// is told once, a removal is kept too, and the keyring takes over again once a write goes in.
TEST(MemoryBackedSessionStore, KeepsWhatTheKeyringRefusedUntilTheKeyringTakesAWrite)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    secrets->write(service, "ada", "from the last launch");
    int told = 0;
    AccountKit::MemoryBackedSessionStore store(
        std::make_shared<KeychainSessionStore>(secrets, service, "ada"), [&] { ++told; });
    EXPECT_EQ(store.read(), "from the last launch");
    EXPECT_FALSE(store.heldInMemory());

    secrets->setFailing(true);
    store.write("signed in");
    EXPECT_EQ(store.read(), "signed in");
    EXPECT_FALSE(store.readReporting().failed);
    store.write("refreshed");
    EXPECT_EQ(store.read(), "refreshed");
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(store.replaceIf(holding("signed in"), std::string("stale refresh")));
    EXPECT_TRUE(store.replaceIf(holding("refreshed"), std::string("renewed")));
    EXPECT_EQ(store.read(), "renewed");
    store.remove();
    EXPECT_EQ(store.read(), std::nullopt) << "signed out for this process";
    EXPECT_TRUE(store.heldInMemory());

    secrets->setFailing(false);
    EXPECT_EQ(store.read(), std::nullopt) << "the memory copy stands until a write goes in";
    store.write("next sign-in");
    EXPECT_FALSE(store.heldInMemory());
    EXPECT_EQ(secrets->read(service, "ada"), "next sign-in");
    EXPECT_EQ(store.read(), "next sign-in");
    EXPECT_EQ(told, 1);

    // A keyring that takes every write never holds anything in memory.
    AccountKit::MemoryBackedSessionStore working(std::make_shared<KeychainSessionStore>(secrets, service, "bob"), [&] {
        ++told;
    });
    working.write("b");
    EXPECT_TRUE(working.replaceIf(holding("b"), std::nullopt));
    EXPECT_FALSE(working.heldInMemory());
    EXPECT_EQ(told, 1);
}
