#include <gtest/gtest.h>

#include <atomic>

#include "VoiceClient/ProxyBackend.h"

using VoiceClient::ProxyBackend;
using VoiceClient::TransportRoute;

namespace {

Support::Url url(std::string_view text)
{
    return *Support::Url::parse(text);
}

TEST(ProxyBackend, AddressesTheProxyFunctionsWithTheCurrentTokenOnEveryRequest)
{
    std::atomic<int> calls = 0;
    std::optional<std::string> token = "tok-1";
    ProxyBackend backend(url("https://edge.example.test/functions/v1"), [&] {
        ++calls;
        return token;
    });

    auto transcribe = backend.endpoint(TransportRoute::audioTranscriptions);
    ASSERT_TRUE(transcribe);
    EXPECT_EQ(transcribe->url.string(), "https://edge.example.test/functions/v1/llm-transcribe");
    EXPECT_EQ(transcribe->authorization, "Bearer tok-1");

    token = "tok-2"; // refreshed: never cached
    auto chat = backend.endpoint(TransportRoute::chatCompletions);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->url.string(), "https://edge.example.test/functions/v1/llm-chat");
    EXPECT_EQ(chat->authorization, "Bearer tok-2");
    EXPECT_EQ(calls, 2);

    token = std::nullopt; // signed out
    EXPECT_EQ(backend.endpoint(TransportRoute::chatCompletions), std::nullopt);
    EXPECT_EQ(backend.endpoint(TransportRoute::audioTranscriptions), std::nullopt);
    EXPECT_EQ(backend.prewarmURL().string(), "https://edge.example.test/functions/v1/llm-chat");
}

TEST(ProxyBackend, GivesTheSameAddressForABaseWithATrailingSlash)
{
    ProxyBackend backend(
        url("https://edge.example.test/functions/v1/"), [] { return std::optional<std::string>("t"); });
    EXPECT_EQ(backend.endpoint(TransportRoute::chatCompletions)->url.string(),
        "https://edge.example.test/functions/v1/llm-chat");
    EXPECT_EQ(backend.prewarmURL().string(), "https://edge.example.test/functions/v1/llm-chat");
}

TEST(ProxyBackend, HasNoEndpointWithoutATokenProviderOrForAPlainRemoteAddress)
{
    ProxyBackend withoutProvider(url("https://edge.example.test/functions/v1"), {});
    EXPECT_EQ(withoutProvider.endpoint(TransportRoute::chatCompletions), std::nullopt);

    std::atomic<int> calls = 0;
    auto provider = [&] {
        ++calls;
        return std::optional<std::string>("tok");
    };
    ProxyBackend plain(url("http://edge.example.test/functions/v1"), provider);
    EXPECT_EQ(plain.endpoint(TransportRoute::chatCompletions), std::nullopt);
    EXPECT_EQ(calls, 0);

    ProxyBackend local(url("http://127.0.0.1:54321/functions/v1"), provider);
    EXPECT_EQ(local.endpoint(TransportRoute::audioTranscriptions)->authorization, "Bearer tok");
}

} // namespace
