#include <gtest/gtest.h>

#include "GoogleKit/GoogleTestFixture.h"
#include "Platform/LibsecretSecretStore.h"

using namespace GoogleKit;
using namespace GoogleKitTests;

namespace {

struct LibsecretGoogleConnect : ::testing::Test, GoogleFixture { };

} // namespace

TEST_F(LibsecretGoogleConnect, KeepsTheConnectionInThePrivateKeyringAndReadsItBackEqual)
{
    auto keyring = std::make_shared<Platform::LibsecretSecretStore>();
    const std::string account = "corvelle-test-google-connect";
    auto store = std::make_shared<KeychainGoogleTokenStore>(keyring, account);
    store->remove();
    auto keyringService = makeService(store);

    const auto connection = keyringService->connect();
    // A later launch: a new store with no copy reads the item from the keyring.
    KeychainGoogleTokenStore later(keyring, account);
    EXPECT_FALSE(later.holdsCopy());
    const auto blob = later.read();
    ASSERT_TRUE(blob);
    EXPECT_EQ(decodeConnection(*blob), connection);
    EXPECT_EQ(keyring->read(KeychainGoogleTokenStore::defaultService, account), blob);

    keyringService->disconnect();
    EXPECT_EQ(keyring->read(KeychainGoogleTokenStore::defaultService, account), std::nullopt);
}
