#include "AppCore/PKCE.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PKCE = AppCore::PKCE;

namespace {

bool refuse(std::uint8_t*, std::size_t)
{
    return false;
}

bool allOf(const std::string& text, std::string_view alphabet)
{
    return text.find_first_not_of(alphabet) == std::string::npos;
}

constexpr std::string_view base64url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

} // namespace

TEST(PKCE, ClampsTheVerifierLengthTo43Through128)
{
    const std::vector<std::pair<int, std::size_t>> cases {
        { 0, 43 },
        { 43, 43 },
        { -1, 43 },
        { -100000, 43 },
        { 42, 43 },
        { 44, 44 },
        { 64, 64 },
        { 127, 127 },
        { 128, 128 },
        { 500, 128 },
    };
    for (const auto& [wanted, length] : cases) {
        auto verifier = PKCE::makeVerifier(wanted);
        EXPECT_EQ(verifier.size(), length) << wanted;
        EXPECT_TRUE(allOf(verifier, PKCE::verifierAlphabet)) << verifier;
    }
}

TEST(PKCE, MapsEachByteToTheAlphabetCharacterAtItsValueModulo66)
{
    ASSERT_EQ(PKCE::verifierAlphabet.size(), 66u);
    const std::vector<std::pair<std::uint8_t, char>> cases {
        { 0, 'A' },
        { 66, 'A' },
        { 132, 'A' },
        { 198, 'A' },
        { 26, 'a' },
        { 52, '0' },
        { 62, '-' },
        { 63, '.' },
        { 64, '_' },
        { 65, '~' },
        { 67, 'B' },
        { 255, '5' },
    };
    for (const auto& [byte, character] : cases)
        EXPECT_EQ(PKCE::verifierCharacter(byte), character) << int(byte);
}

TEST(PKCE, VerifiersDifferFromCallToCall)
{
    EXPECT_NE(PKCE::makeVerifier(64), PKCE::makeVerifier(64));
}

TEST(PKCE, FallsBackToAnotherSystemSourceWhenTheGeneratorRefuses)
{
    auto first = PKCE::detail::makeVerifier(64, &refuse);
    auto second = PKCE::detail::makeVerifier(64, &refuse);
    EXPECT_EQ(first.size(), 64u);
    EXPECT_TRUE(allOf(first, PKCE::verifierAlphabet));
    // Zeroed bytes would give 64 times "A"; random ones differ between calls.
    EXPECT_NE(first, std::string(64, 'A'));
    EXPECT_NE(first, second);
}

TEST(PKCE, ChallengeMatchesTheWorkedExampleOfRfc7636)
{
    EXPECT_EQ(
        PKCE::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PKCE, ChallengeIsAlways43Base64urlCharactersWithoutPadding)
{
    std::vector<std::string> verifiers { "", "a", "\u00e9\u00e9", PKCE::makeVerifier(43), PKCE::makeVerifier(128) };
    // Enough varied inputs that digests containing "+" and "/" in standard Base64 occur.
    for (int i = 0; i < 64; ++i)
        verifiers.push_back(std::to_string(i));
    for (const auto& verifier : verifiers) {
        auto challenge = PKCE::challenge(verifier);
        EXPECT_EQ(challenge.size(), 43u) << verifier;
        EXPECT_TRUE(allOf(challenge, base64url)) << challenge;
        EXPECT_EQ(challenge, PKCE::challenge(verifier));
    }
    // SHA-256 of the empty text, in base64url.
    EXPECT_EQ(PKCE::challenge(""), "47DEQpj8HBSa-_TImW-5JCeuQeRkm5NMpJWZG3hSuFU");
}
