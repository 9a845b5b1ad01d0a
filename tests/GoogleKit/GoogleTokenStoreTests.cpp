#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "GoogleKit/GoogleConnection.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Support/Log.h"
#include "Support/MemorySecretStore.h"

using namespace GoogleKit;

namespace {

GoogleConnection sampleConnection()
{
    return { "refresh-SECRET-1", "access-SECRET-1", Support::Date::fromMicrosecondsSince1970(1'797'000'000'123'457),
        "ada@example.com", { "openid", "email" } };
}

} // namespace

TEST(GoogleConnection, SurvivesItsStoredFormToTheMicrosecond)
{
    const auto connection = sampleConnection();
    const auto blob = encodeConnection(connection);
    EXPECT_EQ(decodeConnection(blob), connection);

    const auto object = nlohmann::json::parse(blob);
    ASSERT_TRUE(object["accessExpiry"].is_number());
    EXPECT_NEAR(object["accessExpiry"].get<double>(), connection.accessExpiry.secondsSince2001(), 1e-7);
    EXPECT_EQ(object.size(), 5u);
}

TEST(GoogleConnection, RefusesABlobWithAMissingOrMistypedKey)
{
    const auto good = nlohmann::json::parse(encodeConnection(sampleConnection()));
    struct Case {
        const char* key;
        nlohmann::json value; // null: the key is removed
    };
    const Case cases[] = { { "refreshToken", nullptr }, { "accessToken", 7 }, { "accessExpiry", "soon" },
        { "email", nullptr }, { "grantedScopes", "openid" }, { "grantedScopes", nlohmann::json::array({ 1 }) },
        { "accessExpiry", 1e300 } };
    for (const auto& c : cases) {
        auto object = good;
        if (c.value.is_null())
            object.erase(c.key);
        else
            object[c.key] = c.value;
        EXPECT_EQ(decodeConnection(object.dump()), std::nullopt) << c.key << " = " << c.value;
    }
    EXPECT_EQ(decodeConnection("not json"), std::nullopt);
    EXPECT_EQ(decodeConnection("[]"), std::nullopt);
}

TEST(GoogleConnection, NeedsRefreshFromTheLeewayBeforeItsExpiryOn)
{
    const auto connection = sampleConnection();
    const auto expiry = connection.accessExpiry;
    EXPECT_FALSE(connection.needsRefresh(expiry.addingSeconds(-61), 60));
    EXPECT_TRUE(connection.needsRefresh(expiry.addingSeconds(-60), 60));
    EXPECT_TRUE(connection.needsRefresh(expiry.addingSeconds(5), 60));
    EXPECT_FALSE(connection.needsRefresh(expiry.addingSeconds(-0.000001), 0));
}

TEST(GoogleTokenStore, LoadsWhatItSavedAndReadsAnUndecodableBlobAsNothingWithoutTouchingIt)
{
    auto memory = std::make_shared<MemoryGoogleSecretStore>();
    GoogleTokenStore tokens(memory);
    EXPECT_EQ(tokens.load(), std::nullopt);
    tokens.save(sampleConnection());
    EXPECT_EQ(tokens.load(), sampleConnection());
    tokens.clear();
    EXPECT_EQ(tokens.load(), std::nullopt);
    EXPECT_EQ(memory->read(), std::nullopt);

    memory->write("{\"refreshToken\":1}");
    EXPECT_EQ(tokens.load(), std::nullopt);
    EXPECT_EQ(memory->read(), "{\"refreshToken\":1}");
}

TEST(GoogleTokenStore, ReplacesOnlyWhileTheStoredGrantCarriesTheGivenRefreshToken)
{
    GoogleTokenStore tokens(std::make_shared<MemoryGoogleSecretStore>());
    auto refreshed = sampleConnection();
    refreshed.accessToken = "access-SECRET-2";

    EXPECT_FALSE(tokens.replaceIfRefreshTokenIs("refresh-SECRET-1", refreshed)) << "nothing stored";
    EXPECT_EQ(tokens.load(), std::nullopt);

    auto other = sampleConnection();
    other.refreshToken = "refresh-of-another-account";
    tokens.save(other);
    EXPECT_FALSE(tokens.replaceIfRefreshTokenIs("refresh-SECRET-1", refreshed));
    EXPECT_FALSE(tokens.replaceIfRefreshTokenIs("refresh-SECRET-1", std::nullopt));
    EXPECT_EQ(tokens.load(), other);

    tokens.save(sampleConnection());
    EXPECT_TRUE(tokens.replaceIfRefreshTokenIs("refresh-SECRET-1", refreshed));
    EXPECT_EQ(tokens.load(), refreshed);
    EXPECT_TRUE(tokens.replaceIfRefreshTokenIs("refresh-SECRET-1", std::nullopt));
    EXPECT_EQ(tokens.load(), std::nullopt);
}

TEST(MemoryGoogleSecretStore, KeepsOneBlobFromItsInitialValueOn)
{
    MemoryGoogleSecretStore store(std::string("first"));
    EXPECT_EQ(store.read(), "first");
    store.write("second");
    EXPECT_EQ(store.read(), "second");
    store.remove();
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_EQ(MemoryGoogleSecretStore().read(), std::nullopt);
}

TEST(KeychainGoogleTokenStore, KeepsItsItemUnderTheGoogleServiceAndAnswersLaterReadsFromItsCopy)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    secrets->write("com.corvelle.google", "ada", "stored before launch");
    KeychainGoogleTokenStore store(secrets, "ada");
    EXPECT_EQ(store.service(), "com.corvelle.google");
    EXPECT_FALSE(store.holdsCopy());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(store.read(), "stored before launch");
    EXPECT_TRUE(store.holdsCopy());
    EXPECT_EQ(secrets->readCount("com.corvelle.google"), 1);
    store.write("written");
    EXPECT_EQ(store.read(), "written");
    EXPECT_EQ(secrets->readCount("com.corvelle.google"), 1);
    EXPECT_EQ(secrets->read("com.corvelle.google", "ada"), "written");
    EXPECT_EQ(store.read(), "written");
    store.remove();
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_EQ(secrets->read("com.corvelle.google", "ada"), std::nullopt);
}

TEST(KeychainGoogleTokenStore, SwallowsKeyringFailuresWithALineThatHoldsNoSecret)
{
    auto secrets = std::make_shared<Support::MemorySecretStore>();
    secrets->write("com.corvelle.google", "ada", "refresh-token-SECRET");
    KeychainGoogleTokenStore store(secrets, "ada");
    Support::Log::Capture log;

    secrets->setFailing(true);
    EXPECT_EQ(store.read(), std::nullopt);
    EXPECT_NO_THROW(store.write("new-SECRET-blob"));
    EXPECT_NO_THROW(store.remove());
    EXPECT_EQ(log.count("Corvelle google token store: keyring read failed"), 1u);
    EXPECT_EQ(log.count("Corvelle google token store: keyring write failed"), 1u);
    EXPECT_EQ(log.count("Corvelle google token store: keyring delete failed"), 1u);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;

    // A failed call leaves no copy: the next read shows what the keyring holds.
    secrets->setFailing(false);
    EXPECT_EQ(store.read(), "refresh-token-SECRET");
}
