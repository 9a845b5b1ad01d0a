#include <Support/Http.h>

#include <gtest/gtest.h>

using Support::HttpError;
using Support::HttpHeaders;

TEST(HttpHeaders, LooksUpNamesWithoutRegardToCaseAndKeepsTheirOrder)
{
    HttpHeaders headers;
    headers.add("Authorization", "Bearer k");
    headers.add("Set-Cookie", "a=1");
    headers.add("set-cookie", "b=2");
    headers.add("X-Empty", "");

    EXPECT_EQ(headers.value("authorization"), "Bearer k");
    EXPECT_EQ(headers.value("SET-COOKIE"), "a=1");
    EXPECT_EQ(headers.values("Set-Cookie"), (std::vector<std::string> { "a=1", "b=2" }));
    EXPECT_EQ(headers.value("x-empty"), "");
    EXPECT_EQ(headers.value("Content-Type"), std::nullopt);
    EXPECT_FALSE(headers.contains("Content-Type"));
    ASSERT_EQ(headers.size(), 4U);
    EXPECT_EQ(headers.fields()[2].first, "set-cookie");
}

TEST(HttpHeaders, SetReplacesEveryFieldOfTheNameAtThePlaceOfTheFirst)
{
    HttpHeaders headers { { "Accept", "*/*" }, { "X-A", "1" }, { "Content-Type", "a" }, { "x-a", "2" } };
    headers.set("x-A", "3");
    EXPECT_EQ(headers, (HttpHeaders { { "Accept", "*/*" }, { "x-A", "3" }, { "Content-Type", "a" } }));

    headers.set("Prefer", "return=minimal");
    EXPECT_EQ(headers.fields().back(), (HttpHeaders::Field { "Prefer", "return=minimal" }));

    headers.remove("CONTENT-TYPE");
    EXPECT_FALSE(headers.contains("Content-Type"));
    EXPECT_EQ(headers.size(), 3U);
}

TEST(HttpError, CarriesItsCodeAndTheSentenceForIt)
{
    const HttpError timedOut(Support::HttpErrorCode::timedOut);
    EXPECT_EQ(timedOut.code(), -1001);
    EXPECT_EQ(timedOut.description(), "The request timed out.");
    EXPECT_STREQ(timedOut.what(), "The request timed out.");

    const HttpError custom(-1004, "Could not connect.");
    EXPECT_EQ(custom.code(), Support::HttpErrorCode::cannotConnectToHost);
    EXPECT_EQ(custom.description(), "Could not connect.");

    for (int code : { -999, -1001, -1003, -1004, -1005, -1009, -1011, -1200 }) {
        EXPECT_NE(HttpError::describe(code), HttpError::describe(Support::HttpErrorCode::unknown))
            << "no sentence of its own for " << code;
    }
}
