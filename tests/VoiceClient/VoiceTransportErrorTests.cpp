#include <gtest/gtest.h>

#include "VoiceClient/VoiceTransportError.h"

using VoiceClient::VoiceTransportError;

namespace {

TEST(VoiceTransportError, MapsHttpStatusesToItsCases)
{
    struct Case {
        int status;
        std::optional<VoiceTransportError> expected;
    };
    const Case cases[] = {
        { 200, std::nullopt },
        { 204, std::nullopt },
        { 299, std::nullopt },
        { 300, VoiceTransportError::network("HTTP 300") },
        { 199, VoiceTransportError::network("HTTP 199") },
        { 401, VoiceTransportError::notConfigured() },
        { 403, VoiceTransportError::notConfigured() },
        { 429, VoiceTransportError::quotaExceeded() },
        { 404, VoiceTransportError::network("HTTP 404") },
        { 500, VoiceTransportError::network("HTTP 500") },
        { 0, VoiceTransportError::network("HTTP 0") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceTransportError::forStatus(c.status), c.expected) << c.status;
}

TEST(VoiceTransportError, ANetworkErrorKeepsTheStatusOrTheTransportCodeItCameFrom)
{
    EXPECT_EQ(VoiceTransportError::forStatus(503)->code(), 503);
    EXPECT_EQ(VoiceTransportError::forStatus(404)->code(), 404);
    EXPECT_EQ(VoiceTransportError::network("Could not connect to the server.", -1004).code(), -1004);
    EXPECT_EQ(VoiceTransportError::network("stream lost").code(), 0);
    EXPECT_EQ(VoiceTransportError::notConfigured().code(), 0);
    // The code is not part of equality: the case and the message are.
    EXPECT_EQ(VoiceTransportError::network("x", 500), VoiceTransportError::network("x"));
}

TEST(VoiceTransportError, EqualsOnlyTheSameCaseWithTheSameMessage)
{
    EXPECT_NE(VoiceTransportError::network("x"), VoiceTransportError::decoding("x"));
    EXPECT_NE(VoiceTransportError::network("x"), VoiceTransportError::network("y"));
    EXPECT_EQ(VoiceTransportError::decoding("x"), VoiceTransportError::decoding("x"));
    EXPECT_EQ(VoiceTransportError::notConfigured(), VoiceTransportError::notConfigured());
    EXPECT_NE(VoiceTransportError::quotaExceeded(), VoiceTransportError::notConfigured());
}

TEST(VoiceTransportError, CarriesItsMessageAndIsThrownAsAnException)
{
    try {
        throw VoiceTransportError::network("HTTP 502");
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "HTTP 502");
        const auto* transportError = dynamic_cast<const VoiceTransportError*>(&error);
        ASSERT_NE(transportError, nullptr);
        EXPECT_EQ(transportError->kind(), VoiceTransportError::Kind::network);
        EXPECT_EQ(transportError->message(), "HTTP 502");
    }
    EXPECT_EQ(VoiceTransportError::notConfigured().message(), "");
    EXPECT_EQ(VoiceClient::DecodingMessage::transcription, "transcriptions 200 was not {\"text\": \xE2\x80\xA6}");
}

} // namespace
