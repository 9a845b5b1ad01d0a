#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VoiceClient/PrimerEchoGuard.h"

using VoiceClient::PrimerEchoGuard;

namespace {

const std::string primer = "Write clean text without filler words like um and uh. Terms: voxlet, Quorrel, Kubernetes.";

struct EchoCase {
    const char* name;
    std::string text;
    std::optional<std::string> primer;
    std::optional<std::string> expected;
};

class PrimerEchoGuardCases : public ::testing::TestWithParam<EchoCase> { };

TEST_P(PrimerEchoGuardCases, StripsOnlyEchoesAtEitherEnd)
{
    const auto& c = GetParam();
    EXPECT_EQ(PrimerEchoGuard::strip(c.text, c.primer), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, PrimerEchoGuardCases,
    ::testing::Values(EchoCase { "no primer", "hello there", std::nullopt, "hello there" },
        EchoCase { "empty primer", "hello there", "", "hello there" },
        EchoCase { "primer without words", "hello there", "…", "hello there" },
        EchoCase { "text without words", "?!", primer, "?!" },
        EchoCase { "the whole primer echoed", primer, primer, std::nullopt },
        EchoCase { "a single vocabulary word", "Kubernetes.", primer, std::nullopt },
        EchoCase { "a single filler word of the instruction", "Um", primer, std::nullopt },
        EchoCase { "no echo", "ship the build today", primer, "ship the build today" },
        EchoCase {
            "three leading words are kept", "terms voxlet quorrel ship it", primer, "terms voxlet quorrel ship it" },
        EchoCase { "three leading words go when the primer has three", "alpha beta gamma, ship it", "Alpha beta gamma",
            "ship it" },
        EchoCase { "four leading words below half are kept", "write clean text without ship it", primer,
            "write clean text without ship it" },
        EchoCase { "a leading echo of half the primer goes with its separators",
            "Terms: voxlet, Quorrel, Kubernetes — ship it", "Terms voxlet Quorrel Kubernetes extra words here now",
            "ship it" },
        EchoCase { "a trailing echo goes, the punctuation before it stays",
            "ship it. Terms: voxlet, Quorrel, Kubernetes.", "Terms voxlet Quorrel Kubernetes", "ship it." },
        EchoCase { "an echo in the middle stays", "ship terms voxlet quorrel kubernetes today",
            "Terms voxlet Quorrel Kubernetes", "ship terms voxlet quorrel kubernetes today" },
        EchoCase { "case and punctuation inside the echo do not matter", "TERMS... VOXLET; quorrel!! kubernetes ok",
            "Terms voxlet Quorrel Kubernetes", "ok" },
        EchoCase {
            "leading and trailing echoes that touch become one span", "a b c d x a b c d", "a b c d x", std::nullopt },
        EchoCase { "both ends removed around real words", "a b c d hello world a b c d", "a b c d", "hello world" },
        EchoCase { "a remainder of symbols only is nothing", "a b c d !!! a b c d", "a b c d", std::nullopt }),
    [](const auto& info) {
        std::string name;
        for (char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(PrimerEchoGuard, TokensAreRunsOfLettersAndNumbersLowerCasedWithByteOffsets)
{
    auto tokens = PrimerEchoGuard::tokens("Héllo, wörld 42!");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], (PrimerEchoGuard::Tok { "héllo", 0, 6 }));
    EXPECT_EQ(tokens[1].norm, "wörld");
    EXPECT_EQ(tokens[2], (PrimerEchoGuard::Tok { "42", 15, 17 }));
}

TEST(PrimerEchoGuard, LongestRunTakesTheBestStartInThePrimer)
{
    auto text = PrimerEchoGuard::tokens("b c d e");
    EXPECT_EQ(PrimerEchoGuard::longestRun(0, text, { "b", "x", "a", "b", "c", "d" }), 3u);
    EXPECT_EQ(PrimerEchoGuard::longestRun(0, text, {}), 0u);
    EXPECT_EQ(PrimerEchoGuard::longestRun(3, text, { "a" }), 0u);
}

TEST(PrimerEchoGuard, HasAlphanumericIsFalseForSymbolsAndEmptyText)
{
    EXPECT_FALSE(PrimerEchoGuard::hasAlphanumeric(""));
    EXPECT_FALSE(PrimerEchoGuard::hasAlphanumeric(" .,!— "));
    EXPECT_TRUE(PrimerEchoGuard::hasAlphanumeric("… 7"));
}

} // namespace
