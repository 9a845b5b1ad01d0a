#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/Json.h"
#include "VoiceClient/SonioxProtocol.h"
#include "VoiceClient/SonioxTranscriber.h"

using VoiceClient::SonioxMessage;
using VoiceClient::SonioxToken;
using VoiceClient::SonioxTranscriber;

namespace {

struct ParseCase {
    std::string name;
    std::string json;
    SonioxMessage expected;
};

class SonioxMessageParseTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(SonioxMessageParseTest, ReadsTokensFinishAndErrors)
{
    EXPECT_EQ(SonioxMessage::parse(GetParam().json), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SonioxMessageParseTest,
    ::testing::Values(ParseCase { "FinalsMarkersAndInterim",
                          R"({"tokens":[{"text":"Hel","is_final":true,"start_ms":0,"end_ms":120},)"
                          R"({"text":"<fin>","is_final":true},{"text":"lo","is_final":false}]})",
                          { { { "Hel", 0, 120 } }, "lo", false, std::nullopt } },
        ParseCase { "EndBeforeStartAndFractions",
            R"({"tokens":[{"text":"a","is_final":true,"start_ms":500,"end_ms":480},)"
            R"({"text":"b","is_final":true,"start_ms":120.7,"end_ms":"x"}]})",
            { { { "a", 500, 500 }, { "b", 120, 120 } }, "", false, std::nullopt } },
        ParseCase {
            "EmptyErrorAndFinished", R"({"error_message":"","finished":true})", { {}, "", true, std::nullopt } },
        ParseCase { "ErrorWins",
            R"({"tokens":[{"text":"a","is_final":true}],"error_message":"bad key","finished":false})",
            { {}, "", true, std::string("bad key") } },
        ParseCase { "NotAnObject", R"([1,2])", { {}, "", false, std::nullopt } },
        ParseCase { "NotJson", "{tokens", { {}, "", false, std::nullopt } },
        ParseCase {
            "TokensOfAnotherTypeAndEmptyTexts", R"({"tokens":"x","finished":"yes"})", { {}, "", false, std::nullopt } },
        ParseCase { "NonBooleanFinalIsInterimAndEndMarkerSkipped",
            R"({"tokens":[{"text":"x","is_final":1},{"text":"","is_final":true},{"text":"<end>"},{"text":"y"}]})",
            { {}, "xy", false, std::nullopt } },
        ParseCase { "HugeTimesStayInRange",
            R"({"tokens":[{"text":"z","is_final":true,"start_ms":1e300,"end_ms":18446744073709551615}]})",
            { { { "z", INT64_MAX, INT64_MAX } }, "", false, std::nullopt } }),
    [](const auto& info) { return info.param.name; });

TEST(SonioxProtocol, ConfigurationCarriesHintsOnlyWhenGivenAndTheLimitOnlyWhenSet)
{
    auto withHint = Support::Json::parse(VoiceClient::sonioxConfiguration("k1", "stt-rt", 16000, "pt", 250)).value();
    EXPECT_EQ(withHint["api_key"], "k1");
    EXPECT_EQ(withHint["model"], "stt-rt");
    EXPECT_EQ(withHint["audio_format"], "pcm_s16le");
    EXPECT_EQ(withHint["sample_rate"], 16000);
    EXPECT_EQ(withHint["num_channels"], 1);
    EXPECT_EQ(withHint["language_hints"], Support::Json::json::array({ "pt" }));
    EXPECT_EQ(withHint["language_hints_strict"], true);
    EXPECT_EQ(withHint["max_non_final_tokens_duration_ms"], 250);

    for (const auto& hint : { std::optional<std::string>(), std::optional<std::string>("") }) {
        auto plain
            = Support::Json::parse(VoiceClient::sonioxConfiguration("k1", "m", 8000, hint, std::nullopt)).value();
        EXPECT_FALSE(plain.contains("language_hints"));
        EXPECT_FALSE(plain.contains("language_hints_strict"));
        EXPECT_FALSE(plain.contains("max_non_final_tokens_duration_ms"));
        EXPECT_EQ(plain.size(), 5u);
    }
}

std::vector<std::uint8_t> wavHeader(std::uint32_t rate)
{
    std::vector<std::uint8_t> header(44, 0);
    for (int i = 0; i < 4; ++i)
        header[24 + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    return header;
}

TEST(SonioxTranscriberWAV, ReadsTheRateAndThePCMAfterTheHeader)
{
    auto wav = wavHeader(44100);
    wav.insert(wav.end(), { 1, 2, 3, 4 });
    EXPECT_EQ(SonioxTranscriber::pcm(wav), std::make_pair(44100, std::vector<std::uint8_t> { 1, 2, 3, 4 }));

    auto zeroRate = wavHeader(0);
    zeroRate.push_back(9);
    EXPECT_EQ(SonioxTranscriber::pcm(zeroRate), std::make_pair(16000, std::vector<std::uint8_t> { 9 }));

    EXPECT_EQ(SonioxTranscriber::pcm(wavHeader(48000)), std::make_pair(16000, std::vector<std::uint8_t> {}))
        << "a header alone has no audio";
    EXPECT_EQ(SonioxTranscriber::pcm({}), std::make_pair(16000, std::vector<std::uint8_t> {}));
}

} // namespace
