#include <gtest/gtest.h>

#include <cstdio>

#include "Platform/LibsecretSecretStore.h"

using Platform::LibsecretSecretStore;

namespace {

// A service name of this test alone, so tests sharing the private keyring never meet.
std::string testService()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("com.corvelle.test.") + info->name();
}

// What `secret-tool` (a separate Secret Service client) reports for the items of a service.
std::string secretToolSearch(const std::string& service)
{
    std::string output;
    const std::string command = "secret-tool search --all service '" + service + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char chunk[512];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, read);
    ::pclose(pipe);
    return output;
}

TEST(LibsecretSecretStore, StoresReplacesAndDeletesASecretInTheKeyring)
{
    LibsecretSecretStore store;
    const auto service = testService();
    EXPECT_EQ(store.read(service, "ada"), std::nullopt);

    store.write(service, "ada", "sk-first");
    EXPECT_EQ(store.read(service, "ada"), "sk-first");
    store.write(service, "ada", "sk-second");
    EXPECT_EQ(store.read(service, "ada"), "sk-second");

    store.remove(service, "ada");
    EXPECT_EQ(store.read(service, "ada"), std::nullopt);
    EXPECT_NO_THROW(store.remove(service, "ada"));
}

TEST(LibsecretSecretStore, KeepsOneItemPerServiceAndAccount)
{
    LibsecretSecretStore store;
    const auto service = testService();
    const auto other = service + ".legacy";
    store.write(service, "ada", "for ada");
    store.write(service, "bob", "for bob");
    store.write(other, "ada", "legacy for ada");

    EXPECT_EQ(store.read(service, "ada"), "for ada");
    EXPECT_EQ(store.read(service, "bob"), "for bob");
    EXPECT_EQ(store.read(other, "ada"), "legacy for ada");
    EXPECT_EQ(store.read(other, "bob"), std::nullopt);

    store.remove(service, "ada");
    EXPECT_EQ(store.read(service, "bob"), "for bob");
    EXPECT_EQ(store.read(other, "ada"), "legacy for ada");
}

TEST(LibsecretSecretStore, KeepsTheBytesOfTheSecretExactly)
{
    LibsecretSecretStore store;
    const auto service = testService();
    const std::string secret = "  sk-\u00E9\u6F22 \n";
    store.write(service, "ada", secret);
    EXPECT_EQ(store.read(service, "ada"), secret);
}

TEST(LibsecretSecretStore, WritesItemsOfItsOwnSchemaThatOtherClientsSee)
{
    LibsecretSecretStore store;
    const auto service = testService();
    store.write(service, "ada", "sk-visible");

    const auto listing = secretToolSearch(service);
    EXPECT_NE(listing.find("schema = com.corvelle.Secret"), std::string::npos) << listing;
    EXPECT_NE(listing.find("attribute.account = ada"), std::string::npos) << listing;
    EXPECT_NE(listing.find("secret = sk-visible"), std::string::npos) << listing;
}

TEST(LibsecretSecretStore, NeitherReadsNorDeletesAnotherSchemasItem)
{
    LibsecretSecretStore store;
    const auto service = testService();
    // secret-tool stores under the generic schema with the same attribute names.
    const std::string command
        = "printf 'foreign' | secret-tool store --label=foreign service '" + service + "' account ada";
    ASSERT_EQ(std::system(command.c_str()), 0);

    EXPECT_EQ(store.read(service, "ada"), std::nullopt);
    store.remove(service, "ada");
    EXPECT_NE(secretToolSearch(service).find("secret = foreign"), std::string::npos);
}

} // namespace
