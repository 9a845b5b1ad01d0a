#include <gtest/gtest.h>

#include <atomic>

#include "VoiceClient/DirectOpenAIBackend.h"

using VoiceClient::DirectOpenAIBackend;
using VoiceClient::TransportRoute;

namespace {

Support::Url url(std::string_view text)
{
    return *Support::Url::parse(text);
}

class CountingKeyProvider final : public VoiceClient::APIKeyProviding {
public:
    explicit CountingKeyProvider(std::optional<std::string> key)
        : key_(std::move(key))
    {
    }
    std::optional<std::string> apiKey() override
    {
        ++reads;
        return key_;
    }
    std::atomic<int> reads = 0;

private:
    std::optional<std::string> key_;
};

TEST(DirectOpenAIBackend, AddressesEachRouteUnderTheBaseWithTheUsersKey)
{
    auto keys = std::make_shared<CountingKeyProvider>("sk-test");
    for (auto base : { "https://api.openai.com/v1", "https://api.openai.com/v1/" }) {
        DirectOpenAIBackend backend(keys, url(base));
        auto transcriptions = backend.endpoint(TransportRoute::audioTranscriptions);
        ASSERT_TRUE(transcriptions) << base;
        EXPECT_EQ(transcriptions->url.string(), "https://api.openai.com/v1/audio/transcriptions");
        EXPECT_EQ(transcriptions->url.percentEncodedPath(), "/v1/audio/transcriptions");
        EXPECT_EQ(transcriptions->authorization, "Bearer sk-test");
        auto chat = backend.endpoint(TransportRoute::chatCompletions);
        ASSERT_TRUE(chat);
        EXPECT_EQ(chat->url.string(), "https://api.openai.com/v1/chat/completions");
        EXPECT_EQ(chat->authorization, "Bearer sk-test");
        EXPECT_EQ(backend.prewarmURL().string(), "https://api.openai.com/v1/models");
    }
    EXPECT_EQ(keys->reads, 4); // read on every request
}

TEST(DirectOpenAIBackend, HasNoEndpointWithoutAKeyButStillAPrewarmAddress)
{
    DirectOpenAIBackend backend(
        std::make_shared<VoiceClient::StaticKeyProvider>(std::nullopt), url("https://api.example.test/v1"));
    EXPECT_EQ(backend.endpoint(TransportRoute::audioTranscriptions), std::nullopt);
    EXPECT_EQ(backend.endpoint(TransportRoute::chatCompletions), std::nullopt);
    EXPECT_EQ(backend.prewarmURL().string(), "https://api.example.test/v1/models");
}

TEST(DirectOpenAIBackend, NeverHandsTheKeyToAnAddressThatIsNeitherHttpsNorLoopback)
{
    auto keys = std::make_shared<CountingKeyProvider>("sk-test");
    DirectOpenAIBackend plain(keys, url("http://api.openai.com/v1"));
    EXPECT_EQ(plain.endpoint(TransportRoute::chatCompletions), std::nullopt);
    EXPECT_EQ(plain.endpoint(TransportRoute::audioTranscriptions), std::nullopt);
    EXPECT_EQ(keys->reads, 0);

    for (auto local : { "http://127.0.0.1:8123/v1", "http://localhost:8123/v1", "http://[::1]:8123/v1" }) {
        DirectOpenAIBackend backend(keys, url(local));
        auto endpoint = backend.endpoint(TransportRoute::chatCompletions);
        ASSERT_TRUE(endpoint) << local;
        EXPECT_EQ(endpoint->authorization, "Bearer sk-test");
        EXPECT_EQ(endpoint->url.percentEncodedPath(), "/v1/chat/completions");
    }
}

TEST(DirectOpenAIBackend, DefaultsToTheServicesVersionOneRoot)
{
    EXPECT_EQ(DirectOpenAIBackend::defaultBaseURL().string(), "https://api.openai.com/v1");
}

} // namespace
